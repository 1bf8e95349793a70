/*
 * Drives the editor window of the plug-in shell: a timer asks the engine for one frame at a time,
 * the answer updates engineImage, and paint draws that image scaled by the zoom. Mouse and key
 * callbacks travel the other way, through sendInputEvent to the input pipe. Frame polling and
 * input share editorPipesLock and only try to take it, so a link being replaced costs a pass or an
 * event instead of a wait. linkStarted must reset the per-engine flags before polling resumes,
 * because openEditor has to reach an engine before the first frame request.
 */
#include "TandemCoreAudioProcessorEditor.h"
#include "DataFolderLocator.h"
#include "engine/link/FrameReply.h"
#include "engine/link/FrameSources.h"
#include "ShellFrameReader.h"
#include "ShellInputEvents.h"
#include "TandemCoreAudioProcessor.h"

namespace
{
    // Frame loop delays.
    constexpr int firstTickMs = 100;
    constexpr int pollMs = 5;
    constexpr int engineDownMs = 25;
    constexpr int afterOpenMs = 500;
    constexpr int afterRowFailureMs = 4000;

    constexpr int inputTimeOutMs = 1000;
    constexpr int quietMs = 200;
    constexpr float dimmedOpacity = 0.25f;
    constexpr float placeholderAlpha = 0.82f;
    constexpr int statusMargin = 20;   // pixels kept clear around the status text

    // A missing or non-numeric value reads as 0 and so gives the fallback, as does a side above
    // FrameReply::maxSide.
    int storedSide (const juce::String& name, int fallback)
    {
        const auto text = TandemCoreAudioProcessor::getRegistryValue (TandemCoreAudioProcessorEditor::registryKey, name, {});
        const auto value = text.getIntValue();
        return (value >= 1 && value <= FrameReply::maxSide) ? value : fallback;
    }

    int scaled (int side, float zoom)   { return juce::jmax (1, (int) ((float) side * zoom)); }
}

TandemCoreAudioProcessorEditor::TandemCoreAudioProcessorEditor (TandemCoreAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    processor.editorOpened (true);
    auto* settings = processor.getSettings();

    // No stored width means no frame size has been recorded yet. Only then does a low display
    // preset the zoom, and it must happen before the zoom is read below: on a 768-pixel-high
    // display the default 800 by 400 opens as 640 by 320.
    if (TandemCoreAudioProcessor::getRegistryValue (registryKey, lastWidthValue, {}).isEmpty() && settings != nullptr)
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            if (display->totalArea.getHeight() < 800)
                settings->setValue (zoomKey, 0.8);

    addAndMakeVisible (resizer);

    if (settings != nullptr)
        zoom = MNewResizer::storedZoom (settings->getDoubleValue (zoomKey, 1.0));

    addKeyListener (this);
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();

    // Stored sides and the kept picture are in unzoomed engine pixels, so the zoom is applied
    // once, in setSize.
    const auto& kept = processor.getKeptImage();
    const int width = storedSide (lastWidthValue, kept.isValid() ? kept.getWidth() : defaultWidth);
    const int height = storedSide (lastHeightValue, kept.isValid() ? kept.getHeight() : defaultHeight);
    setSize (scaled (width, zoom), scaled (height, zoom));

    // With a live engine polling begins at once; otherwise a start is requested and linkStarted
    // sets the timer going. A status text prevents that request.
    if (processor.isEngineReady() && processor.getLink().isRunning())
        startTimer (firstTickMs);
    else if (processor.getStatusText().isEmpty())
        processor.startEngineSoon();
}

TandemCoreAudioProcessorEditor::~TandemCoreAudioProcessorEditor()
{
    stopTimer();
    removeKeyListener (this);

    // The bytes are thrown away; the call matters because a non-empty answer from the engine also
    // lands in the processor's state cache. It comes before the engine is told that the editor
    // closes.
    juce::MemoryBlock discarded;
    processor.getStateInformation (discarded);

    // juce::Image is a shared handle, so the processor gets its own copy of the pixels.
    if (engineImage.isValid())
        processor.setKeptImage (engineImage.createCopy());

    if (processor.getStatusText().isEmpty() && processor.getLink().isRunning())
        processor.getLink().sendCommand (EngineCommand::closeEditor);

    if (auto* settings = processor.getSettings())
        settings->setValue (zoomKey, (double) zoom);

    processor.editorOpened (false);
}

//==============================================================================
void TandemCoreAudioProcessorEditor::linkStarted()
{
    // A new engine: it has not been told that an editor shows its frames.
    editorOpenSent = false;
    // Leftover frame bytes belonged to the previous image pipe. A flag still set would make the
    // first poll drain the new pipe and send closeEditor to the new engine.
    resyncImagePipe = false;
    startTimer (firstTickMs);
    repaint();
}

void TandemCoreAudioProcessorEditor::linkStopped()
{
    stopTimer();
    repaint();
}

// The link can be marked as failed while it still counts as running, so both are tested.
bool TandemCoreAudioProcessorEditor::engineLinked() const
{
    auto& link = processor.getLink();
    return link.isRunning() && ! link.hasFailed();
}

bool TandemCoreAudioProcessorEditor::engineShowsImage() const
{
    return engineLinked() && engineImage.isValid() && engineImage.getWidth() >= 1 && engineImage.getHeight() >= 1;
}

void TandemCoreAudioProcessorEditor::timerCallback()
{
    // A pass can block on the pipe, so the timer is off while it runs and the delay counts from
    // its end. Each result of pollFrame sets the pace of the next pass.
    stopTimer();
    startTimer (pollFrame());
}

int TandemCoreAudioProcessorEditor::pollFrame()
{
    auto& link = processor.getLink();

    if (! engineLinked())
    {
        repaint();
        return engineDownMs;
    }

    // The first pass on a new link only announces the editor and requests no frame. While a status
    // text is set nothing is sent, and the test repeats after afterOpenMs.
    if (! editorOpenSent)
    {
        if (processor.getStatusText().isEmpty() && link.isRunning())
        {
            processor.wakeEngine();
            link.sendCommand (EngineCommand::openEditor);
            editorOpenSent = true;
        }
        return afterOpenMs;
    }

    // A sleeping engine is not asked for frames; input and resizing call wakeEngine, after which
    // requests can resume.
    if (processor.isEngineAsleep())
        return pollMs;

    // The start thread replaces the pipes under this lock; while it does, there is nothing to poll.
    std::unique_lock<std::mutex> pipes (link.editorPipesLock, std::try_to_lock);
    // The link is tested again because it may have gone down between the first test and taking the
    // lock.
    if (! pipes.owns_lock() || ! link.isRunning())
        return pollMs;

    if (resyncImagePipe)
    {
        // The rest of the broken frame is dropped, and the engine sends its next frame whole, so the rows it
        // believes sent are not missing from the image.
        discardImagePipe();
        resyncImagePipe = false;
        link.sendCommand (EngineCommand::closeEditor);
    }

    // One request byte asks for one frame. If it cannot be written there is no answer to read, so
    // the pass ends here.
    if (! link.image.writeByte (EngineProtocol::frameRequest, EngineTimeOuts::shellFrameMs))
        return pollMs;

    ImagePipeSource source (link.image);
    // The reader updates engineImage itself, and the callback lets it find out during the read
    // that the link has gone.
    const auto frame = ShellFrameReader::read (source, engineImage, [&link] { return link.isRunning(); });
    using Outcome = ShellFrameReader::Outcome;

    // Progress is taken from every outcome but a failed header, so it can advance without a
    // picture. Comparing first avoids a repaint on each poll; paint treats 0 and above as loading.
    if (frame.outcome != Outcome::headerFailed && frame.loadingPercent != loadingPercent)
    {
        loadingPercent = frame.loadingPercent;
        repaint();
    }

    // This runs before the outcome is examined, so a new size is recorded even when a later row
    // fails. The registry gets the unzoomed sides, which the constructor scales again.
    if (frame.sizeChanged)
    {
        TandemCoreAudioProcessor::setRegistryValue (registryKey, lastWidthValue, juce::String (engineImage.getWidth()));
        TandemCoreAudioProcessor::setRegistryValue (registryKey, lastHeightValue, juce::String (engineImage.getHeight()));
        setSize (engineImage.getWidth(), engineImage.getHeight());
    }

    switch (frame.outcome)
    {
        case Outcome::headerFailed:
            resyncImagePipe = true;
            return pollMs;

        case Outcome::noFrame:
            return pollMs;

        case Outcome::engineGone:
            repaint();
            return engineDownMs;

        // The rest of this frame may still be arriving, so the next pass drains the pipe before it
        // requests anything.
        case Outcome::rowFailed:
            resyncImagePipe = true;
            repaint();
            return afterRowFailureMs;

        case Outcome::badFrame:
            // What follows on the pipe cannot be told apart from pixels: the engine is restarted. (The pipe
            // is used under editorPipesLock, which a start holds while it replaces the link.)
            link.failCurrent();
            repaint();
            return engineDownMs;

        case Outcome::complete:
            break;
    }

    // Only a complete frame gets this far. Inside a host the top-level window is not the shell's
    // to rename, hence the standalone test.
    if (frame.hasTitle && processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        if (auto* top = getTopLevelComponent())
            top->setName (frame.title);

    // A complete frame may carry no rows, and then the window is left as it is.
    if (frame.rows > 0)
        repaint();
    return pollMs;
}

// Needs editorPipesLock held by the caller, as pollFrame does. Reading stops at the first result
// of 0 or less, so the quiet time starts anew after each chunk: 10000 leftover bytes take at least
// three reads of up to 4096.
void TandemCoreAudioProcessorEditor::discardImagePipe()
{
    auto& image = processor.getLink().image;
    image.discardPending();
    // Until the engine has been quiet for a moment: it may still be writing the end of that frame.
    uint8_t scratch[4096];
    while (image.pipe.readSome (scratch, (int) sizeof (scratch), quietMs) > 0)
    {
    }
}

//==============================================================================
void TandemCoreAudioProcessorEditor::drawImage (juce::Graphics& g, const juce::Image& image)
{
    // The scaled size is cut to whole pixels exactly as in paint, so the image fills the window
    // without a gap.
    if (zoom == 1.0f)
        g.drawImageAt (image, 0, 0);
    else
        g.drawImage (image, 0, 0, (int) ((float) image.getWidth() * zoom), (int) ((float) image.getHeight() * zoom),
                     0, 0, image.getWidth(), image.getHeight());
}

void TandemCoreAudioProcessorEditor::paintPlaceholder (juce::Graphics& g, const juce::Image& dimmed, const juce::String& text)
{
    g.fillAll (juce::Colours::black.withAlpha (placeholderAlpha));
    if (dimmed.isValid())
    {
        g.setOpacity (dimmedOpacity);
        drawImage (g, dimmed);
        g.setOpacity (1.0f);
    }
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}

void TandemCoreAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The order of the cases is their priority: a status text hides everything else, and loading
    // progress hides a finished image.
    const auto status = processor.getStatusText();

    if (status.isNotEmpty())
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        // A text with line breaks is wrapped at the area's width: the margin keeps lines off the edges.
        g.drawFittedText (status, getLocalBounds().reduced (juce::jmax (statusMargin, getWidth() / 12), statusMargin),
                          juce::Justification::centred, juce::StringArray::fromLines (status).size());
    }
    else if (loadingPercent >= 0)
    {
        paintPlaceholder (g, engineImage.isValid() ? engineImage : processor.getKeptImage(),
                          "[ Loading: " + juce::String (loadingPercent) + "% ]");
    }
    else if (engineShowsImage())
    {
        // setZoom changes only the factor and repaints, so the window size is brought into line
        // here: an 800 by 400 image at zoom 0.8 needs 640 by 320. Once the sizes match, later
        // paints skip this.
        const int width = (int) ((float) engineImage.getWidth() * zoom);
        const int height = (int) ((float) engineImage.getHeight() * zoom);
        if (getWidth() != width || getHeight() != height)
        {
            setSize (width, height);
            if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
                if (auto* top = getTopLevelComponent())
                    top->repaint();
        }
        drawImage (g, engineImage);
    }
    else
    {
        // With the link down the kept picture is used, even if engineImage still holds the last
        // frame.
        paintPlaceholder (g, processor.getKeptImage(), "[ Loading ]");
    }

    if (dragHighlight)
        g.fillAll (juce::Colours::red.withAlpha (0.12f));
}

void TandemCoreAudioProcessorEditor::resized()
{
    processor.wakeEngine();
    resizer.setBounds (0, 0, MNewResizer::size, MNewResizer::size);
}

void TandemCoreAudioProcessorEditor::setZoom (float newZoom)
{
    // The clamped value is written to the settings when the editor is destroyed.
    zoom = juce::jlimit (MNewResizer::minZoom, MNewResizer::maxZoom, newZoom);
    repaint();
}

bool TandemCoreAudioProcessorEditor::canZoom() const
{
    return engineLinked() && engineImage.isValid();
}

//==============================================================================
void TandemCoreAudioProcessorEditor::sendInputEvent (const RemoteInputEvent& event)
{
    if (! engineShowsImage())
        return;

    auto& link = processor.getLink();
    std::unique_lock<std::mutex> pipes (link.editorPipesLock, std::try_to_lock);
    // An event that meets a held lock is dropped, not queued, so input does not stall the message
    // thread.
    if (! pipes.owns_lock())
        return;

    // The marker announces the event that follows it, so without a written marker no event is
    // sent.
    if (! link.input.writeByte (EngineProtocol::inputEventMarker, inputTimeOutMs))
        return;
    if (link.isRunning())
        link.input.send (event, inputTimeOutMs);
}

void TandemCoreAudioProcessorEditor::sendMouse (RemoteInputEvent::Type type, const juce::MouseEvent& e)
{
    // Waking comes first because pollFrame requests no frames during sleep, and the effect of the
    // event would not be seen.
    processor.wakeEngine();
    sendInputEvent (ShellInputEvents::mouse (type, e.position, zoom, e.mods));
}

void TandemCoreAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)         { sendMouse (RemoteInputEvent::mouseMove, e); }
void TandemCoreAudioProcessorEditor::mouseEnter (const juce::MouseEvent& e)        { sendMouse (RemoteInputEvent::mouseEnter, e); }
void TandemCoreAudioProcessorEditor::mouseExit (const juce::MouseEvent& e)         { sendMouse (RemoteInputEvent::mouseExit, e); }
void TandemCoreAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)         { sendMouse (RemoteInputEvent::mouseDown, e); }
void TandemCoreAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)         { sendMouse (RemoteInputEvent::mouseDrag, e); }
void TandemCoreAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)  { sendMouse (RemoteInputEvent::mouseDoubleClick, e); }

void TandemCoreAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    if (! processor.isDataFolderWritable())
        return;

    // A status text turns the release into a request for the folder chooser, and the engine does
    // not get it.
    if (processor.getStatusText().isNotEmpty())
    {
        locateDataFolder();
        return;
    }

    sendMouse (RemoteInputEvent::mouseUp, e);
}

void TandemCoreAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    processor.wakeEngine();
    sendInputEvent (ShellInputEvents::wheel (wheel, e.mods));
}

bool TandemCoreAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    processor.wakeEngine();
    // Returning false leaves the key to other listeners and the host; once an image shows, every
    // press is consumed.
    if (! engineShowsImage())
        return false;

    pressedKeys.press (key.getKeyCode(), key.getModifiers(), key.getTextCharacter(),
                       [this] (const RemoteInputEvent& e) { sendInputEvent (e); });
    return true;
}

bool TandemCoreAudioProcessorEditor::keyStateChanged (bool)
{
    processor.wakeEngine();
    // JUCE reports that some key changed but not which one, so pressedKeys gets a way to query
    // each key's current state. The false result lets others see the change too.
    pressedKeys.stateChanged ([] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); },
                              juce::ModifierKeys::getCurrentModifiers(),
                              [this] (const RemoteInputEvent& e) { sendInputEvent (e); });
    return false;
}

//==============================================================================
void TandemCoreAudioProcessorEditor::locateDataFolder()
{
    // The chooser is a member because it must outlive this call while the dialog is open. The
    // editor may be closed before the answer comes, which the safe pointer detects.
    folderChooser = std::make_unique<juce::FileChooser> (DataFolderLocator::chooserTitle);
    juce::Component::SafePointer<TandemCoreAudioProcessorEditor> self (this);

    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [self] (const juce::FileChooser& chooser)
    {
        if (self == nullptr)
            return;

        // A cancelled dialog yields an empty File, which leaves the status text unchanged.
        const auto folder = chooser.getResult();
        if (folder != juce::File() && DataFolderLocator::apply (folder).accepted)
            self->processor.setStatusText (DataFolderLocator::reloadText);
        self->repaint();
    });
}

void TandemCoreAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHighlight = true;
    repaint();
}

void TandemCoreAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    dragHighlight = false;
    repaint();
}

void TandemCoreAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dragHighlight = false;
    repaint();
    if (! files.isEmpty())
        processor.getLink().sendDroppedFile (files[0]);
}
