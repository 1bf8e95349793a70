#pragma once

/** The millisecond counter a processor measures wall-clock periods with; tests hand in their own. */
class MillisecondClock
{
public:
    virtual ~MillisecondClock() = default;

    /** Milliseconds since an arbitrary start; never goes backwards. */
    virtual double now() const;

    /** The framework's millisecond counter, shared by every processor that is given no other clock. */
    static const MillisecondClock& system();
};
