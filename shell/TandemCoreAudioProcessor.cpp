#include "TandemCoreAudioProcessor.h"
#include "HandOffFile.h"
#include "MImageFile.h"
#include "MRegistry.h"
#include "MSettingsFile.h"
#include "ShellThreads.h"
#include "StandaloneHooks.h"
#include "TandemCoreAudioProcessorEditor.h"

namespace
{
    const juce::String registryRoot ("Software\\Mirvo\\");
    const juce::String engineProgramName ("Mirvo TQ Process 64");

    constexpr int firstTickMs = 2000, linkedTickMs = 100, retryTickMs = 500;
    constexpr int handOffPollMs = 100, maxHandOffPolls = 300, handshakeTimeOutMs = 10000;
    constexpr int maxVersionMismatches = 7;
    constexpr int keepAliveAfterMs = 2000;

    juce::int64 nowMs()   { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); }
}

TandemCoreAudioProcessor::TandemCoreAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      startThread (std::make_unique<MThreadStartExtProcess> (*this)),
      stateThread (std::make_unique<MThreadGetState> (*this)),
      infoThread (std::make_unique<MThreadParameterInfo> (*this))
{
    for (int i = 0; i < MirvoExtParameter::numParameters; ++i)
        addParameter (new MirvoExtParameter (*this, i));

    changesToSend.reserve ((size_t) MirvoExtParameter::numParameters);
    freshNames.ensureStorageAllocated (MirvoExtParameter::numParameters);
    freshLabels.ensureStorageAllocated (MirvoExtParameter::numParameters);

    checkDataFolder();
}

void TandemCoreAudioProcessor::checkDataFolder()
{
    const auto sep = juce::File::getSeparatorString();
    dataPath = getRegistryValue ("Mirvo Engine", "Data Path", {});
    if (dataPath.isNotEmpty() && ! dataPath.endsWith (sep))
        dataPath += sep;

    juce::String status;

    if (dataPath.isNotEmpty() && ! juce::File::createFileWithoutCheckingPath (dataPath + "Shared").isDirectory())
        status = "Could not find the Mirvo Engine Data folder.\n\nClick here to locate manually.";

    if (status.isEmpty())
    {
        const auto path = dataPath + "Mirvo TQ" + sep + "Process" + sep + "App" + sep + engineProgramName;

        // A relative path would name a file in whatever folder the host runs in: treat it as missing.
        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            engineExecutable = juce::File (path);
        else
            status = "Could not find the required external process file.\n\n" + path;
    }

    if (status.isEmpty())
    {
        const auto productFolder = juce::File (dataPath + "Mirvo TQ");
        const auto testFile = productFolder.getChildFile ("test.dat");
        testFile.deleteFile();
        const bool writable = testFile.create().wasOk() && testFile.existsAsFile();
        testFile.deleteFile();

        if (writable)
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "Mirvo TQ";
            options.storageFormat = juce::PropertiesFile::storeAsXML;

            const auto settingsFile = productFolder.getChildFile ("Process").getChildFile ("Process.xml");
            const bool canOpen = settingsFile.getParentDirectory().isDirectory()
                              && (settingsFile.existsAsFile() ? settingsFile.hasReadAccess()
                                                              : settingsFile.getParentDirectory().hasWriteAccess());
            // A damaged "Process.xml" is moved aside and made anew; one that cannot be moved cannot be opened.
            if (canOpen)
                settings = MSettingsFile::open (settingsFile, options, MSettingsFile::IfDamaged::moveAside).settings;
            if (settings != nullptr)
            {
                // A refused picture (damaged, not a PNG) is reported and leaves the editor without one.
                const auto initScreen = MImageFile::load (engineExecutable.getSiblingFile ("InitScreen.png"));
                if (initScreen.problem.isNotEmpty())
                    MFileReader::report (initScreen.problem);
                keptImage = initScreen.image;

                startTimer (firstTickMs);
            }
            else
            {
                status = "Could not open/create the external process settings file.";
            }
        }
        else
        {
            notWritable = true;
            status = "The Mirvo Engine Data folder has no write permissions, which is required in order to continue. "
                     "Please, fix this problem and try again.";
        }
    }

    const juce::ScopedLock sl (statusLock);
    statusText = status;
}

TandemCoreAudioProcessor::~TandemCoreAudioProcessor()
{
    stopTimer();

    // The start thread uses the pipes, the process and the settings: it goes before any of them.
    startThread->signalThreadShouldExit();
    stateThread->signalThreadShouldExit();
    infoThread->signalThreadShouldExit();
    startThread->stopThread (15000);
    infoThread->stopThread (10000);

    if (settings != nullptr)
    {
        settings->saveIfNeeded();
        settings.reset();
    }

    juce::Thread::sleep (100);

    if (link.isRunning())
        link.sendCommandReadShort (EngineCommand::quit);

    if (link.isRunning())
        link.kill();

    link.closePipes();
    stateThread->stopThread (2000);
}

//==============================================================================
juce::String TandemCoreAudioProcessor::getRegistryValue (const juce::String& key, const juce::String& name,
                                                         const juce::String& defaultValue)
{
    return MRegistry::getString (registryRoot + key, name, defaultValue);
}

void TandemCoreAudioProcessor::setRegistryValue (const juce::String& key, const juce::String& name, const juce::String& value)
{
    MRegistry::setString (registryRoot + key, name, value);
}

void TandemCoreAudioProcessor::removeRegistryValue (const juce::String& key, const juce::String& name)
{
    MRegistry::setString (registryRoot + key, name, {});
    MRegistry::deleteValue (registryRoot + key, name);
}

juce::String TandemCoreAudioProcessor::getStatusText() const
{
    const juce::ScopedLock sl (statusLock);
    return statusText;
}

void TandemCoreAudioProcessor::startEngineThread()
{
    if (getStatusText().isEmpty() && ! startThread->isThreadRunning())
        startThread->startThread (juce::Thread::Priority::low);
}

//==============================================================================
void TandemCoreAudioProcessor::timerCallback()
{
    stopTimer();

    if (link.isRunning())
        link.sendCommand (EngineCommand::ping);

    if (infoReady.exchange (false))
        publishParameterInfo();

    if (! link.linkFailed.load())
    {
        if (! engineStarting && link.isRunning())
        {
            const int program = pendingProgram.exchange (-1);
            if (program >= 0)
            {
                link.sendCommandWithShort (EngineCommand::setCurrentProgram, (int16_t) program);
                silence.wake();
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

            // Asked for by the first block after a start; started here, since making a thread on the
            // audio thread would allocate.
            if (! startThread->isThreadRunning() && ! stateThread->isThreadRunning() && statePollWanted.exchange (false))
                stateThread->startThread();

            startTimer (linkedTickMs);
            return;
        }

        engineStarting = false;
        startEngineThread();
        return;
    }

    link.linkFailed.store (false);
    engineStarting = false;
    startEngineThread();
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

void TandemCoreAudioProcessor::repaintEditor()
{
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor (getActiveEditor());
    juce::MessageManager::callAsync ([editor] { if (editor != nullptr) editor->repaint(); });
}

//==============================================================================
void TandemCoreAudioProcessor::runEngineStart (juce::Thread& thread)
{
    stateThread->signalThreadShouldExit();
    repaintEditor();

    while (link.isRunning())
    {
        link.kill();
        juce::Thread::sleep (100);
    }

    std::unique_lock<std::mutex> audioPipe (audioPipeLock);
    blockInFlight.store (true);
    engineReady.store (false);
    link.linkFailed.store (false);
    suspendProcessing (true);
    juce::Thread::sleep (100);

    stateThread->stopThread (2000);
    link.closePipes();

    const auto identifier = juce::String (juce::Time::getHighResolutionTicks());
    const juce::StringArray arguments { engineExecutable.getFullPathName(), "{" + identifier + "}" };

    const auto handOffFile = HandOffFile::locate (engineExecutable.getParentDirectory(), identifier);
    HandOffFile handOff;
    handOff.sampleRate = sampleRate.load();
    handOff.hostInfo = HandOffFile::makeHostInfo (juce::Time::getCurrentTime(),
                                                  wrapperType == wrapperType_Standalone,
                                                  wrapperType == wrapperType_VST3);
    handOff.windowFlags = (settings != nullptr && settings->getBoolValue ("OnTop", true)) ? HandOffFile::onTopFlag : 0;
    handOff.windowX = windowX.load();
    handOff.windowY = windowY.load();
    handOff.isStandalone = wrapperType == wrapperType_Standalone;

    auto failedStart = [&]
    {
        if (link.isRunning())
            link.kill();
        handOffFile.deleteFile();
        link.linkFailed.store (true);
        startTimer (retryTickMs);
    };

    if (! handOff.writeTo (handOffFile) || ! link.createPipes (identifier))
        return failedStart();

    if (link.process.start (arguments) && link.isRunning())
    {
        for (int polls = 0; handOffFile.exists(); ++polls)
        {
            if (thread.threadShouldExit())
                return failedStart();

            if (polls >= maxHandOffPolls || ! link.isRunning())
                return failedStart();

            juce::Thread::sleep (handOffPollMs);
        }

        // The handshake byte, read in short waits so a closing processor is not kept waiting.
        uint8_t version = 0;
        auto result = EngineChannel::Result::timedOut;
        for (int waited = 0; waited < handshakeTimeOutMs && result == EngineChannel::Result::timedOut; waited += 100)
        {
            if (thread.threadShouldExit() || ! link.isRunning())
                return failedStart();
            result = link.control.read (&version, 1, 100);
        }

        if (result != EngineChannel::Result::ok || ! link.isRunning())
            return failedStart();

        position.bpm = 120.0;
        position.ppqPosition = 0;
        position.isPlaying = 0;

        if (version == EngineProtocol::version)
        {
            setupPending.store (true);
            engineReady.store (link.isRunning());
            infoRefreshRequested.store (true);
            if (! infoThread->isThreadRunning())
                infoThread->startThread();
        }
        else if (version >= EngineProtocol::lowestMismatchByte)
        {
            link.kill();
            if (++versionMismatches < maxVersionMismatches)
                return failedStart();

            {
                const juce::ScopedLock sl (statusLock);
                statusText = "The following file is not the correct version.\n"
                             "Please, update the Mirvo Engine Data files correctly.\n\n"
                           + engineExecutable.getFullPathName()
                           + "\n\nFile Version: " + juce::String ((int) version)
                           + "\nRequired Version: " + juce::String ((int) EngineProtocol::version)
                           + "\n\nTry reinstalling while selecting the Replace Files option from the installer\n"
                             "or manually delete the file above before installing.";
            }

            juce::Component::SafePointer<juce::AudioProcessorEditor> editor (getActiveEditor());
            juce::MessageManager::callAsync ([editor]
            {
                if (editor != nullptr)
                {
                    editor->setSize (800, 600);
                    editor->repaint();
                }
            });
            return;
        }
        else
        {
            return failedStart();
        }
    }

    audioPipe.unlock();
    silence.wake();
    blockInFlight.store (false);
    suspendProcessing (false);
    startTimer (linkedTickMs);
    repaintEditor();
}

//==============================================================================
void TandemCoreAudioProcessor::runParameterInfoRefresh (juce::Thread& thread)
{
    juce::StringArray names, labels;
    names.ensureStorageAllocated (MirvoExtParameter::numParameters);
    labels.ensureStorageAllocated (MirvoExtParameter::numParameters);

    while (! thread.threadShouldExit())
    {
        if (! infoRefreshRequested.exchange (false))
        {
            thread.wait (50);
            continue;
        }

        names.clearQuick();
        labels.clearQuick();
        auto& params = getParameters();

        for (int i = 0; i < MirvoExtParameter::numParameters; ++i)
        {
            if (thread.threadShouldExit() || ! engineRunningAndReady() || link.linkFailed.load())
                break;

            names.add (link.requestString (EngineCommand::getParameterName, (int16_t) i));
            labels.add (link.requestString (EngineCommand::getParameterLabel, (int16_t) i));
            const float value = link.requestParameterValue ((int16_t) i);

            if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]))
                p->setCachedValue (value);
        }

        if (names.size() == MirvoExtParameter::numParameters)
        {
            const juce::ScopedLock sl (infoLock);
            freshNames.swapWith (names);
            freshLabels.swapWith (labels);
            infoReady.store (true);
        }
    }
}

void TandemCoreAudioProcessor::publishParameterInfo()
{
    {
        const juce::ScopedLock sl (infoLock);
        auto& params = getParameters();

        for (int i = 0; i < freshNames.size() && i < params.size(); ++i)
            if (auto* p = dynamic_cast<MirvoExtParameter*> (params[i]))
                p->setNameAndLabel (freshNames[i], freshLabels[i]);
    }

    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true).withProgramChanged (true));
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

int TandemCoreAudioProcessor::getCurrentProgram()
{
    if (engineRunningAndReady())
        lastProgram.store (link.sendCommandReadShort (EngineCommand::getCurrentProgram));
    return lastProgram.load();
}

void TandemCoreAudioProcessor::setCurrentProgram (int index)
{
    if (! engineRunningAndReady())
    {
        pendingProgram.store (index);
        return;
    }

    link.sendCommandWithShort (EngineCommand::setCurrentProgram, (int16_t) index);
}

const juce::String TandemCoreAudioProcessor::getProgramName (int index)
{
    if (index >= 0 && index < getNumPrograms() && engineRunningAndReady())
        return link.requestString (EngineCommand::getProgramName, (int16_t) index);
    return {};
}

juce::AudioProcessorEditor* TandemCoreAudioProcessor::createEditor()
{
    return new TandemCoreAudioProcessorEditor (*this);
}

void TandemCoreAudioProcessor::editorOpened (bool isOpen) noexcept
{
    editorOpen.store (isOpen);
}

