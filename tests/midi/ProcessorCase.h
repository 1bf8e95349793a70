#pragma once

#include "MidiEventList.h"

#include <gtest/gtest.h>

#include <string>

/** A table row for one processor: parameter values, then blocks of input with the output each must give. */
struct ParamEdit
{
    int index;
    double value;
};

struct BlockStep
{
    std::vector<ParamEdit> edits;  // set and announced through parameterChanged before the block
    MidiEvents in;
    MidiEvents out;
    bool resetFirst = false;
};

struct ProcessorCase
{
    std::string name;
    std::vector<ParamEdit> setup;     // set before setSampleRate (48 kHz), which announces them all
    std::vector<BlockStep> steps;     // blocks of 64 samples
    std::vector<ParamEdit> expected;  // parameter values after the last block
};

inline std::ostream& operator<< (std::ostream& os, const ProcessorCase& c) { return os << c.name; }

template <typename Processor>
void runProcessorCase (const ProcessorCase& c)
{
    Processor p;
    for (auto& e : c.setup)
        p.parameters[e.index]->value = e.value;
    p.setSampleRate (48000);
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        auto& step = c.steps[i];
        if (step.resetFirst)
            p.reset();
        for (auto& e : step.edits)
        {
            p.parameters[e.index]->value = e.value;
            p.parameterChanged (e.index);
        }
        EXPECT_EQ (processBlock (p, step.in, 64), step.out) << "block " << i;
    }
    for (auto& e : c.expected)
        EXPECT_EQ (p.parameters[e.index]->value, e.value) << "parameter " << e.index;
}
