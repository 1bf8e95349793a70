/*
 * Serializes program records into a blob, field by field in the order MStateReader parses them.
 * Both forms share a head (tag, version, A frequency) and a tail (remote codes, end tag), and the
 * number right after the head tells them apart. In between, a program nests its zones and a zone
 * its effects and layers, with counts ahead of the effects, layers and steps. Nothing is checked
 * or clamped here, so the records must already be consistent.
 */
#include "MStateWriter.h"

namespace
{
    namespace F = MStateFormat;

    void writeEffect (juce::MemoryOutputStream& out, const MEffectsDetails& slot)
    {
        out.writeString (slot.identifier);
        out.writeString (slot.name);
        out.writeString (slot.type);
        // The size goes ahead of the bytes because the reader takes exactly that many before it
        // expects on, dryMix and program.
        out.writeInt64 ((juce::int64) slot.state.getSize());
        out.write (slot.state.getData(), slot.state.getSize());
        out.writeFloat (slot.on);
        out.writeFloat (slot.dryMix);
        out.writeInt64 (slot.program);
    }

    void writeLayer (juce::MemoryOutputStream& out, const LayerRecord& layer, int index)
    {
        // index is the layer's place within its zone, so it starts at 0 again in the next one. The
        // reader compares the whole tag and rejects the blob on a mismatch.
        out.writeString (F::layerTag (index));
        out.writeBool (layer.kindFlag != 0);
        for (auto field : F::layerFields)
            out.writeFloat (layer.*field);

        // Must not exceed F::maxSteps, as the loop indexes the steps directly. A count of 0 reads
        // back as 1, since the reader gives a layer at least one step.
        out.writeInt64 (layer.stepCount);
        for (int k = 0; k < layer.stepCount; ++k)
        {
            out.writeString (F::stepTag (k));
            for (auto field : F::stepFields)
                out.writeFloat (layer.steps[k].*field);
        }
    }

    void writeProgram (juce::MemoryOutputStream& out, const ProgramRecord& program, int index)
    {
        out.writeString (F::programTag (index));
        out.writeString (program.name);

        for (int z = 0; z < F::numZones; ++z)
        {
            out.writeString (F::zoneTag (z));
            for (auto& name : program.wavebankNames[z])
                out.writeString (name);
            for (bool expanded : program.zoneSwitches[z])
                out.writeBool (expanded);

            // The count is a constant while the loop follows the array, so the two must agree;
            // otherwise the reader would look for the effect count in the wrong place.
            out.writeInt64 (F::zoneValueCount);
            for (float value : program.zoneValues[z])
                out.writeFloat (value);

            out.writeInt64 (program.effects[z].size());
            for (auto* slot : program.effects[z])
                writeEffect (out, *slot);

            out.writeInt64 (program.layers[z].size());
            for (int j = 0; j < program.layers[z].size(); ++j)
                writeLayer (out, *program.layers[z][j], j);
        }
    }

    void writeHead (juce::MemoryOutputStream& out, float aFrequency)
    {
        out.writeString (F::tag);
        out.writeInt (F::currentVersion);
        out.writeFloat (aFrequency);
    }

    void writeTail (juce::MemoryOutputStream& out, const std::vector<int>& remoteCodes, const juce::String& bankName = {})
    {
        out.writeInt64 ((juce::int64) remoteCodes.size());
        for (int code : remoteCodes)
            out.writeInt (code);
        out.writeString (F::endTag);
        // With no name the blob stops at the end tag, which reads back as an empty bank name.
        if (bankName.isNotEmpty())
        {
            out.writeString (F::bankNameTag);
            out.writeString (bankName);
        }
        out.flush();
    }
}

void MStateWriter::writeAllPrograms (juce::MemoryBlock& destination, const Header& header,
                                     const juce::OwnedArray<ProgramRecord>& programs, const std::vector<int>& remoteCodes)
{
    juce::MemoryOutputStream out (destination, false);
    writeHead (out, header.aFrequency);
    out.writeInt (programs.size());
    out.writeInt (header.currentProgram);
    out.writeInt (header.editorPage);
    for (int p = 0; p < programs.size(); ++p)
        writeProgram (out, *programs[p], p);
    writeTail (out, remoteCodes, header.bankName);
}

void MStateWriter::writeOneProgram (juce::MemoryBlock& destination, float aFrequency, const ProgramRecord& program,
                                    int programIndex, const std::vector<int>& remoteCodes)
{
    juce::MemoryOutputStream out (destination, false);
    writeHead (out, aFrequency);
    // No current program or editor page follows the marker: for this form the reader goes straight
    // on to the program's tag.
    out.writeInt (F::oneProgramMarker);
    writeProgram (out, program, programIndex);
    writeTail (out, remoteCodes);
}

void MStateWriter::writeParsed (juce::MemoryBlock& destination, const MParsedState& state)
{
    // A one-program state must hold its program at index 0, which is where the reader puts it.
    if (state.oneProgram)
        writeOneProgram (destination, state.aFrequency, *state.programs[0], 0, state.remoteCodes);
    else
        writeAllPrograms (destination, { state.aFrequency, state.currentProgram, state.editorPage, state.bankName }, state.programs,
                          state.remoteCodes);
}
