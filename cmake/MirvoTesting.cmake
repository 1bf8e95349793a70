# mirvo_add_test(<name> SOURCES ... [LIBS ...] [ASAN] [SERIAL] [TIMEOUT s] [LABELS ...])
# One GoogleTest program; every test in it becomes one CTest test, discovered when the tests run.
# ASAN builds the program with AddressSanitizer (its own sources only; JUCE stays as it is). SERIAL runs each
# of its tests while no other test runs (a desktop that a window manager and the user's clicks share).
# Test code compiles at -O1 in Release: -O3 nearly doubles the compile time of a test source and buys a suite
# nothing, while the product libraries the tests link keep their own optimisation. Linked last, so its option
# comes after the framework's -O3 on the command line.
add_library(mirvo_test_build_options INTERFACE)
target_compile_options(mirvo_test_build_options INTERFACE $<$<CONFIG:Release>:-O1>)

function(mirvo_add_test name)
  cmake_parse_arguments(T "ASAN;SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_ASAN AND NOT MIRVO_ASAN)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} mirvo_test_main GTest::gtest GTest::gmock mirvo_warnings
    mirvo_test_build_options)
  if(T_ASAN)
    target_compile_options(${name} PRIVATE -fsanitize=address -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=address)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # An empty LABELS would take the next word as its value: each property only when it has one.
  set(properties TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# mirvo_add_asan_variant(<name> LIBRARY <lib> SOURCES ...)
# The test sources again with <lib>'s own sources compiled in under AddressSanitizer, on the instrumented
# JUCE, so a read or write past a buffer inside the library shows. Nothing without MIRVO_ASAN.
function(mirvo_add_asan_variant name)
  cmake_parse_arguments(V "" "LIBRARY" "SOURCES" ${ARGN})
  get_target_property(lib_sources ${V_LIBRARY} SOURCES)
  get_target_property(lib_dir ${V_LIBRARY} SOURCE_DIR)
  list(TRANSFORM lib_sources PREPEND "${lib_dir}/")
  mirvo_add_test(${name} ASAN SOURCES ${V_SOURCES} ${lib_sources} LIBS mirvo_juce_asan mirvo_juce)
  if(TARGET ${name})
    # A library that is never batched keeps its sources apart here too.
    get_target_property(lib_unity ${V_LIBRARY} UNITY_BUILD)
    if(NOT lib_unity)
      set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    endif()
  endif()
endfunction()
