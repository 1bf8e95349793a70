// The processors these tests make build this editor, as the engine program's do.
#include "editor/MirvoTqAudioProcessorEditor.h"

namespace
{
    [[maybe_unused]] const bool editorInstalled = (MirvoTqAudioProcessorEditor::install(), true);
}
