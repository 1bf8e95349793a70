/*
 * Answers each state poll with one block, which holds the processor's state only if it changed and
 * has rested long enough. Otherwise the block stays empty but is still written, so the poll gets
 * its reply. Other request bytes are skipped unanswered.
 */
#include "MThreadGS.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "platform/MCrashExit.h"
#include "engine/link/EngineProtocol.h"

void MThreadGS::run()
{
    MCrashExit::prepareThread();
    uint8_t poll = 0;

    while (nextByte (poll, EngineTimeOuts::enginePollWaitMs))
    {
        if (poll != EngineProtocol::statePoll)
            continue;

        juce::MemoryBlock stateBlock;

        {
            // Released before the pipe write, so a slow reader does not keep others from the
            // processor.
            const juce::ScopedLock sl (engine.processorLock());
            auto* processor = engine.readyProcessor();

            // A state is taken only after 8 s of rest, so a user still turning a knob is not interrupted.
            if (processor != nullptr && ! processor->isInert() && processor->hasChanged()
                && juce::Time::getMillisecondCounter() - processor->getLastChangeTime() > 8000)
            {
                processor->getStateInformation (stateBlock);
                processor->clearChanged();
            }
        }

        if (! channel.writeBlock (stateBlock.getData(), stateBlock.getSize(), EngineTimeOuts::enginePollCountMs))
            break;
    }

    loopEnded();
}
