// RealEngineStage: a data folder for the built shell that runs the real engine from the stage folder.
#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace RealEngineStage
{
    /** A data folder that is the stage folder, except for a writable product folder with its own engine copy
        (the engine finds its hand-off file beside its own program file). */
    inline void mirrorStage (const juce::File& stage, const juce::File& data, const juce::File& engine)
    {
        const auto app = juce::String ("Mirvo TQ/Process/App");
        std::function<void (const juce::File&, const juce::File&, const juce::String&)> mirror;
        mirror = [&] (const juce::File& from, const juce::File& to, const juce::String& rel)
        {
            to.createDirectory();
            for (auto& child : from.findChildFiles (juce::File::findFilesAndDirectories, false))
            {
                const auto childRel = rel.isEmpty() ? child.getFileName() : rel + "/" + child.getFileName();
                const auto target = to.getChildFile (child.getFileName());
                // Hand-off files of engines other tests run from the stage come and go: never mirror them.
                const bool handOff = child.getFileName().startsWith ("RD") && child.getFileName().endsWith (".dat");

                if (child.isDirectory() && app.startsWith (childRel))
                    mirror (child, target, childRel);
                else if (childRel != app + "/Mirvo TQ Process 64" && ! handOff)
                {
                    // Folders are linked; files are copied, since the engine opens its settings and lists
                    // only as plain files, never through a link.
                    if (child.isDirectory())
                        child.createSymbolicLink (target, true);
                    else
                        child.copyFileTo (target);
                }
            }
        };
        mirror (stage, data, {});
        engine.copyFileTo (data.getChildFile (app).getChildFile ("Mirvo TQ Process 64"));
        data.getChildFile (app).getChildFile ("Mirvo TQ Process 64").setExecutePermission (true);
    }

    /** As mirrorStage, for the engine staged in "<stage>/Mirvo TQ/Process/App". */
    inline void mirrorStageOf (const juce::File& engine, const juce::File& data)
    {
        mirrorStage (engine.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory(), data, engine);
    }
}

