/*
 * Turns queued input events into JUCE mouse and key calls on an editor's components, then paints
 * their window into an image that another thread picks up. Each replayInput() empties the ring
 * first: drags and wheel events go to the component already remembered as under the pointer, while
 * moves, presses, double clicks and releases are searched for through deliver(), which sums up
 * hitOffset on its way down. mouseOverComponent and keyTarget carry the pointer and keyboard
 * targets from one event to the next. render() then paints the changed area and raises frameReady,
 * and leaves the image alone until that flag is down again.
 */
#include "RemoteEditorHost.h"
#include "EditorDamage.h"
#include "engine/link/FrameReply.h"
#include "engine/link/RemoteInputFlags.h"

RemoteEditorHost::RemoteEditorHost() = default;
RemoteEditorHost::~RemoteEditorHost() = default;

void RemoteEditorHost::attach (juce::Component& newWindow, juce::Component& newEditor, const juce::File& initScreen)
{
    window = &newWindow;
    editor = &newEditor;
    initScreenPath = initScreen;
    // An editor attached before still holds the tracker of that time, which knows whether it caches.
    auto* cached = newEditor.getCachedComponentImage();
    if (auto* earlier = dynamic_cast<EditorDamage*> (cached))
        bufferedToImage = earlier->isCaching();
    else
        bufferedToImage = cached != nullptr;
    auto tracker = std::make_unique<EditorDamage> (newEditor);
    tracker->setCaching (bufferedToImage);
    damage = tracker.get();
    // The editor owns the tracker from here on and damage only borrows it. The call also deletes
    // the tracker of an earlier attach, so its caching mode has to be read before this.
    newEditor.setCachedComponentImage (tracker.release());
    paintWhole = true;
    sizeChanged = false;
    creationTime = clock();
    lastWidth = newWindow.getWidth();
    lastHeight = newWindow.getHeight();
    mouseWasDragged = false;
    hitOffset = {};
    // Clears hover and key targets and queued events left from an earlier attach, which detach()
    // does not discard from the ring.
    resetInput();
    active = true;
}

void RemoteEditorHost::detach()
{
    // An editor that is still there paints as it did before it came here.
    if (auto* e = editor.getComponent())
        e->setCachedComponentImage (nullptr);
    // The tracker belonged to the editor and is gone by now, whether the call above deleted it or
    // the editor took it along, so the pointer must not outlive this line.
    damage = nullptr;
    active = false;
    window = nullptr;
    editor = nullptr;
    mouseOverComponent = nullptr;
    keyTarget = nullptr;
}

void RemoteEditorHost::resetInput()
{
    endHover();
    keyTarget = nullptr;
    ring.discardAll();
    paintWhole = true;   // the panels changed
}

void RemoteEditorHost::endHover()
{
    hideTooltip();
    tooltipText.clear();
    // Forgotten first: whatever its exit does, nothing sends it a second one.
    auto* over = mouseOverComponent.getComponent();
    mouseOverComponent = nullptr;
    if (over != nullptr)
        over->mouseExit (makeEvent (lastEventPosition, lastEventPosition, 1, false));
}

// Paints at once instead of waiting for the next replayInput(). If the last frame is still waiting
// to be picked up, render() returns early and paintWhole stays set for a later pass.
void RemoteEditorHost::dialogOpens()
{
    endHover();
    paintWhole = true;
    if (active && window != nullptr)
        render();
}

void RemoteEditorHost::setCachedPainting (bool shouldCache)
{
    bufferedToImage = shouldCache;
    if (editor != nullptr && damage != nullptr)
        damage->setCaching (shouldCache);
}

//==============================================================================
void RemoteEditorHost::replayInput (const juce::String& shownZonePanelId)
{
    zonePanelId = shownZonePanelId;
    replayInput();
}

void RemoteEditorHost::replayInput()
{
    if (! active || window == nullptr)
        return;

    // Taken and cleared in one atomic step, so a request made while the reset runs is kept for the
    // next pass. The reset comes before the loop because it discards the events queued so far.
    if (resetRequested.exchange (false))
        resetInput();

    eventTime = clock();

    RemoteInputEvent event;
    // A handler may close the window, so it is checked before each event and once more after the
    // loop, before anything paints.
    while (window != nullptr && ring.pop (event))
    {
        paintWhole = true;   // what an event changes need not ask to be repainted (a scrolled list)
        replay (event);
    }

    if (window == nullptr)
        return;

    if (auto* tip = findTooltipWindow())
    {
        // The delay counts from the last mouse move delivered to a component. Clearing the text
        // afterwards keeps the same tip from being shown again on every pass.
        if (clock() - lastMoveTime > tooltipDelayMs && tooltipText.isNotEmpty())
        {
            tip->displayTip (window->localPointToGlobal (lastMousePosition), tooltipText);
            tooltipText.clear();
        }
    }

    render();
    watchSize();
}

void RemoteEditorHost::replay (const RemoteInputEvent& e)
{
    using Event = RemoteInputEvent;
    const juce::Point<int> position (e.x, e.y);

    eventType = e.type;
    modifiers = RemoteInputFlags::toModifiers (e.buttonFlags, e.type);

    // A wheel event's x and y are its deltas: the pointer stays where it was.
    if (e.type != Event::key && e.type != Event::mouseWheelMove)
        lastMousePosition = position;
    if (e.type == Event::mouseDown)
        lastMouseDownPosition = position;

    switch (e.type)
    {
        case Event::mouseDrag:
            hideTooltip();
            if (auto* target = mouseOverComponent.getComponent())
            {
                mouseWasDragged = true;
                // Drags skip the search and stay with the remembered component, even outside its
                // bounds. With hitOffset (100, 40), a drag at window position (130, 55) arrives as
                // (30, 15). Drags leave lastEventPosition alone, so it still holds the press
                // position and serves as the down position.
                target->mouseDrag (makeEvent (position - hitOffset, lastEventPosition, 1, true));
            }
            return;

        case Event::mouseWheelMove:
            // Caching is switched off while input arrives and comes back on when the pointer
            // leaves the window.
            if (bufferedToImage)
                setCachedPainting (false);
            if (auto* target = mouseOverComponent.getComponent())
            {
                juce::MouseWheelDetails wheel;
                // Deltas arrive in thousandths: 250 becomes 0.25.
                wheel.deltaX = (float) e.x / 1000.0f;
                wheel.deltaY = (float) e.y / 1000.0f;
                wheel.isReversed = wheel.isSmooth = wheel.isInertial = false;
                const auto at = lastMousePosition - hitOffset;
                target->mouseWheelMove (makeEvent (at, at, 1, false), wheel);
            }
            return;

        case Event::mouseEnter:
            setCachedPainting (false);
            return;

        case Event::mouseExit:
            setCachedPainting (true);
            endHover();
            return;

        case Event::key:
            replayKey (e);
            return;

        case Event::mouseMove:
            if (bufferedToImage)
                setCachedPainting (false);
            break;

        case Event::mouseDown:
        case Event::mouseDoubleClick:
            // Asked now: a menu this press opens would soon be what the pointer is over.
            if (findShownWindow)
                if (auto found = findShownWindow())
                    shownWindow = found;
            break;

        case Event::mouseUp:
            break;

        default:
            return;
    }

    // deliver() adds each child's position to this on its way down, so it must start at zero for
    // every search.
    hitOffset = {};
    if (! deliver (*window, e.x, e.y, false))
        deliverToWindow (e.x, e.y);
}

void RemoteEditorHost::replayKey (const RemoteInputEvent& e)
{
    if (bufferedToImage)
        setCachedPainting (false);

    // For key events the left-button bit tells key down from key up.
    if ((e.buttonFlags & RemoteInputEvent::leftButton) == 0)
        return;   // key up

    const juce::KeyPress key (e.getKeyCode(), modifiers, (juce::juce_wchar) e.keyChar);
    bool used = false;

    // The component pressed last gets the key first, then the window, then the editor, until one
    // uses it. Without a target the window is skipped. The window and editor are checked again
    // because a key handler may have closed them.
    if (auto* target = keyTarget.getComponent())
    {
        used = target->keyPressed (key);
        if (! used && window != nullptr)
            used = window->keyPressed (key);
    }

    if (! used && editor != nullptr)
        editor->keyPressed (key);
}

//==============================================================================
bool RemoteEditorHost::deliver (juce::Component& c, int x, int y, bool force)
{
    // A component without children takes the event itself. One with children returns false if no
    // visible child lies under the point, and its caller then decides whether to force it.
    if (force || c.getNumChildComponents() == 0)
    {
        deliverTo (c, x, y);
        return true;
    }

    // Children are tried from the last, which is drawn on top. Only the topmost visible child
    // containing the point is searched; siblings beneath it never get the event.
    for (int i = c.getNumChildComponents(); --i >= 0;)
    {
        auto* child = c.getChildComponent (i);
        if (! child->isVisible() || ! child->getBounds().contains (x, y))
            continue;

        // The offset is the found component's alone, whatever the search below it tried.
        const auto offset = hitOffset + child->getPosition();
        // For a panel at (100, 40) holding a button at (10, 5), the offset grows to (110, 45), and
        // window position (115, 50) becomes (5, 5) in the button.
        hitOffset = offset;
        const int cx = x - child->getX(), cy = y - child->getY();

        if (! deliver (*child, cx, cy, false))
        {
            // An empty spot on the shown zone panel is not delivered to the panel: false goes up,
            // so the component that holds the panel gets the event, or deliverToWindow() if that
            // is the window.
            if (zonePanelId.isNotEmpty() && zonePanelId == child->getComponentID())
                return false;

            hitOffset = offset;
            deliver (*child, cx, cy, true);
        }
        return true;
    }

    return false;
}

void RemoteEditorHost::deliverTo (juce::Component& c, int x, int y)
{
    // A new press starts as a click; the first drag that reaches a component sets this again.
    if (eventType == RemoteInputEvent::mouseDown)
        mouseWasDragged = false;

    const juce::Point<int> position (x, y);
    lastEventPosition = position;
    const auto e = makeEvent (position, position, 1, mouseWasDragged);

    // Read before the switch below changes it: the enter and exit calls and the mouse-up case all
    // depend on which component had the pointer before this event.
    auto* over = mouseOverComponent.getComponent();
    if (over != nullptr && over != &c)
        over->mouseExit (e);

    if (over != &c)
    {
        tooltipText.clear();
        hideTooltip();
        c.mouseEnter (e);
    }

    switch (eventType)
    {
        case RemoteInputEvent::mouseUp:
            if (over != nullptr)
            {
                // Where the pointer is, seen from the component that took the mouse-down.
                const auto at = over->getLocalPoint (window, position + hitOffset);
                // Both points start in window coordinates, position + hitOffset for the release
                // and the stored one for the press, and are mapped into the component that
                // receives the mouse-up.
                const auto up = makeEvent (at, over->getLocalPoint (window, lastMouseDownPosition), 1, mouseWasDragged);
                over->mouseUp (up);
                over->mouseExit (up);
            }
            else
            {
                // Entered for this event alone: left again, as it is forgotten.
                c.mouseUp (e);
                c.mouseExit (e);
            }
            // With the component forgotten, later drags and wheel events go nowhere until a move
            // or press finds a component, which then gets a fresh mouseEnter.
            mouseOverComponent = nullptr;
            break;

        case RemoteInputEvent::mouseMove:
            mouseOverComponent = &c;
            c.mouseMove (e);
            lastMoveTime = clock();
            break;

        case RemoteInputEvent::mouseDoubleClick:
        case RemoteInputEvent::mouseDown:
            mouseOverComponent = &c;
            keyTarget = &c;
            if (eventType == RemoteInputEvent::mouseDown)
                c.mouseDown (e);
            else
                c.mouseDoubleClick (e);
            hideTooltip();
            tooltipText.clear();
            break;

        default:
            break;
    }
}

// Runs when the search found no taker. Hover ends here, and a press also drops the key target, so
// later keys go straight to the editor.
void RemoteEditorHost::deliverToWindow (int x, int y)
{
    auto& target = *window;
    const juce::Point<int> position (x, y);
    const auto e = makeEvent (position, position, 1, mouseWasDragged);

    if (auto* over = mouseOverComponent.getComponent())
        over->mouseExit (e);
    mouseOverComponent = nullptr;

    if (eventType == RemoteInputEvent::mouseDown)
        keyTarget = nullptr;

    hideTooltip();
    tooltipText.clear();

    switch (eventType)
    {
        case RemoteInputEvent::mouseDown:        target.mouseDown (e); break;
        case RemoteInputEvent::mouseUp:          target.mouseUp (e); break;
        case RemoteInputEvent::mouseMove:        target.mouseMove (e); break;
        case RemoteInputEvent::mouseDoubleClick: target.mouseDoubleClick (e); break;
        default: break;
    }
}

juce::MouseEvent RemoteEditorHost::makeEvent (juce::Point<int> position, juce::Point<int> downPosition, int clicks,
                                              bool dragged) const
{
    // Every event names the window as its component and originator, at the position relative to its target.
    auto* top = window.getComponent();
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), modifiers,
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, top, top, time, downPosition.toFloat(), time, clicks, dragged);
}

//==============================================================================
juce::TooltipWindow* RemoteEditorHost::findTooltipWindow() const
{
    // Only the editor's direct children are searched; a tooltip window nested deeper is not found.
    if (editor != nullptr)
        for (auto* child : editor->getChildren())
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
                return tip;
    return nullptr;
}

void RemoteEditorHost::hideTooltip()
{
    if (auto* tip = findTooltipWindow())
        tip->hideTip();
}

void RemoteEditorHost::render()
{
    // While the flag is up the image thread may still be reading the image. Returning before
    // takeDamage() leaves the damage in the tracker for a later pass.
    if (frameReady.load())
        return;

    const int w = window->getWidth(), h = window->getHeight();
    if (! FrameReply::isValidSize (w, h))
        return;   // nothing the shell could show

    if (! frameImage.isValid() || frameImage.getWidth() != w || frameImage.getHeight() != h)
    {
        frameImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        paintWhole = true;
    }

    juce::RectangleList<int> area;
    if (damage != nullptr && editor != nullptr)
    {
        area = damage->takeDamage();
        // Damage is in editor coordinates and the image in window coordinates: with the editor at
        // (0, 20), an area at y 5 moves to y 25.
        area.offsetAll (window->getLocalPoint (editor, juce::Point<int>()));
    }

    const auto now = clock();
    // The regular whole frame also catches changes for which no repaint was asked.
    if (paintWhole || now - lastWholeFrame >= wholeFrameEveryMs)
    {
        area = juce::RectangleList<int> (window->getLocalBounds());
        paintWhole = false;
        lastWholeFrame = now;
    }
    area.clipTo (window->getLocalBounds());

    if (! area.isEmpty())
    {
        juce::Graphics g (frameImage);
        g.reduceClipRegion (area);
        window->paintEntireComponent (g, true);
    }

    // Rows outside the painted area are as the image thread sent them last: it compares only these.
    const auto painted = area.getBounds();
    // The rows must be set before frameReady is raised, since the flag hands both them and the
    // image over. An area from y 10 with height 30 gives rows 10 up to but not including 40; an
    // empty area still hands over a frame, with no rows.
    readyRows = area.isEmpty() ? juce::Range<int>() : juce::Range<int> (painted.getY(), painted.getBottom());
    frameReady.exchange (true);
}

void RemoteEditorHost::watchSize()
{
    const int w = window->getWidth(), h = window->getHeight();

    // A size change soon after attach() is recorded below but not reported: a window going from
    // 800 to 900 wide within the delay leaves lastWidth at 900 and the flag down.
    if (clock() - creationTime >= sizeWatchDelayMs && (w != lastWidth || h != lastHeight))
        sizeChanged = true;

    lastWidth = w;
    lastHeight = h;
}
