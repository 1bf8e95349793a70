#include "MChildProcess.h"

#include "MMonotonicClock.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    bool isExecutableFile (const char* path)
    {
        struct stat st {};
        return stat (path, &st) == 0 && S_ISREG (st.st_mode) && access (path, X_OK) == 0;
    }

    /** True for an i386 ELF program (32-bit class, machine 3). */
    bool isI386Program (const char* path)
    {
        unsigned char header[20] {};
        const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const auto got = ::read (fd, header, sizeof (header));
        ::close (fd);
        return got == (ssize_t) sizeof (header) && header[0] == 0x7f && header[1] == 'E' && header[2] == 'L'
            && header[3] == 'F' && header[4] == 1 && header[18] == 3 && header[19] == 0;
    }

    /** Some x86-64 kernels are built without i386 support. There MIRVO_I386_LAUNCHER may name a program
        that runs one (an absolute path and its options, e.g. "/usr/bin/qemu-i386 -L /"), and a 32-bit
        program is started through it; the launcher's process then stands for the program's. */
    void prependI386Launcher (std::vector<std::string>& args)
    {
        const char* launcher = std::getenv ("MIRVO_I386_LAUNCHER");
        if (launcher == nullptr || *launcher == 0 || ! isI386Program (args[0].c_str()))
            return;

        juce::StringArray words;
        words.addTokens (launcher, " ", "");
        words.removeEmptyStrings();
        if (words.isEmpty() || ! juce::File::isAbsolutePath (words[0]) || ! isExecutableFile (words[0].toRawUTF8()))
            return;

        std::vector<std::string> launched;
        for (const auto& w : words)
            launched.push_back (w.toStdString());
        launched.insert (launched.end(), args.begin(), args.end());
        args = std::move (launched);
    }

    /** The child starts with /dev/null as its standard streams, no other descriptor, no blocked signals and
        default signal handling (the host may ignore or block signals the child relies on). */
    struct SpawnSetup
    {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        bool ok = true;

        SpawnSetup()
        {
            posix_spawn_file_actions_init (&actions);
            posix_spawnattr_init (&attributes);

            ok = posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0
              && posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0) == 0
              && posix_spawn_file_actions_adddup2 (&actions, 1, 2) == 0
              && posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0;

            sigset_t none, all;
            sigemptyset (&none);
            sigfillset (&all);
            ok = ok && posix_spawnattr_setsigmask (&attributes, &none) == 0
                    && posix_spawnattr_setsigdefault (&attributes, &all) == 0
                    && posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
        }

        ~SpawnSetup()
        {
            posix_spawn_file_actions_destroy (&actions);
            posix_spawnattr_destroy (&attributes);
        }
    };
}

struct MChildProcess::Impl
{
    std::mutex lock;
    std::atomic<pid_t> pid { 0 };
    /** Readable once the child has ended; kept until the next start so waits never see it reused. */
    std::atomic<int> pidFd { -1 };
    bool ended = false;
    int exitCode = -1;

    void noteStatus (int status)
    {
        ended = true;
        if (WIFEXITED (status))
            exitCode = WEXITSTATUS (status);
        else if (WIFSIGNALED (status))
            exitCode = 128 + WTERMSIG (status);
    }

    /** Reaps the child if it has ended (blocking when wait is set). True while it still runs. */
    bool poll (bool wait)
    {
        if (pid <= 0 || ended)
            return false;

        int status = 0;
        for (;;)
        {
            const pid_t r = waitpid (pid, &status, wait ? 0 : WNOHANG);
            if (r == pid)
            {
                noteStatus (status);
                return false;
            }
            if (r == 0)
                return true;
            if (errno == EINTR)
                continue;
            // Someone else reaped it: it has ended, with an unknown exit code.
            ended = true;
            exitCode = -1;
            return false;
        }
    }
};

MChildProcess::MChildProcess() : impl (std::make_unique<Impl>()) {}

MChildProcess::~MChildProcess()
{
    std::lock_guard<std::mutex> g (impl->lock);
    impl->poll (false);
    if (impl->pidFd >= 0)
        ::close (impl->pidFd);
}

bool MChildProcess::start (const juce::StringArray& arguments)
{
    std::lock_guard<std::mutex> g (impl->lock);
    if (arguments.isEmpty() || impl->poll (false))
        return false;

    std::vector<std::string> args;
    for (const auto& a : arguments)
        args.push_back (a.toStdString());

    if (! isExecutableFile (args[0].c_str()))
        return false;
    prependI386Launcher (args);

    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    SpawnSetup setup;
    if (! setup.ok)
        return false;

    pid_t pid = 0;
    if (posix_spawn (&pid, args[0].c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return false;

    impl->pid = pid;
    impl->ended = false;
    impl->exitCode = -1;

    // A kernel without pidfds (before 5.3) leaves -1: waits then notice an ended child by its pipes alone.
    const int oldFd = impl->pidFd.exchange ((int) syscall (SYS_pidfd_open, pid, 0));
    if (impl->pidFd < 0)
        impl->pidFd = -1;
    if (oldFd >= 0)
        ::close (oldFd);
    return true;
}

bool MChildProcess::isRunning()
{
    std::lock_guard<std::mutex> g (impl->lock);
    return impl->poll (false);
}

bool MChildProcess::waitForProcessToFinish (int timeOutMs)
{
    std::lock_guard<std::mutex> g (impl->lock);
    if (timeOutMs < 0)
        return ! impl->poll (true);

    const MMonotonicClock::Deadline deadline (timeOutMs);
    int sleepMs = 1;
    while (impl->poll (false))
    {
        const int remaining = deadline.remainingMs();
        if (remaining == 0)
            return false;
        juce::Thread::sleep (juce::jmin (sleepMs, remaining));
        sleepMs = juce::jmin (sleepMs * 2, 20);
    }
    return true;
}

int MChildProcess::getExitCode()
{
    std::lock_guard<std::mutex> g (impl->lock);
    impl->poll (false);
    return impl->ended ? impl->exitCode : -1;
}

bool MChildProcess::kill()
{
    std::lock_guard<std::mutex> g (impl->lock);
    if (! impl->poll (false))
        return true;
    if (::kill (impl->pid, SIGKILL) != 0 && errno != ESRCH)
        return false;
    return ! impl->poll (true);
}

int MChildProcess::getProcessFd() const noexcept
{
    return impl->pidFd.load (std::memory_order_relaxed);
}

int MChildProcess::getPid() const noexcept
{
    return impl->pid;
}
