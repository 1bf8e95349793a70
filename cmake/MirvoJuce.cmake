# JUCE, compiled once into mirvo_juce, with every JUCE_* flag of the project in this one file.
# Debian's JUCE package describes itself as a 64-bit package, so a 32-bit configure includes its
# configuration directly (the modules are sources and build for either width).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  file(GLOB MIRVO_JUCE_CONFIG "/usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake" "/usr/lib/cmake/JUCE-*/JUCEConfig.cmake")
  list(GET MIRVO_JUCE_CONFIG 0 MIRVO_JUCE_CONFIG)
  include("${MIRVO_JUCE_CONFIG}")
else()
  find_package(JUCE CONFIG REQUIRED)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(MIRVO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

# Debian's fst-dev provides pluginterfaces/vst2.x/ under /usr/include.
juce_set_vst2_sdk_path(/usr/include)

set(MIRVO_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_PLUGINHOST_VST=1
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_AU=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  # Debian ships JUCE without the bundled codecs and image libraries: the system ones are linked.
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_JACK=0
  JUCE_ALSA=1
)

# The modules every larger program uses; the libFuzzer build (cmake/MirvoFuzz.cmake) needs only the readers' ones.
set(MIRVO_JUCE_MODULES
  juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
  juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
  juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils)
if(MIRVO_FUZZ_BUILD)
  list(REMOVE_ITEM MIRVO_JUCE_MODULES juce::juce_audio_devices juce::juce_audio_formats juce::juce_audio_utils)
endif()

# JUCE's VST2 hosting and wrapper include <pluginterfaces/vst2.x/...>: the project's compatibility headers
# (platform/vst2/compat) come before the system ones, so JUCE sees the real interface values and a
# speaker-arrangement record of the published size (with FST's open-ended record JUCE writes past its
# allocations on every prepareToPlay). Consumers get the folder too, for the VST2 wrapper they compile.
set(MIRVO_VST2_COMPAT_DIR "${CMAKE_SOURCE_DIR}/platform/vst2/compat")

# mirvo_make_juce_library(<target> MODULES <juce::module...> [COMPILE_OPTIONS ...] [LINK_OPTIONS ...])
function(mirvo_make_juce_library target)
  cmake_parse_arguments(J "" "" "MODULES;COMPILE_OPTIONS;LINK_OPTIONS" ${ARGN})
  add_library(${target} STATIC)
  target_include_directories(${target} BEFORE PRIVATE ${MIRVO_VST2_COMPAT_DIR})
  target_link_libraries(${target}
    PRIVATE ${J_MODULES}
    PUBLIC PkgConfig::MIRVO_CODECS juce::juce_recommended_config_flags)
  target_compile_definitions(${target} PUBLIC ${MIRVO_JUCE_DEFINITIONS} JUCE_STANDALONE_APPLICATION=0)
  target_include_directories(${target} SYSTEM INTERFACE
    $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} INTERFACE
    $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  if(J_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${J_COMPILE_OPTIONS})
  endif()
  if(J_LINK_OPTIONS)
    target_link_options(${target} INTERFACE ${J_LINK_OPTIONS})
  endif()
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
endfunction()

mirvo_make_juce_library(mirvo_juce MODULES ${MIRVO_JUCE_MODULES})

# JUCE asks for -O3 in Release. The modules whose code runs outside the audio block (files, threads, messages,
# windows, painting, devices, codecs) get -O2, which compiles in far less time; the audio buffers, MIDI and
# vector operations (juce_audio_basics) and the plug-in hosting (juce_audio_processors) keep -O3.
foreach(module juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
               juce_audio_devices juce_audio_formats juce_audio_utils)
  get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
  list(FILTER module_sources INCLUDE REGEX "\\.(cpp|mm)$")
  set_source_files_properties(${module_sources} PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Release>:-O2>")
endforeach()

# In the ThreadSanitizer build the rasteriser (juce_graphics) stays uninstrumented: every editor test paints a
# whole default skin, which takes minutes instrumented, and its painting runs on the message thread alone. The
# images it fills are still watched where our code and the other modules touch them.
if(MIRVO_TSAN)
  get_target_property(graphics_sources juce::juce_graphics INTERFACE_SOURCES)
  list(FILTER graphics_sources INCLUDE REGEX "\\.(cpp|mm)$")
  set_property(SOURCE ${graphics_sources} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=thread)
endif()

# mirvo_juce_asan: the JUCE modules up to plug-in hosting, compiled with AddressSanitizer, so ASan tests see
# faults inside JUCE's own code (a write past a buffer JUCE allocated is invisible when JUCE is not
# instrumented). Use it as `mirvo_add_test(... LIBS mirvo_test_main mirvo_juce_asan <others> ASAN)`: listed
# so, it comes before mirvo_juce on the link line and resolves every JUCE symbol (the test main's too), and
# mirvo_juce's copies stay out of the program. Built only with MIRVO_ASAN.
if(MIRVO_ASAN)
  mirvo_make_juce_library(mirvo_juce_asan
    MODULES juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
            juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_processors
    COMPILE_OPTIONS -fsanitize=address -fno-omit-frame-pointer
    LINK_OPTIONS -fsanitize=address)
endif()

# mirvo_prepare_plugin_target(<target>): after juce_add_plugin. mirvo_juce already defines
# JUCE_STANDALONE_APPLICATION (no module reads it): the plug-in target's second definition is dropped, so its
# wrappers compile without a redefinition. JUCE's client wrapper sources may not share a compiler run (each
# checks that it is alone), so the plug-in and its format targets are never batched.
function(mirvo_prepare_plugin_target target)
  foreach(prop COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(defs ${target} ${prop})
    if(defs)
      list(FILTER defs EXCLUDE REGEX "^JUCE_STANDALONE_APPLICATION=")
      set_target_properties(${target} PROPERTIES ${prop} "${defs}")
    endif()
  endforeach()
  foreach(t ${target} ${target}_VST ${target}_VST3 ${target}_Standalone)
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()
