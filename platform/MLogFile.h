#pragma once

#include <juce_core/juce_core.h>

/** The product's log: one text file every program of an installation appends to, so a user (or a bug
    report) can find why a file was refused, why an engine was restarted or what a scan skipped. The
    programs' standard error goes nowhere a user looks (the shell throws the engine's away).

    Where: $MIRVO_LOG_FILE when set, else $XDG_STATE_HOME/Mirvo/Mirvo TQ.log (~/.local/state/Mirvo/...).
    The state folder, not the data folder: the log must also take the reason a data folder is unusable.

    Bounded: once the file passes maxBytes it is renamed to "<name>.1" (replacing an older one) and a new
    one begins, so the log never takes more than twice that. Each line is written with one append-mode
    write, so lines of several processes interleave whole. Any thread; never throws; a log that cannot be
    written is skipped silently (logging must never be what fails). */
namespace MLogFile
{
    constexpr juce::int64 maxBytes = 512 * 1024;

    /** The log file's place (the environment is read at each call, for tests). */
    juce::File location();

    /** Appends "<local time> <source>[<pid>]: <text>" as one line; line breaks in the text become spaces. */
    void write (const juce::String& source, const juce::String& text);

    /** write() with the running program's file name as the source ("Mirvo TQ Process 64", or the plug-in's
        "Mirvo TQ 64.so" inside a host): for code that several programs share and that cannot tell which one
        it runs in, such as the stored-file readers. */
    void write (const juce::String& text);
}
