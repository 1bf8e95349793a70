# JUCE, compiled once into mirvo_juce, with every JUCE_* flag of the project in this one file.
find_package(JUCE CONFIG REQUIRED)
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

# The modules every larger program uses.
set(MIRVO_JUCE_MODULES
  juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
  juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
  juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils)

add_library(mirvo_juce STATIC)
target_link_libraries(mirvo_juce
  PRIVATE ${MIRVO_JUCE_MODULES}
  PUBLIC PkgConfig::MIRVO_CODECS juce::juce_recommended_config_flags juce::juce_recommended_lto_flags)
target_compile_definitions(mirvo_juce PUBLIC ${MIRVO_JUCE_DEFINITIONS} JUCE_STANDALONE_APPLICATION=0)
target_include_directories(mirvo_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:mirvo_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(mirvo_juce INTERFACE
  $<TARGET_PROPERTY:mirvo_juce,COMPILE_DEFINITIONS>)
set_target_properties(mirvo_juce PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  VISIBILITY_INLINES_HIDDEN ON
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden)
