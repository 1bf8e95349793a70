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
    stopThread (timeOutMs);
}

void ParameterInfoRefresh::run()
{
    juce::StringArray names, labels;
    names.ensureStorageAllocated (MirvoExtParameter::numParameters);
    labels.ensureStorageAllocated (MirvoExtParameter::numParameters);

    while (! threadShouldExit())
    {
        if (! requested.exchange (false))
        {
            wait (50);
            continue;
        }

        names.clearQuick();
        labels.clearQuick();
        auto& params = processor.getParameters();

        for (int i = 0; i < MirvoExtParameter::numParameters; ++i)
        {
            if (threadShouldExit() || ! engineLinked() || link.hasFailed())
                break;

            // Each request yields the pipe to host calls and pings (the refresh is thousands of them).
            names.add (link.requestString (EngineCommand::getParameterName, (int16_t) i, this));
            labels.add (link.requestString (EngineCommand::getParameterLabel, (int16_t) i, this));
            const float value = link.requestParameterValue ((int16_t) i, this);

            if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]))
                p->setCachedValue (value);
        }

        if (names.size() == MirvoExtParameter::numParameters && ! threadShouldExit() && ! link.hasFailed())
        {
            const juce::ScopedLock sl (lock);
            freshNames.swapWith (names);
            freshLabels.swapWith (labels);
            ready.store (true);
        }
    }
}

bool ParameterInfoRefresh::publish()
{
    if (! ready.exchange (false))
        return false;

    const juce::ScopedLock sl (lock);
    auto& params = processor.getParameters();

    for (int i = 0; i < freshNames.size() && i < params.size(); ++i)
        if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]))
            p->setNameAndLabel (freshNames[i], freshLabels[i]);

    return true;
}
