#pragma once

#include "MParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

/** Parameter changes from the shell that arrive while the processor is suspended for a structural job: the
    audio thread keeps them here and applies them with the first block after the job, when the parameters
    point at the new records again. The latest value of each parameter is kept, in the order parameters were
    first touched, so nothing is lost however many arrive; storage is fixed, nothing allocates. */
class MHeldParameterChanges
{
public:
    explicit MHeldParameterChanges (int numParameters);

    // Both under the processor's callback lock, which keeps its suspension as it is meanwhile.

    /** One change from the shell to a parameter of the list: set at once (without notifying listeners, as
        the shell's own changes), or kept while the processor is suspended; an index outside the list is
        ignored. */
    void pass (const juce::AudioProcessor& processor, MParameterList& parameters, int index, float value) noexcept;

    /** Once the processor is no longer suspended, sets every kept value and forgets them. */
    void release (const juce::AudioProcessor& processor, MParameterList& parameters) noexcept;

    bool isEmpty() const noexcept   { return count == 0; }

private:
    std::vector<float> values;
    std::vector<bool> held;
    std::vector<int> order;
    int count = 0;
};
