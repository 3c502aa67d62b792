# GoogleTest: the system package on Linux; for the cross build, compiled from
# Debian's googletest sources with the cross compiler (nothing is downloaded).
if(CMAKE_CROSSCOMPILING)
  set(VEXA_GTEST_SRC "/usr/src/googletest" CACHE PATH "googletest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VEXA_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # googletest compiles with warnings of its own choosing; they are not ours to
  # mend, so the presets' warnings-as-errors does not reach its libraries.
  set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  set(VEXA_GTEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
  set(VEXA_GTEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)
endif()
include(GoogleTest)

# add_vexa_test(name SOURCES... [LIBS ...]): one test program, registered with
# ctest case by case. Under the cross build ctest runs it through the emulator
# (Wine).
function(add_vexa_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${VEXA_GTEST_LIBS})
  target_compile_definitions(${name} PRIVATE
    VEXA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  if(WIN32)
    target_link_options(${name} PRIVATE -static)
  endif()
  vexa_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    # One Wine process per program: starting Wine per test case would be slow.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1200)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 600)
  endif()
endfunction()
