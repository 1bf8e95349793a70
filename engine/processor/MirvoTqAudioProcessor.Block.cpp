// The processor's block: the gate, the zones' preparation, the block's MIDI rendered through the synthesizer
// core, the remote rule and the settings controllers for what the core hands back, then effects, limiters, the
// zone sum and the output fade.
#include "MirvoTqAudioProcessor.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/dsp/OutputFade.h"

bool MirvoTqAudioProcessor::rendersSound (const juce::AudioBuffer<float>& buffer) const noexcept
{
    if (isInert() || dataFiles->folder.cpuLevel == 0)
        return false;
    if (buffer.getNumSamples() < 1 || buffer.getNumChannels() != 2)
        return false;
    for (int z = 0; z < numZones; ++z)
        if (synth.isZoneActive (z))
            return true;
    return false;
}

void MirvoTqAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    flags.inBlock.exchange (1);
    flags.audioStarted.exchange (1);
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    if (! rendersSound (buffer))
    {
        flags.outputSilent.store (true);
        flags.inBlock.exchange (0);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    settleProgramTarget();
    synth.width = DspCpu::widthForLevel (dataFiles->folder.cpuLevel);
    synth.sampleRate = sampleRate;
    prepareZones (numSamples);

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                synth.hostTempo = *bpm;

    collectBlockEvents (midiMessages);
    float* left[numZones];
    float* right[numZones];
    for (int z = 0; z < numZones; ++z)
    {
        left[z] = zoneBuffers[z].getWritePointer (0);
        right[z] = zoneBuffers[z].getWritePointer (1);
    }
    synth.renderBlock (blockEvents.data(), (int) blockEvents.size(), left, right, numSamples, this);

    finishBlock (buffer, numSamples);
    flags.outputSilent.store (buffer.getMagnitude (0, numSamples) == 0.0f);
    flags.inBlock.exchange (0);
}

void MirvoTqAudioProcessor::prepareZones (int numSamples) noexcept
{
    auto* program = model.getCurrentProgramRecord();
    for (int z = 0; z < numZones; ++z)
    {
        // Never shrinks the storage: after the first blocks of each size no block allocates.
        zoneBuffers[z].setSize (2, numSamples, false, false, true);
        zoneBuffers[z].clear();
        if (synth.isZoneActive (z))
            synth.prepareZone (z, program->zoneValues[z], program->layers[z].getRawDataPointer(),
                               program->layers[z].size());
    }
}

void MirvoTqAudioProcessor::collectBlockEvents (const juce::MidiBuffer& midiMessages)
{
    // The list keeps the capacity it was given at construction, enough for the most a block from the link
    // carries; only a caller that sends more makes it grow.
    blockEvents.clear();
    for (const auto message : midiMessages)
    {
        const auto event = MMidiEvent::decode (message.data, message.numBytes);
        if (event.kind != MMidiEvent::none)
            blockEvents.push_back ({ message.samplePosition, event });
    }
}

void MirvoTqAudioProcessor::zoneEvent (int zone, const MMidiEvent& event) noexcept
{
    switch (event.kind)
    {
        case MMidiEvent::controller:
            applyRemote (event.first, (float) event.second / 127.0f);
            if (zone == 0)
            {
                applySettingsController (event.first);
                applyControllerLearn (event.first);
            }
            break;
        case MMidiEvent::aftertouch:
            applyRemote (MirvoTQParameter::remoteAftertouch, (float) event.second / 127.0f);
            break;
        case MMidiEvent::pitchWheel:
            applyRemote (MirvoTQParameter::remotePitchWheel, (float) event.wheelValue() / 16383.0f);
            break;
        case MMidiEvent::noteOn:
        case MMidiEvent::noteOff:
        case MMidiEvent::none:
            break;
    }
}

void MirvoTqAudioProcessor::applyRemote (int code, float value) noexcept
{
    const int learning = bindings.learnParameter.load() < 0 ? -1 : bindings.learnParameter.exchange (-1);
    if (learning < 0)
    {
        bindings.remoteMap.forEachParameter (code, [this, value] (int index) {
            parameters.begin()[index].setValue (value);
        });
        return;
    }

    // The code is stored and the map rebuilt off this thread; the value applies at once.
    if (auto* parameter = getMirvoParameter (learning))
    {
        parameter->setValue (value);
        audioRequests.post ({ MAudioRequests::Kind::learnRemote, learning, code });
    }
}

void MirvoTqAudioProcessor::applySettingsController (int controller) noexcept
{
    using Controller = MControllerSettings::Controller;
    auto& c = dataFiles->controllers;
    const int previous = c.get (Controller::presetPrevious);
    if (controller == previous || controller == c.get (Controller::presetNext))
    {
        // A burst of program controllers counts from the program asked for last, not yet selected.
        const int from = programTarget >= 0 ? programTarget : model.getCurrentProgram();
        const int to = controller == previous ? from - 1 : from + 1;
        if (juce::isPositiveAndBelow (to, numPrograms))
        {
            audioRequests.postProgram (to);
            programTarget = to;
        }
    }
    else if (controller == c.get (Controller::dataShift))
    {
        c.cycleDataStep();
    }
    else if (const int up = c.get (Controller::dataUp);
             controller == up || controller == c.get (Controller::dataDown))
    {
        if (auto* touched = editorState.lastTouchedParameter.load())
        {
            const float step = controller == up ? c.getDataStep() : -c.getDataStep();
            touched->setValue (juce::jlimit (0.0f, 1.0f, touched->getValue() + step));
        }
    }
}

void MirvoTqAudioProcessor::settleProgramTarget() noexcept
{
    // The target stands while any program change is on its way: posted here, being handed over by the
    // service thread, or waiting in the job queue behind the one that just ran. Only once none is left is
    // the current program where they all led. The requests are asked first: one they hand over is in the
    // job queue before they count as idle.
    if (programTarget >= 0 && audioRequests.isIdle() && processingJobs.isIdle())
        programTarget = -1;
}

void MirvoTqAudioProcessor::applyControllerLearn (int controller) noexcept
{
    // Taken, not read: a learn the editor starts meanwhile waits for the next controller.
    auto& c = dataFiles->controllers;
    const int target = c.takeLearnTarget();
    if (juce::isPositiveAndBelow (target, (int) MControllerSettings::numControllers))
    {
        c.set (MControllerSettings::Controller (target), controller);
        audioRequests.post ({ MAudioRequests::Kind::learnController, target, controller });
    }
}

void MirvoTqAudioProcessor::finishBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* program = model.getCurrentProgramRecord();
    for (int z = 0; z < numZones; ++z)
    {
        if (! synth.isZoneActive (z))
            continue;

        auto& zoneBuffer = zoneBuffers[z];
        for (auto* slot : program->effects[z])
            slot->process (zoneBuffer);

        if (program->zoneValues[z][SynthCore::masterLimiterValue] == 1.0f && zoneLimiters.limiters[z] != nullptr)
            zoneLimiters.limiters[z]->processBlock (zoneBuffer, limiterMidi);

        for (int c = 0; c < 2; ++c)
            buffer.addFrom (c, 0, zoneBuffer, c, 0, numSamples);
    }
    OutputFade::apply (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, fadeLevel, fadeRate);
}
