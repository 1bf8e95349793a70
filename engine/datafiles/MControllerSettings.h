#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** The five controllers of the main settings that step the data and the program, the data step and the
    controller the editor is learning.

    The audio thread reads and changes them inside a block while the editor starts a learn and the settings
    load sets the numbers, so every field is atomic (no lock: only the values matter, relaxed order). A learn
    target is taken with one exchange, so a learn applies to one controller only, whoever sets the next. */
class MControllerSettings
{
public:
    /** In the order of the learn targets (the editor's menu, the learn requests) and of their keys. */
    enum Controller
    {
        dataUp,
        dataDown,
        dataShift,
        presetNext,
        presetPrevious,
        numControllers
    };

    static constexpr int noLearnTarget = -1;

    MControllerSettings() noexcept;

    /** Each controller from its key in the main settings, its default where the key is absent. */
    void load (const juce::PropertySet& settings);

    /** "Data Up" and the rest, in controller order. */
    static const char* keyOf (Controller controller) noexcept;

    int get (Controller controller) const noexcept { return numbers[controller].load (std::memory_order_relaxed); }
    void set (Controller controller, int number) noexcept { numbers[controller].store (number, std::memory_order_relaxed); }

    /** The step of the data controllers: 0.1, 0.01 or 0.001. */
    float getDataStep() const noexcept { return dataStep.load (std::memory_order_relaxed); }
    /** 0.1 to 0.01 to 0.001 and round again. */
    void cycleDataStep() noexcept;

    /** A controller number to learn (0 to 4), any other value asks for none. */
    void setLearnTarget (int target) noexcept { learnTarget.store (target, std::memory_order_relaxed); }
    int getLearnTarget() const noexcept { return learnTarget.load (std::memory_order_relaxed); }
    /** The target set last, left as noLearnTarget: the one caller that gets it applies the learn. */
    int takeLearnTarget() noexcept { return learnTarget.exchange (noLearnTarget, std::memory_order_relaxed); }

private:
    std::atomic<int> numbers[numControllers];
    std::atomic<float> dataStep { 0.1f };
    std::atomic<int> learnTarget { noLearnTarget };

    // The audio thread waits on nothing: no field may fall back to a lock (i386 included).
    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<float>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (MControllerSettings)
};
