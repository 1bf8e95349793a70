#pragma once

/** The runs of lanes a zone sample renders, in lane order: whole kernel groups, neighbouring groups joined.
    What lies between them is silent until a note starts it afresh, so its sound is not worked out. */
struct LaneSpans
{
    struct Span
    {
        int first;
        int count;
    };

    static constexpr int maxSpans = 8;   // 32 lanes in groups of 4, every other group rendered

    Span spans[maxSpans];   // the first `size` hold spans
    int size = 0;

    /** Appends lanes [first, first + count), after every span added so far. */
    void add (int first, int count) noexcept
    {
        if (size > 0 && spans[size - 1].first + spans[size - 1].count == first)
            spans[size - 1].count += count;
        else if (size < maxSpans)
            spans[size++] = { first, count };
    }

    const Span* begin() const noexcept   { return spans; }
    const Span* end() const noexcept     { return spans + size; }

    /** One span of lanes [0, count), or none for a count of 0. */
    static LaneSpans all (int count) noexcept
    {
        LaneSpans s;
        if (count > 0)
            s.add (0, count);
        return s;
    }
};
