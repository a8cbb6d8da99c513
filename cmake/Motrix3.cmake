# Shared compile settings and helpers for every target of the project.

add_library(motrix3_options INTERFACE)
target_compile_options(motrix3_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                 -Wold-style-cast -Wcast-align -Woverloaded-virtual)
target_include_directories(motrix3_options INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(motrix3_options INTERFACE QT_NO_KEYWORDS)
if(MOTRIX3_WERROR)
  target_compile_options(motrix3_options INTERFACE -Werror)
endif()

if(MOTRIX3_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(MOTRIX3_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang: configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A unity build compiles all the sources of a library or test program as one translation unit,
# so that the Qt headers are read once per target instead of once per source; the test command's
# builds are unity builds. Names at file scope (anonymous namespaces, static functions, using
# declarations) must then differ between the sources of one target, or the source that repeats
# one is marked SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
option(MOTRIX3_UNITY "Compile each library and test program as one translation unit" OFF)

function(motrix3_unity_build target)
  if(MOTRIX3_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # GCC gives -Wsubobject-linkage for a class that uses the anonymous namespace outside the
    # file it was asked to compile, that is in a header. In a unity build that file is the unit,
    # so every source counts as a header and every test fixture in an anonymous namespace would
    # be flagged. The builds without unity keep the warning.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# motrix3_add_library(name SOURCES ... LIBS ...)
function(motrix3_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC motrix3_options ${ARG_LIBS})
  motrix3_unity_build(${name})
endfunction()

# motrix3_add_test(name SOURCES ... LIBS ... [GUI])
# GUI tests get a QApplication on the offscreen platform (tests/common/gui_main.cpp).
function(motrix3_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  motrix3_unity_build(${name})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE motrix3_options test_gui_main ${ARG_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE motrix3_options ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# motrix3_add_fuzzer(name SOURCES ... LIBS ...)
function(motrix3_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE motrix3_options ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
endfunction()
