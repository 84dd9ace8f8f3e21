# rovane_layer(NAME DEPS...) makes the library rovane_NAME from every .cpp of
# the calling folder (recursively), so that adding a file needs no CMake edit;
# EXCLUDE names files (relative to the folder) that go into another target.
function(rovane_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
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
# tests/FOLDER/*_test.cpp and registers its cases with ctest.
function(rovane_test_suite folder)
  cmake_parse_arguments(SUITE "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE ${SUITE_DEPS} rovane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${folder}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ROVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};ROVANE_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
