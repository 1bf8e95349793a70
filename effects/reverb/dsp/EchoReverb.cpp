/*
 * Feeds a filtered echo loop into one or two plate cores, then applies the high-pass and the pan
 * gains. Parameter changes are turned into derived values (loop gain, read position, core
 * settings) when they arrive, so the sample loop only reads finished numbers. Tempo, note value
 * and line length meet in applyEchoTime. A new sample rate must resize the lines and reset the
 * filters before the settings are applied again, because both the delay and the high-pass
 * coefficient are computed from the rate.
 */
#include "EchoReverb.h"

#include <initializer_list>

#include "EchoNoteValue.h"
#include "PlateSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    const char* const names[EchoReverb::numParameters] = {
        "PreDelay", "Decay", "LowPass", "HighPass", "StereoIn", "Deviate",
        "Echo Vol", "Echo Time", "Feedbk", "Filter", "FiltTyp", "PanOut",
    };
    const float defaults[EchoReverb::numParameters] = { 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f,
                                                        0.5f, 0.2f, 0.31f, 1.0f, 0.0f, 0.5f };

    // Three seconds of samples, 132300 at 44100. A rate that gives less than one sample, or NaN,
    // falls back to 100.
    int echoLengthFor (float rate)
    {
        const double samples = rate * 3.0;
        return samples >= 1.0 ? (int) samples : 100;
    }
}

EchoReverb::EchoReverb()
    : ReverbProcessor (numParameters, names), scratch (new float[maxPiece]())
{
    // The same length as the initial echoLength, so delays computed from that field fit the lines.
    echoLineLeft.resize (132300);
    echoLineRight.resize (132300);
    echoLineLeft.setDelay (132299.0);
    echoLineRight.setDelay (132299.0);

    // Gives the cores their sample and control rates before the settings below are sent.
    reset();
    for (auto* core : { &core1, &core2 })
    {
        core->setParameter (0.0f, PlateReverb::damping);
        core->setParameter (1.0f, PlateReverb::density);
        core->setParameter (1.0f, PlateReverb::mix);
        core->setParameter (1.0f, PlateReverb::earlyMix);
    }
    // echoFraction is still -1 here, so the Echo Time default replaces the long delay set above.
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, defaults[i]);
    // No case in applyParameter touches the core gain, so it is set once here.
    core1.setParameter (0.45f, PlateReverb::gain);
    core2.setParameter (0.45f, PlateReverb::gain);
}

// Sends predelay and decay to both cores, the second one raised by the squared Deviate and capped
// at 1. Deviate 0.5 squares to 0.25 and adds 0.025 to the predelay and 0.05 to the decay; at 0
// both cores get the same values.
void EchoReverb::setUpCores()
{
    const float p = values[preDelay];
    const float d = values[decay];
    const float v = deviateSquared;

    core1.setParameter (p, PlateReverb::predelay);
    PlateSettings::setDecay (core1, d);

    core2.setParameter (std::min (1.0f, v * 0.1f + p), PlateReverb::predelay);
    PlateSettings::setDecay (core2, std::min (1.0f, v * 0.2f + d));
}

void EchoReverb::applyEchoTime()
{
    // Stored before the early return below, so getParameterText shows the current note in either
    // case.
    const auto note = EchoNoteValue::fromSetting (values[echoTime]);
    noteNumerator = note.numerator;
    noteDenominator = note.denominator;

    // The note length in seconds as a fraction of the 3-second line.
    const float fraction = (float) note.numerator * (240.0f / tempo / (float) note.denominator) * 0.33333334f;
    // Compares the unclamped fraction. The -1 used as a marker never matches, since tempo and note
    // values are positive.
    if (fraction == echoFraction)
        return;
    echoFraction = fraction;
    const float limited = std::clamp (fraction, 0.000001f, 1.0f);
    // At 120 bpm a 1/4 note lasts 0.5 s, a sixth of the line, so a length of 132300 gives about
    // 22050 samples. A note longer than three seconds is clamped to the whole line.
    const double delay = (double) echoLength * limited;
    echoLineLeft.setDelay (delay);
    echoLineRight.setDelay (delay);
}

// Depends on the feedback, the filter type and the filter coefficient, so it has to run again
// after a change to any of them.
void EchoReverb::updateEchoLoopGain()
{
    // A high-pass echo filter lifts the top end by up to 2 / (2 - k); with a high feedback the loop would
    // then grow without end. Such settings are limited to a loop gain just below one, which leaves every
    // setting that decays unchanged.
    const bool highPassFilter = echoFilterLeft.getType() == OnePoleFilter::highPass;
    float gain = echoFeedback * (highPassFilter ? 0.8f : 1.0f);
    // With full feedback, 0.96 * 0.8 = 0.768; at a coefficient of 0.5 the limit is 0.99 * 1.5 *
    // 0.5 = 0.7425 and wins.
    if (highPassFilter)
        gain = std::min (gain, 0.99f * (2.0f - echoFilterLeft.getCoefficient()) * 0.5f);
    echoLoopGain = gain;
}

void EchoReverb::applyParameter (int index)
{
    const float x = values[index];
    switch (index)
    {
        case preDelay:
        case decay:
            setUpCores();
            break;
        case deviate:
            // Must be updated first, as setUpCores reads the square and not the stored setting.
            deviateSquared = x * x;
            setUpCores();
            break;
        case lowPass:
            PlateSettings::setLowPass (core1, x);
            PlateSettings::setLowPass (core2, x);
            break;
        case highPass:
            outputHighPass.set (x);
            break;
        case stereoIn:
            secondCoreOn = x > 0.001f;
            break;
        case echoVolume:
            // Squared, so the middle setting of 0.5 gives a level of 0.25.
            echoLevel = x * x;
            break;
        case echoTime:
            applyEchoTime();
            break;
        case feedback:
            echoFeedback = x * 0.96f;
            updateEchoLoopGain();
            break;
        case filter:
            echoFilterLeft.set (x);
            echoFilterRight.set (x);
            updateEchoLoopGain();
            break;
        case filterType:
            for (auto* f : { &echoFilterLeft, &echoFilterRight })
            {
                // Any non-zero value selects the high-pass, the same test getParameterText uses
                // for its label.
                f->setType (x != 0.0f ? OnePoleFilter::highPass : OnePoleFilter::lowPass);
                f->clear();
                f->recomputeBase();
            }
            updateEchoLoopGain();
            break;
        case panOut:
            // Both gains are 1 in the middle and only the far side is turned down: 0.25 gives left
            // 1 and right 0.5.
            leftGain = std::min (1.0f, 2.0f * (1.0f - x));
            rightGain = std::min (1.0f, 2.0f * x);
            break;
        default:
            break;
    }
}

// Writes text for the note value and the filter type only; for other settings it returns false and
// leaves the buffer alone. maxChars does not count the terminator, so the buffer needs one more
// byte.
bool EchoReverb::getParameterText (int index, char* text, int maxChars) const
{
    if (index == echoTime)
        std::snprintf (text, (size_t) maxChars + 1, "%d/%d", noteNumerator, noteDenominator);
    else if (index == filterType)
        std::snprintf (text, (size_t) maxChars + 1, "%s", values[filterType] != 0.0f ? "High" : "Low");
    else
        return false;
    return true;
}

void EchoReverb::reset()
{
    const int control = (int) (sampleRate * 0.001);
    for (auto* core : { &core1, &core2 })
    {
        core->setSampleRate (sampleRate);
        core->setControlRate (control);
        core->reset();
    }
    // Sends predelay and decay again once both cores have been reset.
    setUpCores();

    outputHighPass.reset (sampleRate);
    // Clearing zeroes the samples but does not move the indices, so the echo time survives a
    // reset.
    echoLineLeft.clear();
    echoLineRight.clear();
    echoLeft = echoRight = 0.0f;
    echoFilterLeft.clear();
    echoFilterRight.clear();
}

void EchoReverb::sampleRateChanged()
{
    // Comes first because the resize below and applyEchoTime both work from this length.
    echoLength = echoLengthFor (sampleRate);
    echoLineLeft.resize (echoLength);
    echoLineRight.resize (echoLength);
    // The resized lines start at a delay of 1: forget the echo time so that it is applied to them again.
    echoFraction = -1.0f;
    // Has to precede the settings: the high-pass computes its coefficient from the rate that reset
    // hands it.
    reset();
    applyAllParameters();
}

void EchoReverb::setTempo (float bpm)
{
    // NaN would pass the two comparisons, hence the finite check; zero would divide by zero in
    // applyEchoTime.
    if (! std::isfinite (bpm) || bpm <= 0.0f || bpm == tempo)
        return;
    tempo = bpm;
    applyEchoTime();
}

void EchoReverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    // scratch holds maxPiece floats, so a longer block has to be split. Filter and echo state
    // carry over between pieces.
    inPieces (numSamples, maxPiece, [&] (int start, int count) {
        processPiece (inLeft + start, inRight + start, outLeft + start, outRight + start, count);
    });
}

void EchoReverb::processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)
{
    // The echoed signal goes to the outputs, which the cores then process in place.
    if (echoLevel <= 0.001f)
    {
        if (outLeft != inLeft)
            std::memmove (outLeft, inLeft, sizeof (float) * (size_t) n);
        if (outRight != inRight)
            std::memmove (outRight, inRight, sizeof (float) * (size_t) n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            // Both inputs are read before either output is written, so the block can be processed
            // in place.
            const float xL = inLeft[i];
            const float xR = inRight[i];
            // On the right-hand side echoLeft is still the previous sample's output, which closes
            // the feedback loop.
            echoLeft = OnePoleFilter::flushDenormal (echoLineLeft.process (echoFilterLeft.process (echoLeft * echoLoopGain + xL)));
            // Reads the echoLeft updated just above, so the order of these two lines affects the
            // sound.
            echoRight = OnePoleFilter::flushDenormal (echoLineRight.process (echoFilterRight.process (echoLoopGain * echoLeft + xR)));
            outLeft[i] = echoLevel * echoLeft + xL;
            outRight[i] = echoLevel * echoRight + xR;
        }
    }

    if (secondCoreOn)
    {
        // Receives the channel not wanted from each core: the left output is kept from core1, the
        // right from core2.
        float* discard = scratch.get();
        core1.process (outLeft, outRight, outLeft, discard, n);
        core2.process (outLeft, outRight, discard, outRight, n);
    }
    else
    {
        core1.process (outLeft, outRight, outLeft, outRight, n);
    }

    outputHighPass.process (outLeft, outRight, n);
    for (int i = 0; i < n; ++i)
    {
        outLeft[i] = leftGain * outLeft[i];
        outRight[i] = rightGain * outRight[i];
    }
}
