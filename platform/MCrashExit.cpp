#include "MCrashExit.h"

#include <exception>
#include <mutex>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    [[noreturn]] void quietExit (int) noexcept
    {
        _exit (1);
    }

    [[noreturn]] void quietTerminate() noexcept
    {
        _exit (1);
    }

    /** One thread's alternate signal stack: registered on creation, unregistered before it is freed. */
    class AlternateStack
    {
    public:
        AlternateStack()
        {
            const long minimum = sysconf (_SC_SIGSTKSZ);
            size = (size_t) (minimum > 65536 ? minimum : 65536);
            memory = std::malloc (size);
            if (memory == nullptr)
                return;

            stack_t st {};
            st.ss_sp = memory;
            st.ss_size = size;
            if (sigaltstack (&st, nullptr) != 0)
            {
                std::free (memory);
                memory = nullptr;
            }
        }

        ~AlternateStack()
        {
            if (memory == nullptr)
                return;
            stack_t st {};
            st.ss_flags = SS_DISABLE;
            sigaltstack (&st, nullptr);
            std::free (memory);
        }

    private:
        void* memory = nullptr;
        size_t size = 0;
    };
}

void MCrashExit::prepareThread()
{
    // A thread that already runs on a stack of its own (set up by someone else) keeps it.
    stack_t current {};
    if (sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return;
    thread_local AlternateStack stack;
}

void MCrashExit::install()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        // Only the soft limit: a child that wants core files may still raise it.
        rlimit core {};
        if (getrlimit (RLIMIT_CORE, &core) == 0)
        {
            core.rlim_cur = 0;
            setrlimit (RLIMIT_CORE, &core);
        }

        struct sigaction action {};
        action.sa_handler = quietExit;
        action.sa_flags = SA_ONSTACK;
        sigfillset (&action.sa_mask);
        for (int sig : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS })
            sigaction (sig, &action, nullptr);

        std::set_terminate (quietTerminate);
    });

    prepareThread();
}
