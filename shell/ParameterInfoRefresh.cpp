#include "ParameterInfoRefresh.h"
#include "MirvoExtParameter.h"

ParameterInfoRefresh::ParameterInfoRefresh (EngineLink& l, juce::AudioProcessor& p, std::function<bool()> linked)
    : juce::Thread ("Mirvo TQ"), link (l), processor (p), engineLinked (std::move (linked))
{
    freshNames.ensureStorageAllocated (MirvoExtParameter::numParameters);
    freshLabels.ensureStorageAllocated (MirvoExtParameter::numParameters);
}

ParameterInfoRefresh::~ParameterInfoRefresh()
{
    stop (10000);
}

void ParameterInfoRefresh::start()
{
    request();
    if (! isThreadRunning())
        startThread();
}

void ParameterInfoRefresh::stop (int timeOutMs)
{
    signalThreadShouldExit();
    wake.signal();
    stopThread (timeOutMs);
}

void ParameterInfoRefresh::run()
{
    juce::StringArray names, labels, programs;
    names.ensureStorageAllocated (MirvoExtParameter::numParameters);
    labels.ensureStorageAllocated (MirvoExtParameter::numParameters);
    const int numPrograms = processor.getNumPrograms();

    while (! threadShouldExit())
    {
        if (! requested.exchange (false))
        {
            wake.wait (-1);
            continue;
        }

        names.clearQuick();
        labels.clearQuick();
        programs.clearQuick();
        auto& params = processor.getParameters();

        for (int i = 0; i < MirvoExtParameter::numParameters; ++i)
        {
            if (threadShouldExit() || ! engineLinked() || link.hasFailed())
                break;

            // Each request yields the pipe to host calls and pings (the refresh is thousands of them).
            names.add (link.requestString (EngineCommand::getParameterName, (int16_t) i, this));
            labels.add (link.requestString (EngineCommand::getParameterLabel, (int16_t) i, this));
            // A value that did not arrive keeps the cached one: a failed read is no reason to zero a sound.
            const auto value = link.requestParameterValue ((int16_t) i, this);

            if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]); p != nullptr && value.has_value())
                p->setCachedValue (*value);
        }

        for (int i = 0; i < numPrograms && names.size() == MirvoExtParameter::numParameters; ++i)
        {
            if (threadShouldExit() || ! engineLinked() || link.hasFailed())
                break;
            programs.add (link.requestString (EngineCommand::getProgramName, (int16_t) i, this));
        }

        if (names.size() == MirvoExtParameter::numParameters && programs.size() == numPrograms
            && ! threadShouldExit() && ! link.hasFailed())
        {
            const juce::ScopedLock sl (lock);
            freshNames.swapWith (names);
            freshLabels.swapWith (labels);
            freshPrograms.swapWith (programs);
            ready.store (true);
        }
    }
}

ParameterInfoRefresh::Published ParameterInfoRefresh::publish()
{
    Published published;
    if (! ready.exchange (false))
        return published;

    published.any = true;
    const juce::ScopedLock sl (lock);
    auto& params = processor.getParameters();

    for (int i = 0; i < freshNames.size() && i < params.size(); ++i)
        if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]))
            p->setNameAndLabel (freshNames[i], freshLabels[i]);

    // Hosts keep their own copy of each value, read once as they load the plug-in (before the engine has
    // linked): each value the refresh changed reaches them the way an engine change does.
    for (int i = 0; i < params.size(); ++i)
        if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]); p != nullptr && p->isHostBehind())
            MirvoExtParameter::reportEngineChange (params, i, p->getValue());

    {
        const juce::SpinLock::ScopedLockType pl (programLock);
        published.programNamesChanged = freshPrograms != programNames;
        programNames.swapWith (freshPrograms);
    }

    return published;
}

juce::String ParameterInfoRefresh::getProgramName (int index) const
{
    const juce::SpinLock::ScopedLockType pl (programLock);
    return programNames[index];
}
