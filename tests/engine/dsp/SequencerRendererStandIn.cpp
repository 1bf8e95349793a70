#include "VoiceRenderer.h"

// Until the renderer's own source is in this tree: a weak stand-in, so the renderer's real definition wins
// wherever it is linked.
__attribute__ ((weak)) void VoiceRenderer::startVoice (int, const VoiceEvent&, float, float, const float*, float,
                                                        float, bool, float) noexcept {}
