// EditorDamage: the areas of the remote editor that asked to be repainted since the last frame.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Installed as the editor's cached image, so every repaint() of the editor or of anything inside it passes
    through here (the window has no peer, so nothing else hears of them). It collects the repainted areas
    and paints the editor either directly or, while caching is on, through an image of it that only the
    repainted areas are painted into again (what JUCE's buffered-to-image painting does).

    It cannot see what changes without a repaint: a component moved or removed in a window that is not
    showing. The host therefore renders everything after input, a rebuild or a resize, and now and then. */
class EditorDamage : public juce::CachedComponentImage
{
public:
    explicit EditorDamage (juce::Component& editor);
    ~EditorDamage() override;

    /** Paints the editor through a cached image (while the shell's pointer is outside it) or not. */
    void setCaching (bool shouldCache);
    bool isCaching() const noexcept   { return caching; }

    /** The areas repainted since the last call, in the editor's coordinates; empties the list. */
    juce::RectangleList<int> takeDamage();

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& editor;
    bool caching = false;
    juce::Image cache;                  // while caching: the editor as last painted
    juce::RectangleList<int> cacheValid;
    juce::RectangleList<int> damage;

    JUCE_DECLARE_NON_COPYABLE (EditorDamage)
};
