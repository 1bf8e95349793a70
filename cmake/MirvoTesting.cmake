# mirvo_add_test(<name> SOURCES ... [LIBS ...] [ASAN] [TIMEOUT s] [LABELS ...])
# One GoogleTest program; every test in it becomes one CTest test, discovered when the tests run.
# ASAN builds the program with AddressSanitizer (its own sources only; JUCE stays as it is).
function(mirvo_add_test name)
  cmake_parse_arguments(T "ASAN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_ASAN AND NOT MIRVO_ASAN)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} mirvo_test_main GTest::gtest GTest::gmock mirvo_warnings)
  if(T_ASAN)
    target_compile_options(${name} PRIVATE -fsanitize=address -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=address)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
