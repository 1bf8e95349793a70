/*
 * Builds the setting the editor tests run in and stands in for the user. SetUp opens the data
 * folder and then creates a processor on it; knobs are made on the processor's model and bound to
 * a parameter by index. Mouse input is fed by calling a component's handlers directly with made-up
 * events, so no window or real pointer is involved. Menus are answered by a runner that records
 * their items, and TearDown removes that runner.
 */
#include "KnobFixture.h"
#include "engine/model/MParameterLayout.h"

void KnobFixture::SetUp()
{
    DataFolderFixture::SetUp();
    files = open();
    // A failed ASSERT here ends SetUp, and the test body is then not run. The files must be open
    // before the processor is created, because it picks them up by itself, as the last check
    // confirms.
    ASSERT_TRUE (files->folder.getErrorMessage().isEmpty()) << files->folder.getErrorMessage();
    processor = MirvoTqAudioProcessor::createProcessor();
    ASSERT_EQ (processor->getDataFiles(), files.get());
}

void KnobFixture::TearDown()
{
    // The runner may hold a pointer to this fixture, so it goes first. The processor goes before
    // the files it uses.
    MEditorDialogs::setRunner ({});
    processor.reset();
    files.reset();
    DataFolderFixture::TearDown();
}

MirvoTQParameter& KnobFixture::parameter (int index)
{
    auto* p = processor->getMirvoParameter (index);
    EXPECT_NE (p, nullptr) << index;
    return *p;
}

int KnobFixture::indexOf (const juce::String& shortName)
{
    // The first zoneStride parameters are those of zone 0, so the search ends there.
    for (int i = 0; i < MParameterLayout::zoneStride; ++i)
        if (processor->getMirvoParameter (i)->row.shortName == shortName)
            return i;
    ADD_FAILURE() << "no parameter " << shortName;
    return 0;
}

std::unique_ptr<MirvoKnob> KnobFixture::filmStripKnob (int parameterIndex, int knobImage)
{
    const auto& image = skin().images[knobImage];
    return std::make_unique<MirvoKnob> (model(), image, 0, parameterIndex, 10, 20, image.getWidth(),
                                        image.getWidth(), 101.0f, "Test ", false, 0, -1);
}

std::unique_ptr<MirvoKnob> KnobFixture::textKnob (int parameterIndex)
{
    return std::make_unique<MirvoKnob> (model(), juce::Image(), 0, parameterIndex, 10, 20, 0, 0, 0.0f, "Test ",
                                        false, 0, -1);
}

std::unique_ptr<MirvoKnob> KnobFixture::waveformKnob (int parameterIndex, int layer, int step)
{
    return std::make_unique<MirvoKnob> (model(), skin().images[MSkinDescription::waveform1], 0, parameterIndex,
                                        10, 20, 0, 0, 0.0f, "Test ", true, layer, step);
}

juce::MouseEvent KnobFixture::event (juce::Component& target, juce::ModifierKeys mods, int x, int y, int downX,
                                     int downY)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float> ((float) x, (float) y), mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
             juce::Point<float> ((float) downX, (float) downY), now, 1, false };
}

void KnobFixture::click (juce::Component& target, juce::ModifierKeys mods)
{
    target.mouseDown (event (target, mods));
    target.mouseUp (event (target, mods));
}

void KnobFixture::drag (juce::Component& target, int dy, juce::ModifierKeys mods)
{
    target.mouseDown (event (target, mods));
    // The press is at (5, 5) and y grows downwards, so a negative dy drags up.
    target.mouseDrag (event (target, mods, 5, 5 + dy));
    target.mouseUp (event (target, mods, 5, 5 + dy));
}

void KnobFixture::answerMenus (int chosen)
{
    MEditorDialogs::Runner runner;
    runner.menu = [this, chosen] (const juce::PopupMenu& menu)
    {
        menus.push_back (itemsOf (menu));
        return chosen;
    };
    MEditorDialogs::setRunner (runner);
}

std::vector<KnobFixture::Item> KnobFixture::itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are dropped, so positions in the list count real items only.
        if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isTicked });
    }
    return items;
}
