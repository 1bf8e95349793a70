#include "MirvoTqAudioProcessorEditor.h"
#include "MEditorDialogs.h"
#include "MEditorHost.h"
#include "MEditorMenus.h"
#include "MAboutBox.h"
#include "MLookAndFeel.h"
#include "MirvoKnob.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "engine/model/ProgramRecord.h"
#include "engine/wavebank/MWavebankStore.h"

namespace
{
    constexpr int defaultGuiHeight = 740;
    constexpr int tooltipDelayMs = 700;
    constexpr int cornerSize = 16;
    constexpr const char* guiHeightKey = "GUI Height";
    constexpr const char* askConfirmKey = "Ask Confirm Box";
    constexpr const char* locateTitle = "Locate the Mirvo Engine Data Folder\n(where you find folders for each Mirvo Product)";
    constexpr const char* folderOkText = "Data Folder OK!\n\nPlease, restart the application to continue.";
    constexpr const char* folderMissingText = "The selected folder doesn't have a Shared\\Wavebanks folder";

    /** Row `index` of `count` equal rows stacked in an image, drawn at position at its own size. */
    void drawImageRow (juce::Graphics& g, const juce::Image& image, int index, int count, juce::Point<int> at)
    {
        if (! image.isValid() || count <= 0)
            return;
        const int rowHeight = image.getHeight() / count;
        g.drawImage (image, at.x, at.y, image.getWidth(), rowHeight, 0, index * rowHeight, image.getWidth(), rowHeight);
    }

    /** Which of `count` equal parts of a span of `length` an offset into it falls in (integer part size, as
        the selectors have always counted: an offset exactly on a border belongs to the part before it). */
    int pickPart (int offset, int length, int count)
    {
        const int part = length / count;
        for (int i = count - 1; i > 0; --i)
            if (offset > i * part)
                return i;
        return 0;
    }

    /** Calls f for every knob below parent, at any depth (strips hold knobs in step rows and effect lists). */
    template <typename Function>
    void forEachKnobIn (juce::Component* parent, Function&& f)
    {
        if (parent == nullptr)
            return;
        for (auto* child : parent->getChildren())
        {
            if (child->getComponentID() == "MirvoKnob")
                if (auto* knob = dynamic_cast<MirvoKnob*> (child))
                    f (*knob);
            forEachKnobIn (child, f);
        }
    }
}

void MirvoTqAudioProcessorEditor::install()
{
    // The editor takes itself off again when it goes.
    MirvoTqAudioProcessor::setEditorFactory ([] (MirvoTqAudioProcessor& p) -> juce::AudioProcessorEditor*
    {
        auto* created = new MirvoTqAudioProcessorEditor (p);
        created->model.setEditorHooks (created);
        return created;
    });
}

MirvoTqAudioProcessorEditor::MirvoTqAudioProcessorEditor (MirvoTqAudioProcessor& p)
    : juce::AudioProcessorEditor (p), model (p), folder (model)
{
    busy = true;

    if (isErrorState())
    {
        // The text reaches the shell only in frames, and its click only through the replay: both run on
        // the timer, as in the working state.
        setSize (errorSize, errorSize);
        startTimer (firstTickMs);
        return;
    }

    const auto& skin = folder.getSkin();

    const int width = skin.backgroundTop.getWidth();
    const int minHeight = skin.backgroundTop.getHeight() + skin.backgroundBottom.getHeight();
    const auto* mainFile = folder.getMainSettings();
    const int guiHeight = mainFile != nullptr ? mainFile->getIntValue (guiHeightKey, defaultGuiHeight) : defaultGuiHeight;
    // JUCE 7 has no primary display without a screen (the engine runs headless): then the editor's own
    // height is the limit.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const int maxHeight = display != nullptr ? display->userArea.getHeight() : juce::jmax (minHeight, guiHeight);
    sizeLimits.setSizeLimits (width, minHeight, width, maxHeight);
    cornerResizer = std::make_unique<juce::ResizableCornerComponent> (this, &sizeLimits);
    addAndMakeVisible (*cornerResizer);

    lookAndFeel = std::make_unique<MLookAndFeel>();
    if (const auto* skinSettings = folder.getSkinSettings())
        lookAndFeel->scrollBarYOffset = skinSettings->getIntValue ("Scroll Bar Vertical Y Offset", 0);
    setLookAndFeel (lookAndFeel.get());

    setSize (width, guiHeight);

    if (model.getEditorState().editSkinEnabled)
        folder.openSkinSettingsForEditing();

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    buildZonePanels();
    startTimer (firstTickMs);
}

MirvoTqAudioProcessorEditor::~MirvoTqAudioProcessorEditor()
{
    stopTimer();

    // No job reaches this editor from here on. Jobs call the hooks holding the message thread, and this
    // runs on it, so none is inside them now; a job still waiting to run finds no editor. (Sleeping here
    // for the worker, as a wait for it would, only holds it back: it waits for the message thread.)
    model.setEditorHooks (nullptr);

    if (isErrorState())
        return;

    if (model.getEditorState().editSkinEnabled)
        saveSkinLayout();

    tooltipWindow.reset();
    tearDownPanels();
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    waveformWindow.reset();
}

bool MirvoTqAudioProcessorEditor::isErrorState() const
{
    return model.isInert();
}

//==============================================================================
void MirvoTqAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (isErrorState())
    {
        const auto text = folder.getErrorMessage();
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (24.0f);
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred,
                          juce::StringArray::fromLines (text).size(), 0.0f);
        return;
    }

    const auto& skin = folder.getSkin();
    const int topHeight = skin.backgroundTop.getHeight();
    const int bottomHeight = skin.backgroundBottom.getHeight();

    g.setOpacity (1.0f);
    if (skin.backgroundMiddle.isValid())
    {
        g.setTiledImageFill (skin.backgroundMiddle, 0, topHeight, 1.0f);
        g.fillRect (0, topHeight, skin.backgroundMiddle.getWidth(), getHeight() - topHeight - bottomHeight);
    }
    g.drawImageAt (skin.backgroundTop, 0, 0);
    g.drawImageAt (skin.backgroundBottom, 0, getHeight() - bottomHeight);

    drawImageRow (g, skin.images[MSkinDescription::envelope], juce::jlimit (0, 2, model.getEditorPage()), 3,
                  skin.envelopeSelector.getPosition());
    const int zone = juce::jlimit (0, numZones - 1, model.getCurrentZone());
    drawImageRow (g, skin.images[MSkinDescription::zoneSelectors], zone, 4, skin.zoneSelector.getPosition());

    auto* program = model.getCurrentProgramRecord();

    g.setFont (skin.presetFont.font);
    g.setColour (skin.presetFont.colour);
    g.drawText (model.getBankName() + " / " + (program != nullptr ? program->name : juce::String()), skin.presetName,
                juce::Justification::centred, true);

    g.setFont (skin.waveBanksFont.font);
    for (int slot = 0; slot < MWavebankStore::slotsPerZone; ++slot)
    {
        const auto area = skin.wavebank[slot];
        const bool over = hoverPosition.has_value() && area.contains (*hoverPosition);
        g.setColour (over ? juce::Colours::red.withAlpha (0.68f) : skin.waveBanksFont.colour);
        g.drawText (program != nullptr ? program->wavebankNames[zone][slot] : juce::String(), area,
                    juce::Justification::centred, true);
    }

    const auto& led = skin.images[MSkinDescription::knob0 + 11];
    for (int z = 0; z < numZones; ++z)
        drawImageRow (g, led, program != nullptr && ! program->layers[z].isEmpty() ? 1 : 0, 2,
                      skin.zoneLED[z].getPosition());
}

juce::Rectangle<int> MirvoTqAudioProcessorEditor::getScrollArea() const
{
    auto area = folder.getSkinRectangle ("Scroll Area");
    // The strips reach down to the editor's bottom edge whatever its height.
    area.setY (juce::jmin (area.getY(), getHeight()));
    area.setHeight (getHeight() - area.getY());
    return area;
}

void MirvoTqAudioProcessorEditor::resized()
{
    if (isErrorState())
        return;

    if (cornerResizer != nullptr)
    {
        cornerResizer->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
        cornerResizer->toFront (false);
    }
    if (auto* settings = folder.getMainSettings())
        settings->setValue (guiHeightKey, getHeight());

    for (int z = 0; z < numZones; ++z)
    {
        if (layerViewports[z] == nullptr)
            continue;
        layerViewports[z]->setBounds (getScrollArea());
        // The editor's own area: its position in the window it sits in is no offset for its children.
        if (zonePanels[z] != nullptr)
            zonePanels[z]->setBounds (getLocalBounds());
    }
}

//==============================================================================
void MirvoTqAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    hoverPosition = e.getEventRelativeTo (this).getPosition();
    repaint();
}

void MirvoTqAudioProcessorEditor::mouseEnter (const juce::MouseEvent& e)
{
    hoverPosition = e.getEventRelativeTo (this).getPosition();
    repaint();
}

void MirvoTqAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    hoverPosition.reset();
    repaint();
}

void MirvoTqAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! folder.isFound())
        return;

    model.markChanged();
    mouseDownOnSkin (e.getEventRelativeTo (this));
    model.markChanged();
}

void MirvoTqAudioProcessorEditor::mouseDownOnSkin (const juce::MouseEvent& e)
{
    const auto& skin = folder.getSkin();
    const auto at = e.getPosition();

    for (int slot = 0; slot < MWavebankStore::slotsPerZone; ++slot)
    {
        if (skin.wavebank[slot].contains (at))
        {
            showWavebankMenu (slot);
            return;
        }
    }

    if (skin.previousPreset.contains (at))
    {
        if (model.getCurrentProgram() > 0)
            model.setCurrentProgram (model.getCurrentProgram() - 1);
    }
    else if (skin.nextPreset.contains (at))
    {
        if (model.getCurrentProgram() < model.getNumPrograms() - 1)
            model.setCurrentProgram (model.getCurrentProgram() + 1);
    }
    else if (skin.envelopeSelector.contains (at))
    {
        const auto area = skin.envelopeSelector;
        model.setEditorPage (pickPart (at.y - area.getY(), area.getHeight(), 3));
        showEditorPage (true);
        repaint();
    }
    else if (skin.zoneSelector.contains (at))
    {
        const auto area = skin.zoneSelector;
        model.setCurrentZone (pickPart (at.x - area.getX(), area.getWidth(), numZones));
        showZone (false, true);
        repaint();
    }
    else if (skin.logo.contains (at))
    {
        if (e.mods.isRightButtonDown())
            panic();
        else
            showOptionsMenu();
    }
    else if (skin.presetName.contains (at))
    {
        showProgramsMenu();
    }
}

void MirvoTqAudioProcessorEditor::showOptionsMenu()   { MEditorMenus (*this).showOptionsMenu(); }
void MirvoTqAudioProcessorEditor::showProgramsMenu()  { MEditorMenus (*this).showProgramsMenu(); }
void MirvoTqAudioProcessorEditor::panic()             { MEditorMenus (*this).panic(); }

void MirvoTqAudioProcessorEditor::showWavebankMenu (int slot)
{
    auto* program = model.getCurrentProgramRecord();
    if (program == nullptr)
        return;

    const int zone = model.getCurrentZone();
    const auto names = folder.getWavebankNames();
    juce::PopupMenu menu;
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, names[i] == program->wavebankNames[zone][slot]);

    const int chosen = MEditorDialogs::showMenu (menu);
    if (juce::isPositiveAndBelow (chosen - 1, names.size()))
    {
        model.loadWavebank (slot, names[chosen - 1], zone);
        repaint();
    }
}

void MirvoTqAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    if (folder.isRefused())
        locateDataFolder();
    model.markChanged();
}

void MirvoTqAudioProcessorEditor::locateDataFolder()
{
    const auto chosen = MEditorDialogs::chooseFolder (locateTitle);
    if (chosen != juce::File() && chosen.getChildFile ("Mirvo TQ").getChildFile ("Wavebanks").isDirectory())
    {
        MEditorDataFolder::storeLocation (chosen);
        folder.setErrorMessage (folderOkText);
        repaint();
    }
    else
    {
        MEditorDialogs::showMessage ("Error", folderMissingText);
    }
}

bool MirvoTqAudioProcessorEditor::askConfirmation (const juce::String& title)
{
    auto* settings = folder.getMainSettings();
    if (settings == nullptr || ! settings->getBoolValue (askConfirmKey, true))
        return true;

    model.markChanged();
    const int answer = MEditorDialogs::showBox (title, "Are You Sure?",
                                                { { "Yes", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                                                  { "No", 0, juce::KeyPress (juce::KeyPress::escapeKey) },
                                                  { "Always", 2, juce::KeyPress() } });
    if (answer == 2)
    {
        // An empty value reads back as false: no more questions.
        settings->setValue (askConfirmKey, juce::String());
        return true;
    }
    return answer == 1;
}

//==============================================================================
void MirvoTqAudioProcessorEditor::timerCallback()
{
    stopTimer();
    const juce::ScopedValueSetter<bool> ticking (inTick, true);
    if (isErrorState())
    {
        // Only the problem shows from now on, and a click on it locates the folder.
        for (auto* child : getChildren())
            child->setVisible (false);
        replayInputAndRender ({});
    }
    else if (! busy.load())
    {
        if (model.getEditorState().knobValuesChanged.exchange (false, std::memory_order_acquire))
            repaintChangedKnobs();
        replayInputAndRender ("Zone " + juce::String (model.getCurrentZone() + 1));
    }
    retiredContents.clear();
    scheduleNextTick();
}

void MirvoTqAudioProcessorEditor::scheduleNextTick()
{
    auto* host = MEditorHost::getCurrent();
    if (host == nullptr || host->wantsTicks())
    {
        startTimer (tickMs);
        return;
    }

    // Nobody sees the frames: the tooltip window goes too, as its own timer and the desktop's mouse
    // watch (which it asks for) would go on polling the pointer.
    tooltipWindow.reset();
}

void MirvoTqAudioProcessorEditor::resumeTicks()
{
    if (isTimerRunning() || inTick)
        return;

    if (tooltipWindow == nullptr && ! isErrorState())
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    startTimer (tickMs);
}

void MirvoTqAudioProcessorEditor::replayInputAndRender (const juce::String& zonePanelId)
{
    if (auto* host = MEditorHost::getCurrent())
    {
        inFrame = true;
        host->replayInput (zonePanelId);
        inFrame = false;
    }
}

void MirvoTqAudioProcessorEditor::repaintChangedKnobs()
{
    // A hidden zone's strips repaint when it is shown; their flags wait until then.
    for (int z = 0; z < numZones; ++z)
    {
        for (auto* knob : zoneKnobs[z])
            knob->repaintIfValueChanged();
        for (auto* knob : envelopeKnobs[z])
            knob->repaintIfValueChanged();
    }
    if (juce::isPositiveAndBelow (model.getCurrentZone(), numZones))
        forEachKnobIn (viewportContents[model.getCurrentZone()].get(), [] (MirvoKnob& k) { k.repaintIfValueChanged(); });
}

void MirvoTqAudioProcessorEditor::waitForFrameEnd() const
{
    // The frame runs on the message thread, and a thread holding the message manager lock has it paused
    // between messages, so neither can see a frame in progress.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
        return;

    constexpr int maxPolls = 2000;
    for (int polls = 0; inFrame.load() && polls < maxPolls; ++polls)
        juce::Thread::sleep (1);
}

//==============================================================================
void MirvoTqAudioProcessorEditor::jobQueued()
{
    busy = true;
}

void MirvoTqAudioProcessorEditor::clearPanels()
{
    waveformWindow.reset();
    // The knob that showed it may go with its strip, and a knob that goes is never left.
    if (valueLabel != nullptr)
        valueLabel->setVisible (false);
    const int zone = juce::jlimit (0, numZones - 1, model.getCurrentZone());
    savedScrollPosition = layerViewports[zone] != nullptr ? layerViewports[zone]->getViewPosition() : juce::Point<int>();

    // A menu or box that a strip opened runs a modal loop inside the frame, and the job may come through
    // it: the strip's event is still on the stack, so its list is only taken away here, not deleted.
    if (inFrame.load())
    {
        for (int z = 0; z < numZones; ++z)
        {
            if (viewportContents[z] == nullptr)
                continue;
            if (layerViewports[z] != nullptr)
                layerViewports[z]->setViewedComponent (nullptr, false);
            viewportContents[z]->setVisible (false);
            retiredContents.push_back (std::move (viewportContents[z]));
        }
    }
    for (int z = 0; z < numZones; ++z)
        clearZonePanel (z);
}

void MirvoTqAudioProcessorEditor::rebuildPanels()
{
    buildZonePanels();
    const int zone = juce::jlimit (0, numZones - 1, model.getCurrentZone());
    if (savedScrollPosition.y != 0 && layerViewports[zone] != nullptr)
        layerViewports[zone]->setViewPosition (savedScrollPosition);
}

void MirvoTqAudioProcessorEditor::wavebanksChanged()
{
    // The bank names and the waveform knobs are in this editor; the selector is a window of its own.
    repaint();
    if (waveformWindow != nullptr)
        waveformWindow->repaint();
}

//==============================================================================
void MirvoTqAudioProcessorEditor::saveSkinLayout()
{
    auto* settings = folder.getSkinSettings();
    if (settings == nullptr)
        return;

    // Not owning: the strips own their knobs, and zoneKnobs[0] keeps its own.
    juce::Array<MirvoKnob*> knobs (zoneKnobs[0].begin(), zoneKnobs[0].size());
    const auto gather = [&knobs] (MirvoKnob& knob) { knobs.add (&knob); };
    forEachKnobIn (firstStaticStrip, gather);
    forEachKnobIn (firstSequencedStrip, gather);   // with its step rows

    for (auto* knob : knobs)
        if (knob->parameter != nullptr)
            settings->setValue (knob->skinKey, knob->getSkinText());
    settings->saveIfNeeded();
}
