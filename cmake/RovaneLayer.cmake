# rovane_layer(NAME DEPS...) makes the library rovane_NAME from every .cpp of
# the calling folder (recursively), so that adding a file needs no CMake edit;
# EXCLUDE names files or folders (relative to the folder) that go into another
# target.
function(rovane_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${LAYER_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}(/|$)")
  endforeach()
  if(sources)
    add_library(rovane_${name} STATIC ${sources})
    target_include_directories(rovane_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(rovane_${name} PUBLIC ${LAYER_DEPS} PRIVATE ${LAYER_PRIVATE_DEPS})
  else()
    add_library(rovane_${name} INTERFACE)
    target_include_directories(rovane_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(rovane_${name} INTERFACE ${LAYER_DEPS})
  endif()
endfunction()

# rovane_test_suite(FOLDER DEPS...) makes one GoogleTest executable from
# tests/FOLDER/*_test.cpp (recursively) and registers its cases with ctest.
# The executable is FOLDER_tests, or NAME_tests when NAME is given; EXCLUDE
# names subfolders that make suites of their own.
function(rovane_test_suite folder)
  cmake_parse_arguments(SUITE "" "NAME" "DEPS;EXCLUDE" ${ARGN})
  if(NOT SUITE_NAME)
    set(SUITE_NAME ${folder})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded ${SUITE_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(target ${SUITE_NAME}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${SUITE_DEPS} rovane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ROVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};ROVANE_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
