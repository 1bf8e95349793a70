#pragma once

/** Makes a crash end the process quietly with exit code 1: fatal signals (SEGV, BUS, FPE, ILL, ABRT, SYS),
    std::terminate and a stack overflow (handled on an alternate signal stack). No core file is written.
    Safe to call more than once. */
namespace MCrashExit
{
    /** Installs the process-wide handlers and gives the calling thread its alternate signal stack. */
    void install();

    /** Gives the calling thread an alternate signal stack (freed when the thread ends), so that a stack
        overflow in that thread also ends the process with exit code 1; without one the kernel kills the
        process with SIGSEGV. Other crashes need nothing per thread. Safe to call more than once. */
    void prepareThread();
}
