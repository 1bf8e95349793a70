#include "TandemCoreAudioProcessor.h"
#include "effects/limiter/LimiterLookAhead.h"
#include "platform/MMonotonicClock.h"
#include "platform/MProductRegistry.h"
#include "ShellThreads.h"
#include "StandaloneHooks.h"
#include "TandemCoreAudioProcessorEditor.h"

namespace
{
    constexpr int keepAliveAfterMs = 2000;

    using MMonotonicClock::nowMs;
}

TandemCoreAudioProcessor::TandemCoreAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      stateThread (std::make_unique<MThreadGetState> (*this)),
      infoRefresh (link, *this, [this] { return engineRunningAndReady(); }),
      supervisor (link, *this, dataFolder.getEngineExecutable())
{
    for (int i = 0; i < MirvoExtParameter::numParameters; ++i)
        addParameter (new MirvoExtParameter (*this, i));

    changesToSend.reserve ((size_t) MirvoExtParameter::numParameters);
    reportLatency (sampleRate.load());

    if (dataFolder.getProblem().isNotEmpty())
    {
        supervisor.block (dataFolder.getProblem());
        return;
    }

    keptImage = dataFolder.getInitScreen();

    // Hosts read the parameter list, the values and the programs once, as they add the plug-in or open a
    // project, and some of them never again: the engine starts now, and its creation waits (bounded by a
    // start's own limits) until the engine has answered with all of it. An engine that cannot start leaves
    // its reason for the editor and is retried by the timer, as at any time.
    supervisor.startNow();
    supervisor.waitForStart (EngineSupervisor::longestStartMs);
    infoRefresh.publish (true);
    startTimer (engineRunningAndReady() ? EngineSupervisor::linkedTickMs : EngineSupervisor::retryTickMs);
}

TandemCoreAudioProcessor::~TandemCoreAudioProcessor()
{
    stopTimer();

    // The start thread uses the pipes, the process and the settings: it goes before any of them.
    stateThread->signalThreadShouldExit();
    stateThread->notify();
    supervisor.stop (15000);
    infoRefresh.stop (10000);

    dataFolder.closeSettings();

    juce::Thread::sleep (100);

    if (link.isRunning())
        link.sendCommandReadShort (EngineCommand::quit);

    if (link.isRunning())
        link.kill (link.generation());

    link.closePipes();
    supervisor.releasePipes();
    stateThread->stopThread (2000);
}

//==============================================================================
juce::String TandemCoreAudioProcessor::getRegistryValue (const juce::String& key, const juce::String& name,
                                                         const juce::String& defaultValue)
{
    return MProductRegistry::getValue (key, name, defaultValue);
}

void TandemCoreAudioProcessor::setRegistryValue (const juce::String& key, const juce::String& name, const juce::String& value)
{
    MProductRegistry::setValue (key, name, value);
}

void TandemCoreAudioProcessor::removeRegistryValue (const juce::String& key, const juce::String& name)
{
    MProductRegistry::removeValue (key, name);
}

//==============================================================================
void TandemCoreAudioProcessor::timerCallback()
{
    stopTimer();
    messageWait->rearm();

    const bool linked = supervisor.tick();

    // After each refresh (every start, every program change and every re-binding in the engine) the host
    // reads names, values and the current program again.
    tellHostInfoChanged (infoRefresh.publish());

    if (! linked)
        return;

    const int program = pendingProgram.exchange (-1);
    if (program >= 0)
    {
        link.sendCommandWithShort (EngineCommand::setCurrentProgram, (int16_t) program);
        silence.wake();
        infoRefresh.request();   // its names and values, even while no block brings the engine's word
    }

    if (showAudioSettingsRequest.exchange (false))
    {
        suspendProcessing (true);
        link.sendCommand (EngineCommand::closeEditor);
        StandaloneHooks::showAudioSettings();
        suspendProcessing (false);
        link.sendCommand (EngineCommand::openEditor);
        silence.wake();
    }

    if (wrapperType == wrapperType_Standalone)
        runKeepAlive();

    // Asked for by each engine set-up; started here, on the message thread.
    if (! supervisor.isStarting() && ! stateThread->isThreadRunning() && statePollWanted.exchange (false))
        stateThread->startThread();

    startTimer (EngineSupervisor::linkedTickMs);
}

void TandemCoreAudioProcessor::runKeepAlive()
{
    if (isSuspended())
        return;

    const auto last = lastHostBlockTime.load();
    if (last >= 0 && nowMs() - last <= keepAliveAfterMs)
        return;

    silence.wake();
    juce::AudioBuffer<float> buffer (2, 200);
    buffer.clear();
    juce::MidiBuffer midi;
    forwardBlock (buffer, midi, true);
}

//==============================================================================
void TandemCoreAudioProcessor::stopStatePoll (bool wait)
{
    stateThread->signalThreadShouldExit();
    stateThread->notify();
    if (wait)
        stateThread->stopThread (2000);
}

void TandemCoreAudioProcessor::linkGoingDown()
{
    // Blocks go silent by these flags and by the audio pipe the start holds. Processing is not suspended:
    // that takes the host's callback lock, which an offline render holds while its block waits for this
    // start. (A restart the engine asks for suspends it; the start resumes it as it ends.)
    blockInFlight.store (true);
    engineReady.store (false);
    // With the audio pipe held: the new link owes no reply.
    replyReader.reset();
    lateReplySince.store (0);
    editorLinkChanged (false);
}

HandOffFile TandemCoreAudioProcessor::makeHandOffFile()
{
    HandOffFile handOff;
    handOff.sampleRate = sampleRate.load();
    handOff.hostInfo = HandOffFile::makeHostInfo (juce::Time::getCurrentTime(),
                                                  wrapperType == wrapperType_Standalone,
                                                  wrapperType == wrapperType_VST3);
    auto* settings = dataFolder.getSettings();
    handOff.windowFlags = (settings != nullptr && settings->getBoolValue ("OnTop", true)) ? HandOffFile::onTopFlag : 0;
    handOff.windowX = windowX.load();
    handOff.windowY = windowY.load();
    handOff.isStandalone = wrapperType == wrapperType_Standalone;
    return handOff;
}

void TandemCoreAudioProcessor::handshakeReceived()
{
    position.bpm = 120.0;
    position.ppqPosition = 0;
    position.isPlaying = 0;
}

void TandemCoreAudioProcessor::engineLinked()
{
    // Still on the start thread, holding the audio pipe: the engine gets its preparation and the newest
    // state before its first block, and the host's audio thread never waits while it reads them. Ready is
    // set first, so a state the host sets from now on is sent by the host's call, after this upload.
    engineReady.store (link.isRunning());
    sendSetup();
    // The names, values and programs of the state just sent, before any block: a host that reads them (or
    // renders offline) as soon as the engine is up sees the engine's, never the defaults.
    infoRefresh.refreshNow();
    infoRefresh.start();
}

void TandemCoreAudioProcessor::linkUp()
{
    offlineWaitRanOut.store (false);
    silence.wake();
    blockInFlight.store (false);
    suspendProcessing (false);
    startTimer (EngineSupervisor::linkedTickMs);
    editorLinkChanged (true);
}

void TandemCoreAudioProcessor::editorLinkChanged (bool up)
{
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor (getActiveEditor());
    juce::MessageManager::callAsync ([editor, up]
    {
        if (auto* e = dynamic_cast<TandemCoreAudioProcessorEditor*> (editor.getComponent()))
        {
            if (up)
                e->linkStarted();
            else
                e->linkStopped();
        }
    });
}

void TandemCoreAudioProcessor::repaintEditor (bool showMessageSize)
{
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor (getActiveEditor());
    juce::MessageManager::callAsync ([editor, showMessageSize]
    {
        if (editor == nullptr)
            return;
        if (showMessageSize)
            editor->setSize (800, 600);
        editor->repaint();
    });
}

//==============================================================================
bool TandemCoreAudioProcessor::engineRunningAndReady()
{
    return engineReady.load() && link.isRunning();
}

bool TandemCoreAudioProcessor::isEngineLinked() const
{
    return engineReady.load();
}

void TandemCoreAudioProcessor::queueParameterChange (int index, float value)
{
    changeQueue.append (index, value);
}

juce::String TandemCoreAudioProcessor::requestParameterText (int index)
{
    if (! engineRunningAndReady())
        return {};
    return link.requestString (EngineCommand::getParameterText, (int16_t) index);
}

bool TandemCoreAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto input = layouts.getMainInputChannelSet();
    return layouts.inputBuses.size() == 1 && layouts.outputBuses.size() == 1
        && (input == stereo || input.isDisabled()) && layouts.getMainOutputChannelSet() == stereo;
}

void TandemCoreAudioProcessor::reportLatency (double rate)
{
    setLatencySamples (LimiterLookAhead::samplesAt (rate));
}

int TandemCoreAudioProcessor::getCurrentProgram()
{
    // Asked on the message thread only: hosts (and the framework's VST3 layer) ask on their audio thread too,
    // which never waits for the engine; there the last refresh's answer stands.
    if (engineRunningAndReady() && juce::MessageManager::existsAndIsCurrentThread())
        if (const auto engineProgram = link.sendCommandReadShort (EngineCommand::getCurrentProgram))
            return requestedProgram.reported (*engineProgram, nowMs());

    const auto refreshed = infoRefresh.getCurrentProgram();
    return refreshed >= 0 ? requestedProgram.reported (refreshed, nowMs()) : requestedProgram.lastKnown();
}

void TandemCoreAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    requestedProgram.requested (index, nowMs());

    // Off the message thread (a host's audio thread among them) nothing waits: the timer sends it.
    if (! engineRunningAndReady() || ! juce::MessageManager::existsAndIsCurrentThread())
    {
        pendingProgram.store (index);
        return;
    }

    link.sendCommandWithShort (EngineCommand::setCurrentProgram, (int16_t) index);
    silence.wake();
    // A host that picks a program reads its name and values next.
    refreshFromEngine (false);
}

const juce::String TandemCoreAudioProcessor::getProgramName (int index)
{
    // From the refresh's cache: hosts read all names at once, and must not wait on the engine for each. The
    // names stay while the engine restarts.
    if (index >= 0 && index < getNumPrograms())
        return infoRefresh.getProgramName (index);
    return {};
}

void TandemCoreAudioProcessor::refreshFromEngine (bool hostKnows)
{
    if (infoRefresh.refreshNow())
        tellHostInfoChanged (infoRefresh.publish (hostKnows));
}

void TandemCoreAudioProcessor::tellHostInfoChanged (const ParameterInfoRefresh::Published& published)
{
    if (published.any)
        updateHostDisplay (ChangeDetails().withParameterInfoChanged (true).withProgramChanged (true));
    if (published.programNamesChanged)
        programListNotifier.notify();
}

juce::AudioProcessorEditor* TandemCoreAudioProcessor::createEditor()
{
    return new TandemCoreAudioProcessorEditor (*this);
}

void TandemCoreAudioProcessor::editorOpened (bool isOpen) noexcept
{
    editorOpen.store (isOpen);
    stateThread->notify();
}

