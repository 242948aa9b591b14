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

# The console fonts the text screens are drawn with, compiled in as host::kFont<height>
# (host/kit/picture/embedded_fonts.hpp), so that no program needs them installed: sets `out_var`
# to the generated sources, which the portable kit's library takes. The fonts are read at build
# time from HALVO_FONT_DIR (Debian's console-setup-linux installs them there).
set(HALVO_FONT_DIR /usr/share/consolefonts CACHE PATH "Folder of the console fonts compiled in")
function(halvo_console_font_sources out_var)
  set(sources)
  foreach(height 8 14 16)
    set(font ${HALVO_FONT_DIR}/Lat15-VGA${height}.psf.gz)
    if(NOT EXISTS ${font})
      message(FATAL_ERROR "The console font ${font} is missing: install it with "
                          "apt-get install console-setup-linux (needed to build Halvo only)")
    endif()
    set(source ${CMAKE_BINARY_DIR}/generated/font${height}.cpp)
    add_custom_command(
      OUTPUT ${source}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${font} -DOUTPUT=${source} -DNAME=kFont${height}
              -DNAMESPACE=host -DHEADER=host/kit/picture/embedded_fonts.hpp
              -P ${HALVO_ROOT}/cmake/embed.cmake
      DEPENDS ${HALVO_ROOT}/cmake/embed.cmake ${font}
      COMMENT "Embedding the console font of ${height}-row cells")
    list(APPEND sources ${source})
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# The portable kit: the rooms of host/kit every frontend may use, the browser's too (the picture,
# the command line, input) with the console fonts compiled in. The files room (image files,
# outputs, the trace) and the signals need the host's files and processes, and are the native
# kit's (CMakeLists.txt).
file(GLOB HALVO_PORTABLE_KIT_SOURCES CONFIGURE_DEPENDS
  ${HALVO_ROOT}/host/kit/picture/*.cpp ${HALVO_ROOT}/host/kit/cli/*.cpp
  ${HALVO_ROOT}/host/kit/input/*.cpp)
list(FILTER HALVO_PORTABLE_KIT_SOURCES EXCLUDE REGEX "/signals\\.cpp$")
halvo_console_font_sources(HALVO_FONT_SOURCES)
add_library(halvo_kit_portable STATIC ${HALVO_PORTABLE_KIT_SOURCES} ${HALVO_FONT_SOURCES})
target_link_libraries(halvo_kit_portable PUBLIC halvo_core)

# The browser frontend's pure pieces (its address settings, keys, canvas, page layout): every
# source of host/web but web_host.cpp, the one that needs the browser. The browser build links
# them into the page; the native build checks them in its tests.
file(GLOB HALVO_WEB_PIECES CONFIGURE_DEPENDS ${HALVO_ROOT}/host/web/*.cpp)
list(FILTER HALVO_WEB_PIECES EXCLUDE REGEX "/web_host\\.cpp$")
add_library(halvo_web_pieces STATIC ${HALVO_WEB_PIECES})
target_link_libraries(halvo_web_pieces PUBLIC halvo_kit_portable)
