#include "ParameterInfoRefresh.h"
#include "MirvoExtParameter.h"

ParameterInfoRefresh::ParameterInfoRefresh (EngineLink& l, juce::AudioProcessor& p, std::function<bool()> linked)
    : juce::Thread ("Mirvo TQ"), link (l), processor (p), engineLinked (std::move (linked))
{
}

ParameterInfoRefresh::~ParameterInfoRefresh()
{
    stop (10000);
}

void ParameterInfoRefresh::start()
{
    if (! isThreadRunning())
        startThread();
}

void ParameterInfoRefresh::stop (int timeOutMs)
{
    signalThreadShouldExit();
    wake.signal();
    stopThread (timeOutMs);
}

bool ParameterInfoRefresh::refreshNow()
{
    return fetch (nullptr);
}

void ParameterInfoRefresh::run()
{
    while (! threadShouldExit())
    {
        if (! requested.exchange (false))
        {
            wake.wait (-1);
            continue;
        }

        fetch (this);
    }
}

bool ParameterInfoRefresh::fetch (juce::Thread* background)
{
    if (! engineLinked() || link.hasFailed())
        return false;

    const auto ticket = ++fetchesStarted;
    auto snapshot = link.requestSnapshot (background);
    if (! snapshot.has_value())
        return false;

    const juce::ScopedLock sl (lock);

    // A refresh begun before the newest one taken in may hold what the engine had before a state the host
    // has set since: taken in after it, it would put old values back, and publishing them would tell the
    // host of them as edits that it then sends back over the state. The newer one is at least as new.
    if (ticket < newestTaken)
        return true;
    newestTaken = ticket;

    // Values are plain atomics: they take the engine's at once, so a host reading right after this call
    // (the state it has just set, a program it has just picked) reads the engine's.
    auto& params = processor.getParameters();
    const int count = juce::jmin ((int) snapshot->parameters.size(), params.size(), MirvoExtParameter::numParameters);
    for (int i = 0; i < count; ++i)
        if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]))
            p->setCachedValue (snapshot->parameters[(size_t) i].value);

    currentProgram.store (snapshot->currentProgram);

    fresh = std::move (*snapshot);
    ready.store (true);
    return true;
}

ParameterInfoRefresh::Published ParameterInfoRefresh::publish (bool hostKnows)
{
    const juce::ScopedLock publishing (publishLock);
    Published published;

    EngineSnapshot snapshot;
    {
        const juce::ScopedLock sl (lock);
        if (! ready.exchange (false))
            return published;
        snapshot = std::move (fresh);
        fresh = {};
    }

    published.any = true;
    auto& params = processor.getParameters();

    for (int i = 0; i < (int) snapshot.parameters.size() && i < params.size(); ++i)
        if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]))
            p->setNameAndLabel (snapshot.parameters[(size_t) i].name, snapshot.parameters[(size_t) i].label);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<MirvoExtParameter*> (params[i]);
        if (p == nullptr || ! p->isHostBehind())
            continue;

        // The host keeps its own copy of each value. One it set with a state is already its own; any other
        // change (a program, an edit in the engine's editor) reaches it the way an engine change does.
        if (hostKnows)
            p->setKnownValue (p->getValue());
        else
            MirvoExtParameter::reportEngineChange (params, i, p->getValue());
    }

    {
        const juce::SpinLock::ScopedLockType pl (programLock);
        published.programNamesChanged = snapshot.programNames != programNames;
        programNames.swapWith (snapshot.programNames);
    }

    return published;
}

juce::String ParameterInfoRefresh::getProgramName (int index) const
{
    const juce::SpinLock::ScopedLockType pl (programLock);
    return programNames[index];
}
