// The fuzz input as everything a pipe's peer sent before it went: the channel under test reads the bytes, then
// finds the peer gone, as after a crash. What the channel writes back is taken in and dropped. So a server or
// reader runs on its own channel and pipe code, waits included, with nothing of it replaced; the input costs
// no waiting, since the peer's end is closed before the run starts.
#pragma once

#include "wire/EngineChannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

class FuzzPipeFeed
{
public:
    /** The channel's pipe is made anew and holds the input (cut to what one FIFO takes, about 1 MiB). */
    FuzzPipeFeed (EngineChannel& c, const uint8_t* data, size_t size) : channel (c), pipeName (nextName())
    {
        folder();
        channel.discardPending();
        if (! channel.pipe.createNewPipe (pipeName))
            __builtin_trap();   // the rig itself is broken: no run would mean anything

        // The channel reads "<name>_in" and writes "<name>_out" (it is the pipe's creator).
        const auto dir = MNamedPipe::getPipeDirectory();
        replyFd = ::open (dir.getChildFile (pipeName + "_out").getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int inputFd = ::open (dir.getChildFile (pipeName + "_in").getFullPathName().toRawUTF8(),
                                    O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (replyFd < 0 || inputFd < 0)
            __builtin_trap();

        // Room for the replies too, so a run is not cut short by a full FIFO nobody drains.
        ::fcntl (replyFd, F_SETPIPE_SZ, fifoBytes);
        ::fcntl (inputFd, F_SETPIPE_SZ, fifoBytes);
        const auto room = (size_t) juce::jmax (0, ::fcntl (inputFd, F_GETPIPE_SZ));
        size_t done = 0;
        while (done < juce::jmin (size, room))
        {
            const auto n = ::write (inputFd, data + done, juce::jmin (size, room) - done);
            if (n <= 0)
                break;
            done += (size_t) n;
        }
        ::close (inputFd);
    }

    ~FuzzPipeFeed()
    {
        channel.pipe.close();
        channel.discardPending();
        ::close (replyFd);
    }

private:
    static constexpr int fifoBytes = 1 << 20;

    /** A name of its own for each feed, so feeds of several channels live side by side. */
    static juce::String nextName()
    {
        static int made = 0;
        return "fuzz-" + juce::String (++made);
    }

    /** A private pipe folder for this process, removed at exit. */
    static void folder()
    {
        struct Scratch
        {
            Scratch() : dir (juce::File::createTempFile ("mirvo-fuzz-pipes"))
            {
                dir.createDirectory();
                ::chmod (dir.getFullPathName().toRawUTF8(), 0700);
                ::setenv ("MIRVO_PIPE_DIR", dir.getFullPathName().toRawUTF8(), 1);
            }
            ~Scratch() { dir.deleteRecursively(); }
            juce::File dir;
        };
        static const Scratch scratch;
    }

    EngineChannel& channel;
    const juce::String pipeName;
    int replyFd = -1;

    JUCE_DECLARE_NON_COPYABLE (FuzzPipeFeed)
};
