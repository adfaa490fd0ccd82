# Helpers that give every test, benchmark and fuzz target of the tree the same shape.

# kx_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <s>])
# A GoogleTest program; each of its cases becomes one CTest test. The label "unit" is the default;
# tests that run a real-time line carry "line" so they can be chosen or left out as a group.
function(kx_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${KX_TEST_COMPILE_OPTIONS})
  target_compile_definitions(${name} PRIVATE
    KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KX_PROGRAM_DIR="${KX_PROGRAM_DIR}"
    KX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "KX_PROGRAM_DIR=${KX_PROGRAM_DIR}"
    # The programs take their language from the user's locale where no language is chosen: the
    # tests are a Russian user's, whose texts are the built-in ones, unless a test says otherwise.
    ENVIRONMENT_MODIFICATION "LC_MESSAGES=set:ru_RU.UTF-8")
endfunction()

# kx_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
# Built, never run by CTest: speed is measured, not asserted.
function(kx_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# kx_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>])
# libFuzzer targets, built only with -DKX_FUZZ=ON and clang; scripts/fuzz builds and runs them.
function(kx_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KX_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(WARNING "fuzz target ${name} needs clang")
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# kx_add_parts(<folder...>): add_subdirectory for each folder that has a CMakeLists.txt, so a
# deliverable's parts can be filled one at a time.
function(kx_add_parts)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kx_library(<name> SHARED|STATIC [PARTS <folders...>])
# A library whose sources come from its part folders (each adds them with target_sources). Until
# the first part exists the library is built from an empty unit, so the tree always configures.
# Shared libraries export only what their header marks with KX_EXPORT and go into the program
# folder when installed.
function(kx_library name kind)
  cmake_parse_arguments(L "" "" "PARTS" ${ARGN})
  add_library(${name} ${kind})
  if(kind STREQUAL "SHARED")
    # Built into the program folder as installed, beside the libraries it binds: the installed
    # search path serves in the build tree too. (A build-tree path CMake pads for the install
    # step with empty entries, which the loader reads as the current directory.)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON BUILD_WITH_INSTALL_RPATH ON)
    kx_install_library(${name})
  endif()
  kx_add_parts(${L_PARTS})
  get_target_property(sources ${name} SOURCES)
  if(NOT sources)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    # Written only when it differs, so a new configure run relinks nothing.
    file(CONFIGURE OUTPUT ${empty} CONTENT "// no parts yet\n")
    target_sources(${name} PRIVATE ${empty})
  endif()
endfunction()
