// Build tool: writes the engine's default plug-in lists and logo into the given folder, from which the
// build compiles them into the engine.
#include "MDefaultPluginList.h"
#include "MLogoPainter.h"

#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
    // Writes the UTF-8 bytes without the terminating zero and without translating line ends, so
    // the document's CR LF pairs reach the file unchanged.
    bool writeText (const juce::File& file, const juce::String& text)
    {
        return file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    // An absolute argument is taken as it is; a relative one is resolved against the working
    // directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    // The && chain stops at the first failure, so later files are not written once one has failed.
    bool ok = writeText (folder.getChildFile ("Plugins List Mirvo Engine.xml"), MDefaultPluginList::createDocument (false))
           && writeText (folder.getChildFile ("Plugins List Mirvo Engine 32.xml"), MDefaultPluginList::createDocument (true));

    // The PNG is encoded in memory first, so an encoding failure leaves Logo.png untouched.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    ok = ok && format.writeImageToStream (MLogoPainter::paint(), png)
            && folder.getChildFile ("Logo.png").replaceWithData (png.getData(), png.getDataSize());
    if (! ok)
        std::cerr << "could not write the resources into " << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
