# What the native build (CMakeLists.txt) and the browser build (host/web/CMakeLists.txt) share:
# the warnings every Halvo source compiles with, and the library of the emulated machine and the
# program on it. Included by both after their project(); HALVO_WERROR is each build's option.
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
