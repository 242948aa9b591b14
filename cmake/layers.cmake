# The tests' executables by layer, and the check that keeps the lower layers' tests off the
# frontends' libraries: a core or kit test that links SDL2 or X11, directly or through any
# library it links, stops the configuration.

# halvo_test_executable(NAME FOLDERS LIBRARIES): the *_test.cpp below tests/FOLDER for each of
# FOLDERS, linked with LIBRARIES and GoogleTest, each test known to CTest.
function(halvo_test_executable name folders libraries)
  set(sources)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libraries} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    # One variable a property: gtest_discover_tests splits a list into separate properties.
    PROPERTIES ENVIRONMENT "HALVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "HALVO_BUILD_DIR=set:${CMAKE_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()

# Every library `target` links, however deeply (targets by name, other libraries as written).
function(halvo_link_closure target out)
  set(seen)
  set(queue ${target})
  list(LENGTH queue left)
  while(left GREATER 0)
    list(POP_FRONT queue item)
    list(LENGTH queue left)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item STREQUAL "" OR item MATCHES "-NOTFOUND$" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(TARGET ${item})
      get_target_property(type ${item} TYPE)
      set(links)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${item} LINK_LIBRARIES)
        list(APPEND links ${direct})
      endif()
      get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
      list(APPEND links ${interface})
      list(FILTER links EXCLUDE REGEX "-NOTFOUND$")
      list(APPEND queue ${links})
      list(LENGTH queue left)
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when one of the targets links SDL2 or X11.
function(halvo_refuse_frontend_links)
  foreach(target IN LISTS ARGN)
    halvo_link_closure(${target} closure)
    foreach(item IN LISTS closure)
      if(item MATCHES "SDL|X11")
        message(FATAL_ERROR
          "${target} links ${item}: the tests of the core, the kit and the tools link no "
          "frontend library (SDL2, X11). Move a test that needs a window into tests/host/window "
          "(halvo_frontend_tests), or link the layer it tests (cmake/layers.cmake).")
      endif()
    endforeach()
  endforeach()
endfunction()
