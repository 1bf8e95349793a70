#pragma once

#include <algorithm>

// The signal processing of one reverb plug-in, without the plug-in interface: parameters (normalised 0..1),
// sample rate, reset and stereo processing. Values from the host are checked here once for all reverbs.
class ReverbProcessor
{
public:
    static constexpr int maxParameters = 16;

    virtual ~ReverbProcessor() = default;

    int getNumParameters() const noexcept { return numParameters; }
    // The full name; empty past the last index.
    const char* getParameterName (int index) const noexcept;
    // The stored value; 0 past the last index.
    float getParameter (int index) const noexcept;
    // Indices past the last and values that are not numbers are ignored; values are limited to 0..1.
    void setParameter (int index, float value);

    // A display text of the plug-in's own (at most maxChars characters), or false for the plain value.
    virtual bool getParameterText (int index, char* text, int maxChars) const { return false; }

    // Nothing happens when the rate is unchanged, not finite or not positive.
    void setSampleRate (float rate);
    float getSampleRate() const noexcept { return sampleRate; }

    virtual void reset() = 0;

    // Tempo in beats per minute from the host; only the echo follows it.
    virtual void setTempo (float bpm) {}

    // Inputs and outputs may be the same buffers. Allocates nothing.
    virtual void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                          int numSamples) = 0;

protected:
    ReverbProcessor (int count, const char* const* names);

    // Applies the stored value of one parameter.
    virtual void applyParameter (int index) = 0;
    // Called after the rate changed (sampleRate holds the new one).
    virtual void sampleRateChanged() = 0;

    void applyAllParameters();

    // Calls fn (start, count) for consecutive pieces of at most pieceSize samples.
    template <typename Fn>
    static void inPieces (int numSamples, int pieceSize, Fn&& fn)
    {
        for (int start = 0; start < numSamples; start += pieceSize)
            fn (start, std::min (pieceSize, numSamples - start));
    }

    float values[maxParameters] {};
    float sampleRate = 44100.0f;

private:
    int numParameters;
    const char* const* parameterNames;
};
