#pragma once

/** What the processor needs from the standalone program's window, which exists only in that build:
    the standalone target installs it at start-up; in the plug-in builds it stays empty. */
namespace StandaloneHooks
{
    using ShowAudioSettings = void (*)();

    void setShowAudioSettings (ShowAudioSettings) noexcept;
    /** Shows the audio device dialog; does nothing outside the standalone program. Message thread only. */
    void showAudioSettings();
}
