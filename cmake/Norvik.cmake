# Shared build settings and the small helpers that every folder's CMakeLists uses.

# ccache, when installed, makes rebuilds of unchanged sources (other trees, fresh clones) cheap.
find_program(NORVIK_CCACHE ccache)
# The sloppiness lets it cache sources that use the tests' precompiled header.
if(NORVIK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_ccache env CCACHE_SLOPPINESS=pch_defines,time_macros "${NORVIK_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache})
endif()

include(GNUInstallDirs)

find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(cereal REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# Warnings are errors everywhere. -ffp-contract=off keeps the compiler from fusing a*b+c into one
# rounding: the physics must give the same floats on every build and every worker count.
set(NORVIK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
add_compile_options(-ffp-contract=off -fno-fast-math)

if(NORVIK_SANITIZE)
  string(REPLACE ";" "," _san "${NORVIK_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_san})
endif()

if(NORVIK_VALIDATION)
  add_compile_definitions(NORVIK_VALIDATION=1)
endif()

# Adds every immediate child folder of DIR that has a CMakeLists.txt, in name order.
function(norvik_add_subdirectories dir)
  file(GLOB _children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY "${_child}" AND EXISTS "${_child}/CMakeLists.txt")
      add_subdirectory("${_child}")
    endif()
  endforeach()
endfunction()

# norvik_label_targets(LABELS ... TARGETS ...): the targets that tests with these labels run. Each
# label gets a build target norvik_tests_<label>, so a sanitizer or fuzz tree builds only what it
# tests (`cmake --build build/tsan --target norvik_tests_concurrency`).
function(norvik_label_targets)
  cmake_parse_arguments(L "" "" "LABELS;TARGETS" ${ARGN})
  foreach(_label IN LISTS L_LABELS)
    set_property(GLOBAL APPEND PROPERTY NORVIK_TEST_LABELS ${_label})
    set_property(GLOBAL APPEND PROPERTY NORVIK_LABEL_TARGETS_${_label} ${L_TARGETS})
  endforeach()
endfunction()

# Called once, after every folder: makes the norvik_tests_<label> targets.
function(norvik_add_label_targets)
  get_property(_labels GLOBAL PROPERTY NORVIK_TEST_LABELS)
  list(REMOVE_DUPLICATES _labels)
  foreach(_label IN LISTS _labels)
    get_property(_targets GLOBAL PROPERTY NORVIK_LABEL_TARGETS_${_label})
    list(REMOVE_DUPLICATES _targets)
    add_custom_target(norvik_tests_${_label})
    add_dependencies(norvik_tests_${_label} ${_targets})
  endforeach()
endfunction()

# Test sources spend their compile time parsing GoogleTest, the JSON library and the standard
# library and optimising what the test macros expand to; the code they test is in the libraries,
# built with the tree's own flags. So the headers are precompiled once per tree for every test
# executable, and the test sources take their own, lighter optimisation level.
option(NORVIK_TEST_PCH "Precompile the headers every test parses" ON)
set(NORVIK_TEST_OPTIMIZE "" CACHE STRING "Optimisation flag for test sources (empty: the tree's)")
if(NORVIK_TESTS AND NORVIK_TEST_PCH)
  add_executable(norvik_test_pch EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
  target_compile_options(norvik_test_pch PRIVATE ${NORVIK_WARNINGS} ${NORVIK_TEST_OPTIMIZE})
  target_link_libraries(norvik_test_pch PRIVATE GTest::gtest GTest::gmock nlohmann_json::nlohmann_json)
  target_precompile_headers(norvik_test_pch PRIVATE
    <gmock/gmock.h> <gtest/gtest.h> <nlohmann/json.hpp>
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <ranges> <set> <sstream> <string>
    <string_view> <thread> <unordered_map> <utility> <variant> <vector>)
endif()

# norvik_add_test(NAME n SOURCES ... LIBS ... LABELS ... [TIMEOUT s] [COST c])
# One GoogleTest executable; every test case becomes a CTest test with the given labels. CTest
# starts costlier tests first: scenario tests (seconds each, where a unit test takes milliseconds)
# default to a cost of 10, so a fresh tree does not end with one of them running alone.
function(norvik_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_compile_options(${T_NAME} PRIVATE ${NORVIK_WARNINGS} ${NORVIK_TEST_OPTIMIZE})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(TARGET norvik_test_pch)
    target_precompile_headers(${T_NAME} REUSE_FROM norvik_test_pch)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
    if("scenario" IN_LIST T_LABELS)
      set(T_COST 10)
    endif()
  endif()
  # gtest_discover_tests splits list-valued properties, so several labels travel as one joined
  # label ("unit-concurrency"); `ctest -L` matches labels as regular expressions, so both parts
  # still select it.
  norvik_label_targets(LABELS ${T_LABELS} TARGETS ${T_NAME})
  string(JOIN "-" _labels ${T_LABELS})
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS "${_labels}" TIMEOUT ${T_TIMEOUT} COST ${T_COST}
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
endfunction()

# norvik_add_bench(NAME n SOURCES ... LIBS ...): a Google Benchmark executable (Release only).
function(norvik_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_compile_options(${B_NAME} PRIVATE ${NORVIK_WARNINGS})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# norvik_add_fuzz(NAME n SOURCES ... LIBS ... [CORPUS dir] [DICT file] [SECONDS s])
# A libFuzzer target and a CTest entry (label fuzz) that runs it for a short fixed budget.
function(norvik_add_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS;DICT;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE ${NORVIK_WARNINGS} -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set(_args -max_total_time=${F_SECONDS} -detect_leaks=1 -rss_limit_mb=2048)
  if(F_DICT)
    list(APPEND _args -dict=${F_DICT})
  endif()
  if(F_CORPUS)
    set(_work "${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus")
    add_test(NAME ${F_NAME}
      COMMAND ${CMAKE_COMMAND} -E env sh -c
        "rm -rf '${_work}' && mkdir -p '${_work}' && cp -r '${F_CORPUS}/.' '${_work}/' && exec '$<TARGET_FILE:${F_NAME}>' ${_args} '${_work}'")
  else()
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${_args})
  endif()
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 600)
  norvik_label_targets(LABELS fuzz TARGETS ${F_NAME})
endfunction()
