// A bank or program file as the bridge's "Load FXB" and "Load FXP" give it to the hosted plug-in: the first two
// bytes choose the plug-in's program and parameter counts, the rest is the file.
#include "bridge/app/BridgeFxFiles.h"
#include "bridge/app/FxImage.h"
#include "tests/support/SilentAudioProcessor.h"

namespace
{
    /** A VST2 plug-in as the framework's hosting presents one: a program index out of range is clamped, and a
        value outside 0..1 or a name for another program than the current one is a fault of the caller. */
    struct FakeVstPlugin final : SilentProcessorOn<juce::AudioPluginInstance>
    {
        FakeVstPlugin (int programs, int parameters) : numPrograms (programs)
        {
            for (int i = 0; i < parameters; ++i)
                addHostedParameter (std::make_unique<Parameter>());
        }

        struct Parameter final : juce::AudioPluginInstance::HostedParameter
        {
            juce::String getParameterID() const override   { return "p"; }
            float getValue() const override   { return value; }
            void setValue (float v) override
            {
                if (! (v >= 0.0f && v <= 1.0f))
                    __builtin_trap();
                value = v;
            }
            float getDefaultValue() const override   { return 0; }
            juce::String getName (int) const override   { return "p"; }
            juce::String getLabel() const override   { return {}; }
            float getValueForText (const juce::String&) const override   { return 0; }
            float value = 0;
        };

        void fillInPluginDescription (juce::PluginDescription& d) const override
        {
            d.pluginFormatName = juce::VSTPluginFormat::getFormatName();
        }
        int getNumPrograms() override   { return numPrograms; }
        int getCurrentProgram() override   { return current; }
        void setCurrentProgram (int index) override
        {
            if (numPrograms > 0)
                current = juce::jlimit (0, numPrograms - 1, index);
        }
        void changeProgramName (int index, const juce::String&) override
        {
            if (index != current)
                __builtin_trap();
        }

        const int numPrograms;
        int current = 0;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    FxImage image;
    if (! FxImage::parse (data + 2, size - 2, image))
        return 0;

    FakeVstPlugin plugin (data[0] % 17, data[1] % 17);
    const int before = plugin.getCurrentProgram();
    (void) BridgeFxFiles::apply (plugin, image);
    // A bank ends on the program the plug-in was on.
    if (image.kind == FxImage::Kind::bank && plugin.getCurrentProgram() != before)
        __builtin_trap();
    return 0;
}
