# mirvo_add_fuzz_target(<name> SOURCES ... [LIBS ...] [SEEDS <dir>] [RUNS <n>])
# A fuzz target is one source file defining LLVMFuzzerTestOneInput for one reader of outside input.
# In this build it links a replay driver (tests/support/FuzzReplayMain.cpp) under AddressSanitizer and UBSan:
# a CTest test feeds it every seed file (the regression inputs kept in the tree) and then <n> deterministic
# mutations of them, so the suite always runs each target for a few seconds.
#
# Where clang is present (MIRVO_LIBFUZZER), every target is also built with libFuzzer, by a second configure of
# this tree with clang in <build>/libfuzzer (MIRVO_FUZZ_BUILD) that builds only the fuzz targets and what they
# link; its mirvo_juce holds only the JUCE modules the readers need, uninstrumented, while the project's code
# gets coverage, ASan and UBSan. The CTest tests "libfuzzer.<name>" run each target for MIRVO_FUZZ_SECONDS on
# a working corpus started from its seeds (the test "libfuzzer.build" builds them first); scripts/fuzz.sh runs
# them for longer.

if(MIRVO_TSAN)
  # The replay drivers are ASan and UBSan programs, which a ThreadSanitizer build cannot link.
  function(mirvo_add_fuzz_target name)
  endfunction()
  return()
endif()

if(MIRVO_FUZZ_BUILD)
  # Inside the clang build: everything configured from here on is instrumented; JUCE (above) is not.
  set(mirvo_fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${mirvo_fuzz_flags} -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(mirvo_fuzzers)

  # Test programs are configured (other folders set properties on them) but neither built nor run here.
  function(mirvo_add_test name)
    cmake_parse_arguments(T "ASAN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(T_ASAN)
      return()
    endif()
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} mirvo_test_main GTest::gtest GTest::gmock mirvo_warnings)
  endfunction()

  function(mirvo_add_fuzz_target name)
    cmake_parse_arguments(F "" "SEEDS;RUNS" "SOURCES;LIBS" ${ARGN})
    add_executable(fuzz_${name} EXCLUDE_FROM_ALL ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzLogFile.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} mirvo_warnings mirvo_test_log)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(mirvo_fuzzers fuzz_${name})
  endfunction()
  return()
endif()

function(mirvo_add_fuzz_target name)
  cmake_parse_arguments(F "" "SEEDS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 2000)
  endif()
  set(exe fuzz_${name})
  add_executable(${exe} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp
                        ${PROJECT_SOURCE_DIR}/tests/support/FuzzLogFile.cpp)
  target_link_libraries(${exe} PRIVATE ${F_LIBS} mirvo_warnings mirvo_test_build_options mirvo_test_log)
  target_compile_options(${exe} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(${exe} PRIVATE -fsanitize=address,undefined)
  set(seed_args "")
  if(F_SEEDS)
    set(seed_args "${F_SEEDS}")
  endif()
  add_test(NAME fuzz.${name} COMMAND ${exe} --runs=${F_RUNS} ${seed_args})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  set_property(GLOBAL APPEND PROPERTY MIRVO_FUZZ_TARGETS ${name})
  set_property(GLOBAL PROPERTY MIRVO_FUZZ_SEEDS_${name} "${F_SEEDS}")
endfunction()

find_program(MIRVO_CLANGXX clang++)
find_program(MIRVO_CLANG clang)
if(MIRVO_CLANGXX AND MIRVO_CLANG)
  option(MIRVO_LIBFUZZER "Build and run the fuzz targets with clang's libFuzzer too" ON)
else()
  set(MIRVO_LIBFUZZER OFF)
endif()
set(MIRVO_FUZZ_SECONDS 5 CACHE STRING "How long each libFuzzer test of the suite runs")
cmake_host_system_information(RESULT mirvo_cores QUERY NUMBER_OF_LOGICAL_CORES)
set(MIRVO_FUZZ_JOBS ${mirvo_cores} CACHE STRING "Compile jobs of the libFuzzer build (default: every core)")

# Called once the whole tree is configured, when every fuzz target is known.
function(mirvo_add_libfuzzer_build)
  get_property(targets GLOBAL PROPERTY MIRVO_FUZZ_TARGETS)
  if(NOT MIRVO_LIBFUZZER OR NOT targets)
    return()
  endif()
  include(ExternalProject)
  set(dir "${CMAKE_BINARY_DIR}/libfuzzer")
  ExternalProject_Add(mirvo_libfuzzer
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${dir}"
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS
      # -O1: fuzzing wants speed of its own code less than a short build; JUCE's Release -O3 doubles it.
      -DCMAKE_C_COMPILER=${MIRVO_CLANG} -DCMAKE_CXX_COMPILER=${MIRVO_CLANGXX} -DCMAKE_BUILD_TYPE=Fuzz
      "-DCMAKE_C_FLAGS_FUZZ=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_FUZZ=-O1 -DNDEBUG"
      -DMIRVO_FUZZ_BUILD=ON -DMIRVO_BUILD_BENCHMARKS=OFF -DMIRVO_ASAN=OFF -DMIRVO_UNITY_BUILD=${MIRVO_UNITY_BUILD}
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${dir}/fuzzers
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${dir}" --target mirvo_fuzzers --parallel ${MIRVO_FUZZ_JOBS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    EXCLUDE_FROM_ALL TRUE)

  add_test(NAME libfuzzer.build COMMAND ${CMAKE_COMMAND} --build "${CMAKE_BINARY_DIR}" --target mirvo_libfuzzer)
  set_tests_properties(libfuzzer.build PROPERTIES
    FIXTURES_SETUP mirvo_libfuzzer TIMEOUT 3600 PROCESSORS ${MIRVO_FUZZ_JOBS} LABELS fuzz)

  set(manifest "")
  foreach(name ${targets})
    get_property(seeds GLOBAL PROPERTY MIRVO_FUZZ_SEEDS_${name})
    string(APPEND manifest "${name}\t${seeds}\n")
    set(corpus "${dir}/corpus/${name}")
    file(MAKE_DIRECTORY "${corpus}" "${dir}/artifacts")
    # New inputs go to the working corpus (first folder), never into the seeds kept in the tree.
    add_test(NAME libfuzzer.${name}
      COMMAND "${dir}/fuzzers/fuzz_${name}" -max_total_time=${MIRVO_FUZZ_SECONDS} -timeout=20 -rss_limit_mb=2048
              -artifact_prefix=${dir}/artifacts/${name}- "${corpus}" ${seeds}
      WORKING_DIRECTORY "${dir}")
    set_tests_properties(libfuzzer.${name} PROPERTIES
      FIXTURES_REQUIRED mirvo_libfuzzer TIMEOUT 300 LABELS fuzz)
  endforeach()
  # For scripts/fuzz.sh: one line per target, its name and its seed folder.
  file(WRITE "${dir}/targets.txt" "${manifest}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL mirvo_add_libfuzzer_build)
