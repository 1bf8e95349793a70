/*
 * Sends a change straight to its parameter or, during a suspension, into arrays sized once for all
 * parameters. After a suspension release() must run before the next pass(), or an older kept value
 * would overwrite a newer one.
 */
#include "MHeldParameterChanges.h"

MHeldParameterChanges::MHeldParameterChanges (int numParameters)
    : values ((size_t) numParameters), held ((size_t) numParameters), order ((size_t) numParameters)
{
}

void MHeldParameterChanges::pass (const juce::AudioProcessor& processor, MParameterList& parameters, int index,
                                  float value) noexcept
{
    if (! juce::isPositiveAndBelow (index, juce::jmin ((int) values.size(), parameters.size())))
        return;

    if (! processor.isSuspended())
    {
        parameters.get (index)->setValue (value);
        return;
    }

    // An index enters order only once, so count cannot outgrow it: 5 = 0.2, 9 = 0.7, 5 = 0.4
    // leaves order 5, 9 with 0.4 and 0.7.
    if (! held[(size_t) index])
    {
        held[(size_t) index] = true;
        order[(size_t) count++] = index;
    }
    values[(size_t) index] = value;
}

void MHeldParameterChanges::release (const juce::AudioProcessor& processor, MParameterList& parameters) noexcept
{
    if (count == 0 || processor.isSuspended())
        return;

    for (int i = 0; i < count; ++i)
    {
        const auto index = order[(size_t) i];
        held[(size_t) index] = false;
        if (auto* parameter = parameters.get (index))
            parameter->setValue (values[(size_t) index]);
    }
    count = 0;
}
