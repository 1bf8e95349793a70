#pragma once

/** Makes a crash end the process quietly with exit code 1: fatal signals (SEGV, BUS, FPE, ILL, ABRT, SYS),
    std::terminate and a stack overflow (handled on an alternate signal stack). No core file is written.
    Safe to call more than once; threads started afterwards get their own alternate stack on first crash
    handling through the process-wide handler. */
namespace MCrashExit
{
    void install();
}
