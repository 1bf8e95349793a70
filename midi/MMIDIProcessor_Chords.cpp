/*
 * Plays stored chords from single keys, strumming their notes over time, and learns new chords
 * from incoming notes. Keys from the low key upward select chords in list order. In process, the
 * events start and end strums, a completed learning pass adds a chord, and strumNotes then plays
 * what is due. Strum times are counted in samples on clock, which advances by the block length,
 * while learning runs on the millisecond clock. A chord parameter equal to the number of chords
 * means learning, so the list and that parameter have to be changed together.
 */
#include "MMIDIProcessor_Chords.h"

#include "StateBytes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int numValues = 10;
constexpr size_t valuesBytes = 8 * numValues;

/** The first sample index, not before from, at which something due at earliestDue on clock could play;
    numSamples when it is not due in this block. */
int firstDueIndex (double earliestDue, double clock, int from, int numSamples) noexcept
{
    // The floor may land one sample early: an offset of 100.4 gives 100, where strumNotes finds
    // nothing due and goes on to 101.
    const double offset = std::floor (earliestDue - clock);
    // Negated so that NaN, like the infinity of an empty strum list, ends the block here and never
    // reaches the cast.
    if (! (offset < (double) numSamples))
        return numSamples;
    return offset > (double) from ? (int) offset : from;
}
}

MMIDIProcessor_Chords::MMIDIProcessor_Chords (const MillisecondClock& clock_) : millisecondClock (clock_)
{
    // The order of these calls gives the parameters their numbers, which both the index constants
    // and the saved state depend on. In the two key limits, -1 shows as Learn and is replaced by
    // the next key pressed.
    addParameter ("L.KeyZone", 36, -1, 127, 1, 0, true, 0, "Learn", "", "", "", true);
    addParameter ("H.KeyZone", 48, -1, 127, 1, 0, true, 0, "Learn", "", "", "", true);
    addParameter ("Chord", 0, 0, 127, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("", 0, 0, 127, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("Octave Offset", 0, -12, 12, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("Strum", 0, 0, 1000, 1, 200, true, 0, "", "", "", "ms", false);
    addParameter ("Rate", 1, 0.1, 1, 0.01, 0.5, false, 2, "", "", "", "", false);
    addParameter ("Type", 0, 0, 2, 1, 0, true, 2, "", "", "", "", false);
    addParameter ("Loop", 0, 0, 1, 1, 0, true, 0, "Off", "On", "", "", false);
    addParameter ("Delete", 0, 0, 1, 1, 0, true, 0, "Ok", "Done", "", "", false);
    parameters.getUnchecked (type)->choices = { "Forward", "Reverse", "PingPong" };
    strums.reserve (64);
}

bool MMIDIProcessor_Chords::isLearning() const noexcept
{
    // With three chords, 0 to 2 select one and 3 means learning. With an empty list, 0 already
    // means learning.
    return (int64_t) paramInt (chord) == (int64_t) chords.size();
}

const MMIDIProcessor_Chords::Chord* MMIDIProcessor_Chords::chordForKey (int n) const noexcept
{
    // With low key 36 and three chords, keys 36 to 38 give chords 0 to 2 and key 39 gives none.
    // The wider type keeps the subtraction from overflowing on an extreme restored low key.
    const int64_t index = (int64_t) n - paramInt (lowKey);
    if (index < 0 || index >= (int64_t) chords.size())
        return nullptr;
    return &chords[(size_t) index];
}

int MMIDIProcessor_Chords::playedNote (int chordNote) const noexcept
{
    // With an offset of 1, note 60 plays as 72, while note 120 would become 132 and plays as 127.
    return clampMidi ((int64_t) chordNote + 12 * (int64_t) paramInt (octaveOffset));
}

std::vector<int> MMIDIProcessor_Chords::playedNotes (const Chord& c) const
{
    std::vector<int> notes;
    notes.reserve (c.size());
    for (int n : c)
        notes.push_back (playedNote (n));
    return notes;
}

void MMIDIProcessor_Chords::reset()
{
    // Only a request: the next process call writes the note-offs and drops the strums.
    soundingNotes.requestRelease();
}

void MMIDIProcessor_Chords::parameterChanged (int index)
{
    switch (index)
    {
        case chord:
            // A value past the end is pulled back to the learning position: with 3 chords, 50
            // becomes 3. The deadline of -1 abandons a running pass, so the next note starts a new
            // one.
            if (paramValue (chord) >= (double) chords.size())
            {
                parameters.getUnchecked (chord)->value = (double) chords.size();
                learnDeadline = -1;
            }
            parametersChanged = true;
            break;
        // noteOff works out its notes from the current octave offset, so after a change it would
        // miss the ones already sounding. They are released beforehand.
        case octaveOffset:
        case type:
        case loop:
            soundingNotes.requestRelease();
            break;
        case deleteButton:
            if (paramValue (deleteButton) > 0)
            {
                // The button springs back by itself. While learning no chord is selected, so
                // nothing is erased.
                parameters.getUnchecked (deleteButton)->value = 0;
                soundingNotes.requestRelease();
                const int selected = paramInt (chord);
                if (selected >= 0 && selected < (int) chords.size())
                    chords.erase (chords.begin() + selected);
                // setOwnValue does not call parameterChanged, so this does not recurse. If the
                // last chord was deleted, 0 now means learning.
                setOwnValue (chord, 0);
            }
            break;
        default:
            break;
    }
}

juce::String MMIDIProcessor_Chords::getParameterText (int index) const
{
    switch (index)
    {
        case chord:
            if (isLearning())
                return "Learning";
            // A chord is shown by the key that plays it: chord 2 with low key 36 is key 38, D1.
            return midiNoteName (truncToInt (paramValue (chord) + paramValue (lowKey)));
        case chordNotes:
        {
            if (isLearning())
                return "Hold a Chord For Two Seconds";
            // A restored state may select a chord that is not there: it has no notes to show.
            const int selected = paramInt (chord);
            if (selected < 0 || selected >= (int) chords.size())
                return {};
            juce::StringArray names;
            for (int n : chords[(size_t) selected])
                names.add (midiNoteName (n));
            return names.joinIntoString ("/");
        }
        case type:
        {
            const int t = paramInt (type);
            return t == forwardType ? "Forward" : t == reverseType ? "Reverse" : "PingPong";
        }
        default:
            return MMIDIProcessor::getParameterText (index);
    }
}

void MMIDIProcessor_Chords::getState (juce::MemoryBlock& dest)
{
    // Ten doubles, a chord count, then a note count and the notes for each chord. Two chords of
    // three notes take 80 + 4 + 2 * 16 = 116 bytes.
    size_t size = valuesBytes + 4;
    for (auto& c : chords)
        size += 4 + 4 * c.size();
    dest.setSize (size);
    auto* bytes = static_cast<uint8_t*> (dest.getData());

    for (int i = 0; i < numValues; ++i)
        StateBytes::writeDouble (bytes + 8 * i, paramValue (i));
    size_t pos = valuesBytes;
    StateBytes::writeInt32 (bytes + pos, (int32_t) chords.size());
    pos += 4;
    for (auto& c : chords)
    {
        StateBytes::writeInt32 (bytes + pos, (int32_t) c.size());
        pos += 4;
        for (int n : c)
        {
            StateBytes::writeInt32 (bytes + pos, n);
            pos += 4;
        }
    }
}

void MMIDIProcessor_Chords::setState (const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    const size_t size = (bytes != nullptr && sizeInBytes > 0) ? (size_t) sizeInBytes : 0;

    // Everything is read and checked before anything changes: the blob travels inside saved projects, and a
    // count it cannot hold (or a negative one) must not make chords out of nothing.
    double values[numValues];
    for (int i = 0; i < numValues; ++i)
        values[i] = StateBytes::readDouble (bytes, size, (size_t) i * 8);

    const int32_t count = StateBytes::readInt32 (bytes, size, valuesBytes);
    size_t pos = valuesBytes + 4;
    // pos can lie past the end of a short blob, where the unsigned subtraction would wrap to a
    // huge number.
    auto remaining = [&] { return pos < size ? size - pos : 0; };
    // A chord takes at least the 4 bytes of its note count, so with 40 bytes left a count above 10
    // is refused before reserve allocates for it.
    if (count < 0 || (size_t) count > remaining() / 4)
        return;

    std::vector<Chord> restored;
    restored.reserve ((size_t) count);
    for (int32_t c = 0; c < count; ++c)
    {
        if (remaining() < 4)
            return;
        const int32_t numNotes = StateBytes::readInt32 (bytes, size, pos);
        pos += 4;
        // Checked once for the whole chord, so the loop below stays inside the blob.
        if (numNotes < 0 || (size_t) numNotes > remaining() / 4)
            return;
        Chord notes ((size_t) numNotes);
        for (auto& n : notes)
        {
            n = StateBytes::readInt32 (bytes, size, pos);
            pos += 4;
        }
        restored.push_back (std::move (notes));
    }

    chords = std::move (restored);
    // Set directly, without parameterChanged, unlike in the base class. A chord number past the
    // list therefore stays as stored, and code that indexes the list checks it first.
    for (int i = 0; i < numValues; ++i)
        parameters.getUnchecked (i)->value = values[i];
}

const MMIDIProcessor_Chords::Chord* MMIDIProcessor_Chords::triggeredChord (const juce::MidiMessageMetadata& event,
                                                                         MidiWriter& out)
{
    const int n = event.getMessage().getNoteNumber();
    // Keys above the zone pass through unchanged. Keys below it, or inside it without a chord,
    // give null and are swallowed.
    if (n > paramInt (highKey))
    {
        out.pass (event);
        return nullptr;
    }
    return chordForKey (n);
}

void MMIDIProcessor_Chords::noteOn (const juce::MidiMessageMetadata& event, MidiWriter& out)
{
    const auto msg = event.getMessage();
    const int n = msg.getNoteNumber();

    // One note sets at most one limit: with both on Learn, the first key becomes the low one and
    // the second the high one.
    if (paramInt (lowKey) == -1)
        setOwnValue (lowKey, n);
    else if (paramInt (highKey) == -1)
        setOwnValue (highKey, n);

    if (isLearning())
    {
        // A deadline of -1 means no pass is running, so this note begins one with an empty list.
        if (learnDeadline == -1)
            learnedNotes.clear();
        // Pushed back by each note, repeated ones included, so the pass ends a fixed time after
        // the last note-on. Note-offs play no part in it.
        learnDeadline = millisecondClock.now() + learnPeriodMs;
        if (std::find (learnedNotes.begin(), learnedNotes.end(), n) == learnedNotes.end())
            learnedNotes.push_back (n);
        return;
    }
    const Chord* c = triggeredChord (event, out);
    if (c == nullptr)
        return;

    // Held keys of a looping strum never end on their own: the oldest strum makes way beyond the bound.
    if (strums.size() >= NoteKeyList::maxEntries)
        strums.erase (strums.begin());
    // The first note is due at the key's own sample. The notes are a copy, so a later change to
    // the chord list does not disturb this pass.
    StrumEvent s { playedNotes (*c), event.samplePosition + clock, paramValue (strum), msg.getVelocity(), n,
                   msg.getChannel(), paramInt (type) == forwardType, true };
    if (paramInt (type) == pingPongType)
    {
        // The direction alternates from one key press to the next, whichever key it is.
        s.forward = nextPingPongForward;
        nextPingPongForward = ! nextPingPongForward;
    }
    strums.push_back (std::move (s));
}

void MMIDIProcessor_Chords::noteOff (const juce::MidiMessageMetadata& event, MidiWriter& out)
{
    if (isLearning())
        return;
    const auto msg = event.getMessage();
    const int n = msg.getNoteNumber();
    const Chord* c = triggeredChord (event, out);
    if (c == nullptr)
        return;

    // Ends the oldest strum of this key, so notes it has not reached yet will not start after the
    // key is up.
    auto it = std::find_if (strums.begin(), strums.end(), [n] (const StrumEvent& s) { return s.key == n; });
    if (it != strums.end())
        strums.erase (it);
    // Covers the whole chord, because the strum does not record which notes it has already played.
    // The list of sounding notes is updated alongside.
    for (int chordNote : *c)
    {
        const int played = playedNote (chordNote);
        out.noteOff (msg.getChannel(), played, event.samplePosition);
        soundingNotes.removeFirst (played, msg.getChannel());
    }
}

void MMIDIProcessor_Chords::completeLearning()
{
    if (learnDeadline == -1 || ! (millisecondClock.now() > learnDeadline))
        return;
    learnDeadline = -1;
    chords.push_back (learnedNotes);
    learnedNotes.clear();
    // Selecting the new last chord also ends learning, as the value is now one below the chord
    // count.
    setOwnValue (chord, (double) chords.size() - 1);
}

void MMIDIProcessor_Chords::playNext (StrumEvent& s, MidiWriter& out, int i)
{
    // Needs at least one note left in the strum; strumNotes checks that before calling.
    const int note = s.forward ? s.notes.front() : s.notes.back();
    // From the second pass on, the note may still sound from the pass before, so it is ended
    // before it is struck again.
    if (! s.firstPass)
        out.noteOff (s.channel, note, i);
    soundingNotes.append (note, s.channel);
    out.noteOn (s.channel, note, s.velocity, i);

    // At 44100 Hz, an interval of 100 ms puts the next note 4410 samples later. With a rate of 0.5
    // the gap after that is 50 ms, or 2205 samples.
    s.dueTime = clock + i + sampleRate / 1000.0 * s.interval;
    s.interval *= paramValue (rate);
    if (s.forward)
        s.notes.erase (s.notes.begin());
    else
        s.notes.pop_back();

    // The last note of a pass refills the list with the strum time back at its full value. If the
    // list stays empty, process removes the strum at the end of the block.
    if (s.notes.empty() && paramValue (loop) > 0)
    {
        s.interval = paramValue (strum);
        s.firstPass = false;
        if (paramInt (type) == pingPongType)
            s.forward = ! s.forward;
        // The zone may have moved since the key was pressed: a key past the chord list has nothing to repeat.
        if (const Chord* c = chordForKey (s.key))
            s.notes = playedNotes (*c);
    }
}

int MMIDIProcessor_Chords::nextDueIndex (int from, int numSamples) const noexcept
{
    // Stays infinite when no strum has notes left, which firstDueIndex turns into numSamples and
    // so ends the loop.
    double earliest = HUGE_VAL;
    for (auto& s : strums)
        if (! s.notes.empty())
            earliest = std::min (earliest, s.dueTime);
    return firstDueIndex (earliest, clock, from, numSamples);
}

// With a strum time of 0, a three-note chord struck at sample 10 sounds at samples 10, 11 and 12.
void MMIDIProcessor_Chords::strumNotes (MidiWriter& out, int numSamples)
{
    // At most one note per strum and sample; samples where no strum can be due are skipped.
    for (int i = nextDueIndex (0, numSamples); i < numSamples; i = nextDueIndex (i + 1, numSamples))
        for (auto& s : strums)
            if (! s.notes.empty() && s.dueTime <= clock + i)
                playNext (s, out, i);
}

void MMIDIProcessor_Chords::process (juce::MidiBuffer& midi, int numSamples, juce::AudioBuffer<float>*)
{
    written.clear();
    // Done before the events are read, so keys pressed in this block start fresh strums that the
    // release does not touch.
    if (soundingNotes.flushPendingRelease (written))
        strums.clear();

    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (msg.isNoteOn())
            noteOn (event, written);
        else if (msg.isNoteOff())
            noteOff (event, written);
        else
            written.pass (event);
    }

    // Runs after the events, so a note in this block extends the deadline before it is tested.
    completeLearning();
    // Strummed notes are written apart and merged after what the events wrote at their own positions: cheaper
    // than inserting them between events already written.
    strummed.clear();
    strumNotes (strummed, numSamples);
    freshOutput().addMerged (written.getBuffer(), strummed.getBuffer());
    // Removed only now, since strumNotes walks the list by reference. Held notes sound on without
    // their strum, as noteOff finds them through the chord.
    strums.erase (std::remove_if (strums.begin(), strums.end(), [] (const StrumEvent& s) { return s.notes.empty(); }),
                  strums.end());
    replaceWithOutput (midi);
    // Advanced last, because event positions and due times in this block are counted from its
    // start.
    clock += numSamples;
}
