# mirvo_add_vst2_effect(<target> OUTPUT_NAME <name> OUTPUT_DIR <dir> SOURCES <files...>)
# Builds a VST2 effect library "<dir>/<name>.so" (no "lib" prefix) on mirvo_effect_base. The sources must
# define `AudioEffect* createEffectInstance (audioMasterCallback)`; the layer's entry point is compiled in
# and the library exports only VSTPluginMain and its alias main.
set(MIRVO_VST2_ENTRY_SOURCE "${CMAKE_CURRENT_LIST_DIR}/VstPluginMain.cpp" CACHE INTERNAL "")
set(MIRVO_VST2_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/vst2-exports.map" CACHE INTERNAL "")

function(mirvo_add_vst2_effect target)
  cmake_parse_arguments(E "" "OUTPUT_NAME;OUTPUT_DIR" "SOURCES" ${ARGN})
  if(NOT E_OUTPUT_NAME OR NOT E_OUTPUT_DIR OR NOT E_SOURCES)
    message(FATAL_ERROR "mirvo_add_vst2_effect(${target}): OUTPUT_NAME, OUTPUT_DIR and SOURCES are required")
  endif()
  add_library(${target} MODULE ${E_SOURCES} ${MIRVO_VST2_ENTRY_SOURCE})
  target_link_libraries(${target} PRIVATE mirvo_effect_base mirvo_warnings)
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${MIRVO_VST2_EXPORTS_MAP}" "LINKER:--no-undefined")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${E_OUTPUT_NAME}"
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${E_OUTPUT_DIR}"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${MIRVO_VST2_EXPORTS_MAP}")
endfunction()
