# mirvo_add_fuzz_target(<name> SOURCES ... [LIBS ...] [SEEDS <dir>] [RUNS <n>])
# A fuzz target is one source file defining LLVMFuzzerTestOneInput for one reader of outside input.
# In this build it links a replay driver (tests/support/FuzzReplayMain.cpp) under AddressSanitizer and UBSan:
# a CTest test feeds it every seed file (the regression inputs kept in the tree) and then <n> deterministic
# mutations of them, so the suite always runs each target for a few seconds.
function(mirvo_add_fuzz_target name)
  cmake_parse_arguments(F "" "SEEDS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 2000)
  endif()
  set(exe fuzz_${name})
  add_executable(${exe} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
  target_link_libraries(${exe} PRIVATE ${F_LIBS} mirvo_warnings)
  target_compile_options(${exe} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(${exe} PRIVATE -fsanitize=address,undefined)
  set(seed_args "")
  if(F_SEEDS)
    set(seed_args "${F_SEEDS}")
  endif()
  add_test(NAME fuzz.${name} COMMAND ${exe} --runs=${F_RUNS} ${seed_args})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  set_property(GLOBAL APPEND PROPERTY MIRVO_FUZZ_TARGETS ${name})
endfunction()
