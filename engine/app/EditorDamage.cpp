/*
 * Tracks which parts of the editor need repainting and, while caching is on, paints only those
 * parts into a software image that is then drawn whole. invalidate() feeds two records that are
 * used up separately: damage grows until takeDamage() empties it, and cacheValid shrinks until
 * paint() fills it again. Taking the damage therefore does not make the cache fresh.
 */
#include "EditorDamage.h"

EditorDamage::EditorDamage (juce::Component& e) : editor (e)
{
}

EditorDamage::~EditorDamage() = default;

void EditorDamage::setCaching (bool shouldCache)
{
    if (shouldCache == caching)
        return;
    caching = shouldCache;
    releaseResources();
    damage.add (editor.getLocalBounds());
}

juce::RectangleList<int> EditorDamage::takeDamage()
{
    juce::RectangleList<int> taken;
    taken.swapWith (damage);
    return taken;
}

void EditorDamage::paint (juce::Graphics& g)
{
    // Not through the component's own paintWithinParentContext: that would come back here.
    if (! caching)
    {
        editor.paintEntireComponent (g, false);
        return;
    }

    const auto bounds = editor.getLocalBounds();
    if (bounds.isEmpty())
        return;
    if (cache.getBounds() != bounds)
    {
        cache = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
        cacheValid.clear();
    }
    if (! cacheValid.containsRectangle (bounds))
    {
        juce::RectangleList<int> stale (bounds);
        stale.subtract (cacheValid);
        juce::Graphics cg (cache);
        cg.reduceClipRegion (stale);
        // The image has an alpha channel, so old pixels left in place would show through anything
        // translucent painted over them.
        for (const auto& r : stale)
            cache.clear (r);
        editor.paintEntireComponent (cg, true);
        cacheValid = juce::RectangleList<int> (bounds);
    }
    g.drawImageAt (cache, 0, 0);
}

bool EditorDamage::invalidateAll()
{
    damage.clear();
    damage.add (editor.getLocalBounds());
    cacheValid.clear();
    return true;
}

bool EditorDamage::invalidate (const juce::Rectangle<int>& area)
{
    // A list of small rectangles costs more to clip to than the area around them.
    constexpr int mostRectangles = 32;
    damage.add (area.getIntersection (editor.getLocalBounds()));
    // The 33rd rectangle collapses the list into one bounding rectangle; cacheValid below still
    // loses only the area itself.
    if (damage.getNumRectangles() > mostRectangles)
        damage = juce::RectangleList<int> (damage.getBounds());
    cacheValid.subtract (area);
    return true;
}

void EditorDamage::releaseResources()
{
    cache = juce::Image();
    cacheValid.clear();
}
