/*
 * Lets one test body run on any of the reverbs through their common base class. A test picks a
 * table entry by index, has it make a processor, and then either applies a group of settings or
 * calls the entry's own function to leave only the dry path.
 */
#pragma once

#include "effects/reverb/dsp/DxLightReverb.h"
#include "effects/reverb/dsp/EchoReverb.h"
#include "effects/reverb/dsp/LiteReverb.h"
#include "effects/reverb/dsp/QuadReverb.h"

#include <memory>
#include <string>

// The four reverb processors, for tests that run on each of them.
namespace reverbtest
{
    // dryOnly casts the processor down to its concrete type without a check, so pass it only what
    // make of the same entry returned.
    struct Kind
    {
        const char* name;
        std::unique_ptr<ReverbProcessor> (*make)();
        // Sets every core to mix 0, so only the dry path remains (times the plug-in's gain).
        void (*dryOnly) (ReverbProcessor&);
        float dryGain;
    };

    // Test programs select entries by position, so reordering them changes which reverb a given
    // index runs. The lambdas capture nothing, which lets them convert to plain function pointers.
    inline const Kind kinds[] = {
        { "Echo", [] { return std::unique_ptr<ReverbProcessor> (new EchoReverb()); },
          [] (ReverbProcessor& p) {
              auto& echo = static_cast<EchoReverb&> (p);
              echo.setParameter (EchoReverb::echoVolume, 0.0f);
              echo.getCore (0).setParameter (0.0f, PlateReverb::mix);
              echo.getCore (1).setParameter (0.0f, PlateReverb::mix);
          },
          0.45f },
        { "Quad", [] { return std::unique_ptr<ReverbProcessor> (new QuadReverb()); },
          [] (ReverbProcessor& p) {
              auto& quad = static_cast<QuadReverb&> (p);
              quad.getCore (0).setParameter (0.0f, PlateReverb::mix);
              quad.getCore (1).setParameter (0.0f, PlateReverb::mix);
          },
          0.45f },
        { "Lite", [] { return std::unique_ptr<ReverbProcessor> (new LiteReverb()); },
          [] (ReverbProcessor& p) { static_cast<LiteReverb&> (p).getCore().setParameter (0.0f, PlateReverb::mix); },
          0.45f },
        { "DxLight", [] { return std::unique_ptr<ReverbProcessor> (new DxLightReverb()); },
          [] (ReverbProcessor& p) { p.setParameter (DxLightReverb::mix, 0.0f); },
          0.45f },
    };

    enum class Settings { defaults, allFull };

    // With defaults the processor is left untouched, so call this on a newly made one.
    inline void applySettings (ReverbProcessor& p, Settings settings)
    {
        if (settings == Settings::allFull)
            for (int i = 0; i < p.getNumParameters(); ++i)
                p.setParameter (i, 1.0f);
    }

    inline std::string kindName (int index) { return kinds[index].name; }
}
