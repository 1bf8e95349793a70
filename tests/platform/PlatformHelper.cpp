// A child program for the platform tests: pipe peer, crash on demand, descriptor and output checks, and a
// registry writer. Its first argument names what to do; the exit code reports the result.
#include "platform/MCrashExit.h"
#include "platform/MNamedPipe.h"
#include "platform/MSharedPipe.h"
#include "platform/MRegistry.h"
#include "TestPattern.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <exception>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Volatile, so the compiler cannot assume that the limit is never reached or always is, and
    // has to keep the recursion as written.
    volatile int recursionGuard = INT_MAX;

    // Overflows the stack: each level holds at least 512 bytes, so a stack of 8 MiB is used up
    // after at most 16384 levels, long before depth gets near INT_MAX. Adding frame[0] after the
    // call keeps it from being turned into a loop.
    int recurseForever (int depth)
    {
        volatile char frame[512];
        frame[0] = (char) depth;
        if (depth >= recursionGuard)
            return frame[0];
        return recurseForever (depth + 1) + frame[0];
    }

    int crash (const std::string& kind)
    {
        // True unless kind starts with "unguarded-". The "unprepared-" kind therefore still gets
        // the handlers; it only skips the preparation of its thread.
        if (kind.rfind ("unguarded-", 0) != 0)
            MCrashExit::install();

        if (kind == "segv" || kind == "unguarded-segv")
        {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        else if (kind == "bus")
        {
            // Touching a mapping past the end of its file raises SIGBUS.
            char path[] = "/tmp/mirvo-bus-XXXXXX";
            const int fd = mkstemp (path);
            // The open descriptor keeps the file usable, so nothing stays on disk after the crash.
            // The file is empty, which puts the whole mapped page past its end.
            unlink (path);
            auto* page = static_cast<volatile char*> (mmap (nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
            page[0] = 1;
        }
        else if (kind == "fpe")
        {
            // Volatile operands make the division happen at run time instead of being worked out,
            // or dropped, by the compiler.
            volatile int numerator = 1, denominator = 0;
            return numerator / denominator;
        }
        else if (kind == "ill")
        {
            __builtin_trap();
        }
        else if (kind == "abrt")
        {
            std::abort();
        }
        else if (kind == "core-limit")
        {
            // Does not crash: it reports with 0 that the soft limit for core files is 0 once
            // install() has run, and with 2 that it is not.
            rlimit core {};
            return getrlimit (RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 ? 0 : 2;
        }
        else if (kind == "sys")
        {
            raise (SIGSYS);
        }
        else if (kind == "terminate")
        {
            std::terminate();
        }
        else if (kind == "uncaught")
        {
            throw std::runtime_error ("nobody catches this");
        }
        else if (kind == "overflow")
        {
            return recurseForever (0);
        }
        else if (kind == "thread-overflow" || kind == "unprepared-thread-overflow")
        {
            const bool prepare = kind == "thread-overflow";
            // The preparation has to run on the new thread itself and before the overflow, which
            // is why it sits inside the lambda.
            std::thread ([prepare] { if (prepare) MCrashExit::prepareThread(); recurseForever (0); }).join();
        }
        // Reached by an unknown kind, or when the chosen way to crash did not end the process.
        return 0;
    }

    bool isDevNull (int fd)
    {
        char link[256] = {};
        const auto path = "/proc/self/fd/" + std::to_string (fd);
        // readlink adds no terminating zero, so the buffer is zeroed and its last byte held back.
        // A closed descriptor makes it fail, which counts as not being /dev/null.
        return readlink (path.c_str(), link, sizeof (link) - 1) > 0 && std::strcmp (link, "/dev/null") == 0;
    }

    /** 0: only 0, 1 and 2 are open, all on /dev/null; 3: other descriptors leaked in; 4: a standard stream
        is not /dev/null. */
    int checkDescriptors()
    {
        DIR* dir = opendir ("/proc/self/fd");
        // Exit code 5 stands for a descriptor list that could not be opened.
        if (dir == nullptr)
            return 5;
        // Listing the folder takes a descriptor of its own, which shows up in the list and must
        // not be counted as leaked.
        const int ownFd = dirfd (dir);
        int extra = 0;
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            const int fd = std::atoi (entry->d_name);
            if (fd > 2 && fd != ownFd)
                ++extra;
        }
        closedir (dir);
        if (extra > 0)
            return 3;
        return isDevNull (0) && isDevNull (1) && isDevNull (2) ? 0 : 4;
    }

    int printBytes (long count)
    {
        const std::string chunk (4096, 'x');
        // Writes whole chunks, so the count is rounded up to a multiple of 4096 for each of the
        // two streams: 5000 gives 8192 bytes on standard output and as many on standard error.
        for (long written = 0; written < count; written += (long) chunk.size())
            if (::write (1, chunk.data(), chunk.size()) < 0 || ::write (2, chunk.data(), chunk.size()) < 0)
                return 2;
        return 0;
    }

    bool writeAll (MNamedPipe& pipe, const uint8_t* data, int size)
    {
        for (int done = 0; done < size;)
        {
            // A time-out can end a write part-way, so the loop goes on from the bytes that went
            // in. It gives up when 10 seconds pass without a single byte, or when the peer is
            // gone.
            const int n = pipe.write (data + done, size - done, 10000);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    /** Sends back whatever arrives until the creator goes away. */
    int pipeEcho (const char* name)
    {
        MNamedPipe pipe;
        if (! pipe.openExisting (name))
            return 2;
        std::vector<uint8_t> buffer (65536);
        for (;;)
        {
            // read() waits for a full buffer, so the short time-out makes it hand over what has
            // come so far. With a long one, a last piece below 65536 bytes would be held back
            // until the time was up.
            const int n = pipe.read (buffer.data(), (int) buffer.size(), 1);
            if (n < 0)
                return 0;
            if (n > 0 && ! writeAll (pipe, buffer.data(), n))
                return 3;
        }
    }

    /** Sends one block in two halves with a pause between, then waits for a one-byte acknowledgement. */
    int pipePause (const char* name, int size, int pauseMs)
    {
        MNamedPipe pipe;
        if (! pipe.openExisting (name))
            return 2;
        const auto block = makeTestPattern ((size_t) size);
        if (! writeAll (pipe, block.data(), size / 2))
            return 3;
        usleep ((useconds_t) pauseMs * 1000);
        // Taking the rest as size - size / 2 keeps odd sizes whole: 5 bytes go out as 2 and 3.
        if (! writeAll (pipe, block.data() + size / 2, size - size / 2))
            return 3;
        uint8_t ack = 0;
        return pipe.read (&ack, 1, 10000) == 1 ? 0 : 4;
    }

    /** Connects, says it is there with one byte, then waits to be killed. */
    int pipeHold (const char* name)
    {
        MNamedPipe pipe;
        const uint8_t hello = 1;
        if (! pipe.openExisting (name) || pipe.write (&hello, 1, 10000) != 1)
            return 2;
        // pause() returns after a signal that was handled, so it has to be called again.
        for (;;)
            pause();
    }

    /** One end of a shared-memory pipe (the creator's or the opener's) sends the first half of a block, says
        so with the file "<name>.half" in the pipe directory, then waits to be killed: a peer that dies
        mid-block. */
    int sharedHalf (const char* name, int size, bool create)
    {
        MSharedPipe pipe;
        if (! (create ? pipe.createNewPipe (name) : pipe.openExisting (name)))
            return 2;
        const auto block = makeTestPattern ((size_t) size);
        if (pipe.write (block.data(), size / 2, 10000) != size / 2)
            return 3;
        // Created only after the write has returned, so whoever sees the file knows that the first
        // half is in the pipe.
        MNamedPipe::getPipeDirectory().getChildFile (juce::String (name) + ".half").create();
        for (;;)
            pause();
    }

    int registrySet (const char* key, const char* prefix, int count)
    {
        // Each value is its own index: the prefix "k" with a count of 3 stores k0 = 0, k1 = 1 and
        // k2 = 2.
        for (int i = 0; i < count; ++i)
            if (! MRegistry::setInt (key, prefix + juce::String (i), i))
                return 2;
        return 0;
    }

    int writeArgs (const char* file, int count, char** args)
    {
        FILE* out = std::fopen (file, "w");
        if (out == nullptr)
            return 2;
        for (int i = 0; i < count; ++i)
            std::fprintf (out, "%s\n", args[i]);
        // Buffered text may reach the disk only on closing, so a failed write can show up here
        // first.
        return std::fclose (out) == 0 ? 0 : 2;
    }
}

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "crash" && argc > 2)            return crash (argv[2]);
    if (mode == "check-fds")                    return checkDescriptors();
    if (mode == "print" && argc > 2)            return printBytes (std::atol (argv[2]));
    if (mode == "exit" && argc > 2)             return std::atoi (argv[2]);
    if (mode == "sleep" && argc > 2)            { usleep ((useconds_t) std::atoi (argv[2]) * 1000); return 0; }
    // Passes on what follows the file name: with two such arguments argc is 5 and the count is 2.
    if (mode == "write-args" && argc > 2)       return writeArgs (argv[2], argc - 3, argv + 3);
    if (mode == "pipe-echo" && argc > 2)        return pipeEcho (argv[2]);
    if (mode == "shared-half" && argc > 3)      return sharedHalf (argv[2], std::atoi (argv[3]), false);
    if (mode == "shared-create-half" && argc > 3) return sharedHalf (argv[2], std::atoi (argv[3]), true);
    if (mode == "pipe-pause" && argc > 4)       return pipePause (argv[2], std::atoi (argv[3]), std::atoi (argv[4]));
    if (mode == "pipe-hold" && argc > 2)        return pipeHold (argv[2]);
    if (mode == "registry-set" && argc > 4)     return registrySet (argv[2], argv[3], std::atoi (argv[4]));
    // The value travels as the exit code, of which the parent sees only the low 8 bits, so values
    // from 0 to 254 can be told from the default of 255.
    if (mode == "registry-get" && argc > 3)     return MRegistry::getInt (argv[2], argv[3], 255);
    // An unknown mode, or one with too few arguments, ends here with a code that the checks above
    // do not use for their own results.
    return 100;
}
