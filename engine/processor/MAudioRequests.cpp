/*
 * Hands work from the thread that posts to a service thread that carries it out. Requests go
 * through a ring of slots and program changes through one atomic, and either kind of post signals
 * the wake that run() sleeps on. serviceOnce() empties the ring first and takes the program last.
 */
#include "MAudioRequests.h"

MAudioRequests::MAudioRequests (std::function<void (const Request&)> carryOutRequest,
                                std::function<void (int)> selectProgramRequest)
    : carryOut (std::move (carryOutRequest)), selectProgram (std::move (selectProgramRequest))
{
}

MAudioRequests::~MAudioRequests()
{
    stop();
}

void MAudioRequests::start()
{
    if (! thread.isThreadRunning())
        thread.startThread();
}

void MAudioRequests::stop()
{
    // The flag goes up before the signal, so that run() finds it set when it wakes and leaves its
    // loop.
    thread.signalThreadShouldExit();
    wake.signal();
    thread.stopThread (-1);
}

bool MAudioRequests::post (const Request& request) noexcept
{
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 != 1)
            return false;
        slots[scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2] = request;
    }   // published here, before the service thread wakes
    wake.signal();
    return true;
}

void MAudioRequests::serviceOnce()
{
    const std::lock_guard<std::mutex> one (serviceLock);
    busy.store (1);

    for (;;)
    {
        Request request;
        {
            // This scope frees the slot before the callback runs, so carryOut works on a copy and
            // a slow request does not hold up posting.
            const auto scope = fifo.read (1);
            if (scope.blockSize1 + scope.blockSize2 != 1)
                break;
            request = slots[scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2];
        }
        if (carryOut)
            carryOut (request);
    }

    // Taking and clearing are one step: posts of 3 and then 7 before this line select 7 alone.
    const int program = requestedProgram.exchange (-1);
    if (program >= 0 && selectProgram)
        selectProgram (program);

    busy.store (0);
}

bool MAudioRequests::isIdle() const noexcept
{
    return fifo.getNumReady() == 0 && requestedProgram.load() < 0 && busy.load() == 0;
}

void MAudioRequests::ServiceThread::run()
{
    while (! threadShouldExit())
    {
        owner.wake.wait (-1);
        if (! threadShouldExit())
            owner.serviceOnce();
    }
}
