/*
 * Keeps values in order in a fixed array, with count marking how many slots are in use; size and
 * the iterators cover just those.
 */
#pragma once

/** A list of at most Capacity values inside its owner: appends past the capacity are dropped, so lists
    kept on the audio thread never allocate. */
template <typename Value, int Capacity>
struct FixedList
{
    Value items[Capacity] {};
    int count = 0;

    bool add (const Value& v) noexcept
    {
        if (count >= Capacity)
            return false;
        items[count++] = v;
        return true;
    }
    void insert (int index, const Value& v) noexcept
    {
        if (count >= Capacity || index < 0 || index > count)
            return;
        /* Shifting starts at the top so that no value is overwritten before it has moved; an index
           equal to count shifts nothing and appends. */
        for (int i = count; i > index; --i)
            items[i] = items[i - 1];
        items[index] = v;
        ++count;
    }
    void remove (int index) noexcept
    {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i + 1 < count; ++i)
            items[i] = items[i + 1];
        /* The slot past the new end keeps its old value until a later add or insert writes over
           it. */
        --count;
    }
    void clear() noexcept              { count = 0; }
    bool isEmpty() const noexcept      { return count == 0; }
    int size() const noexcept          { return count; }
    /* Unchecked: i must lie from 0 to count - 1 to name a value in the list. */
    Value& operator[] (int i) noexcept             { return items[i]; }
    const Value& operator[] (int i) const noexcept { return items[i]; }
    Value* begin() noexcept                        { return items; }
    Value* end() noexcept                          { return items + count; }
    const Value* begin() const noexcept            { return items; }
    const Value* end() const noexcept              { return items + count; }
};
