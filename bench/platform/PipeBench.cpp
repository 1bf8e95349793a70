// MNamedPipe against a bare FIFO pair with plain blocking read()/write(), in one run, so the cost of the
// time-out, wake-up and peer checks shows as a ratio: a 1 MB block, and a one-byte ping-pong.
#include "MNamedPipe.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int blockSize = 1 << 20;
    constexpr int timeOutMs = 5000;

    /** A private pipe directory for the run. */
    struct PipeDir
    {
        TempFolder temp;
        ScopedEnv pipeDir { "MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8() };
        std::string path { temp.get().getFullPathName().toStdString() };
    };

    bool moveAll (int n, int size) { return n == size; }

    /** The far end of every benchmark: reads one request of requestSize bytes, answers with one byte. */
    template <typename Read, typename Write>
    void serve (std::atomic<bool>& stop, int requestSize, Read&& readFn, Write&& writeFn)
    {
        std::vector<char> buffer ((size_t) requestSize);
        const char answer = 1;
        while (! stop.load())
        {
            if (! moveAll (readFn (buffer.data(), requestSize), requestSize))
                return;
            if (! moveAll (writeFn (&answer, 1), 1))
                return;
        }
    }

    void runMNamedPipe (benchmark::State& state, int requestSize)
    {
        PipeDir dir;
        MNamedPipe creator, opener;
        if (! creator.createNewPipe ("bench") || ! opener.openExisting ("bench"))
        {
            state.SkipWithError ("pipe not opened");
            return;
        }

        std::atomic<bool> stop { false };
        std::thread server ([&]
        {
            serve (stop, requestSize,
                   [&] (char* d, int n) { return opener.read (d, n, timeOutMs); },
                   [&] (const char* s, int n) { return opener.write (s, n, timeOutMs); });
        });

        std::vector<char> request ((size_t) requestSize, 'x');
        char answer = 0;
        for (auto _ : state)
        {
            if (creator.write (request.data(), requestSize, timeOutMs) != requestSize
                || creator.read (&answer, 1, timeOutMs) != 1)
            {
                state.SkipWithError ("transfer failed");
                break;
            }
        }

        stop = true;
        creator.close();   // ends the server's read
        server.join();
        state.SetBytesProcessed ((int64_t) state.iterations() * requestSize);
    }

    /** Calls read() or write() until n bytes moved; returns how many did. */
    template <typename Call, typename Byte>
    int moveFully (Call&& call, int fd, Byte* data, int n)
    {
        int done = 0;
        while (done < n)
        {
            const ssize_t r = call (fd, data + done, (size_t) (n - done));
            if (r <= 0)
                return done;
            done += (int) r;
        }
        return done;
    }

    int readFully (int fd, char* d, int n)        { return moveFully (::read, fd, d, n); }
    int writeFully (int fd, const char* s, int n) { return moveFully (::write, fd, s, n); }

    void runBareFifo (benchmark::State& state, int requestSize)
    {
        PipeDir dir;
        const auto there = dir.path + "/there", back = dir.path + "/back";
        mkfifo (there.c_str(), 0600);
        mkfifo (back.c_str(), 0600);

        std::atomic<bool> stop { false };
        std::thread server ([&]
        {
            const int in = ::open (there.c_str(), O_RDONLY | O_CLOEXEC);
            const int out = ::open (back.c_str(), O_WRONLY | O_CLOEXEC);
            serve (stop, requestSize,
                   [&] (char* d, int n) { return readFully (in, d, n); },
                   [&] (const char* s, int n) { return writeFully (out, s, n); });
            ::close (in);
            ::close (out);
        });

        const int out = ::open (there.c_str(), O_WRONLY | O_CLOEXEC);
        const int in = ::open (back.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> request ((size_t) requestSize, 'x');
        char answer = 0;
        for (auto _ : state)
        {
            if (writeFully (out, request.data(), requestSize) != requestSize || readFully (in, &answer, 1) != 1)
            {
                state.SkipWithError ("transfer failed");
                break;
            }
        }

        stop = true;
        ::close (out);   // the server's read sees the end of file
        server.join();
        ::close (in);
        state.SetBytesProcessed ((int64_t) state.iterations() * requestSize);
    }

    void BM_MNamedPipe_Block1MB (benchmark::State& state)  { runMNamedPipe (state, blockSize); }
    void BM_BareFifo_Block1MB (benchmark::State& state)    { runBareFifo (state, blockSize); }
    void BM_MNamedPipe_PingPong1B (benchmark::State& state) { runMNamedPipe (state, 1); }
    void BM_BareFifo_PingPong1B (benchmark::State& state)   { runBareFifo (state, 1); }
}

BENCHMARK (BM_MNamedPipe_Block1MB)->MinTime (0.3)->UseRealTime();
BENCHMARK (BM_BareFifo_Block1MB)->MinTime (0.3)->UseRealTime();
BENCHMARK (BM_MNamedPipe_PingPong1B)->MinTime (0.3)->UseRealTime();
BENCHMARK (BM_BareFifo_PingPong1B)->MinTime (0.3)->UseRealTime();

BENCHMARK_MAIN();
