# What the native build (CMakeLists.txt) and the browser build (host/web/CMakeLists.txt) share:
# the warnings every Halvo source compiles with, the library of the emulated machine and the
# program on it, the portable kit and the browser frontend's pure pieces. Included by both after
# their project(); HALVO_WERROR is each build's option.
get_filename_component(HALVO_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The warnings as one usage requirement: a target that links halvo_warnings compiles with them,
# and with -Werror when HALVO_WERROR is on.
add_library(halvo_warnings INTERFACE)
target_compile_options(halvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${HALVO_WERROR}>:-Werror>)

# The emulated machine and the program on it, free of host calls: halvo_core, with the root as
# its include folder and the version as HALVO_VERSION. Everything built on it takes its warnings.
file(GLOB HALVO_CORE_SOURCES CONFIGURE_DEPENDS
  ${HALVO_ROOT}/screen/*.cpp ${HALVO_ROOT}/state/*.cpp ${HALVO_ROOT}/driver/*.cpp
  ${HALVO_ROOT}/surface/*.cpp
  ${HALVO_ROOT}/render/*.cpp ${HALVO_ROOT}/mouse/*.cpp)
add_library(halvo_core STATIC ${HALVO_CORE_SOURCES})
target_include_directories(halvo_core PUBLIC ${HALVO_ROOT})
target_compile_definitions(halvo_core PUBLIC HALVO_VERSION="${PROJECT_VERSION}")
target_link_libraries(halvo_core PUBLIC halvo_warnings)

# The portable kit: the rooms of host/kit every frontend may use, the browser's too (the picture,
# the command line, input). The files room (image files, outputs, the trace), the console font
# files and the signals need the host's files and processes, and are the native kit's
# (CMakeLists.txt).
file(GLOB HALVO_PORTABLE_KIT_SOURCES CONFIGURE_DEPENDS
  ${HALVO_ROOT}/host/kit/picture/*.cpp ${HALVO_ROOT}/host/kit/cli/*.cpp
  ${HALVO_ROOT}/host/kit/input/*.cpp)
list(FILTER HALVO_PORTABLE_KIT_SOURCES EXCLUDE REGEX "/(font_file|signals)\\.cpp$")
add_library(halvo_kit_portable STATIC ${HALVO_PORTABLE_KIT_SOURCES})
target_link_libraries(halvo_kit_portable PUBLIC halvo_core)

# The browser frontend's pure pieces (its address settings, keys, canvas, page layout): every
# source of host/web but web_host.cpp, the one that needs the browser. The browser build links
# them into the page; the native build checks them in its tests.
file(GLOB HALVO_WEB_PIECES CONFIGURE_DEPENDS ${HALVO_ROOT}/host/web/*.cpp)
list(FILTER HALVO_WEB_PIECES EXCLUDE REGEX "/web_host\\.cpp$")
add_library(halvo_web_pieces STATIC ${HALVO_WEB_PIECES})
target_link_libraries(halvo_web_pieces PUBLIC halvo_kit_portable)
