/*
 * Turns a sorted array of plug-ins into a tree: groups with a shared key, the folders on disk, or
 * one flat level. Grouping relies on the input order, as a new group starts wherever the key
 * changes. The folder tree is built in full first and then loses its levels without plug-ins.
 */
#include "MPluginTree.h"

namespace mirvo
{

bool PluginTree::containsIdentifier (const juce::String& identifier) const
{
    for (auto& p : plugins)
        if (p.matchesIdentifierString (identifier))
            return true;

    for (auto* sub : subFolders)
        if (sub->containsIdentifier (identifier))
            return true;

    return false;
}

} // namespace mirvo

namespace mirvo
{

namespace
{
    // Uses up one path part per call: "A/B" goes to A with "B" left, then to B with nothing left,
    // where the plug-in is added.
    void addPlugin (PluginTree& tree, const PluginDescription& pd, const juce::String& path)
    {
        if (path.isEmpty())
        {
            tree.plugins.add (pd);
            return;
        }

        auto first = path.upToFirstOccurrenceOf ("/", false, false);
        auto rest = path.fromFirstOccurrenceOf ("/", false, false);

        for (int i = tree.subFolders.size(); --i >= 0;)
        {
            auto* sub = tree.subFolders.getUnchecked (i);

            // Case is ignored, so the spelling met first names the folder.
            if (sub->folder.equalsIgnoreCase (first))
            {
                addPlugin (*sub, pd, rest);
                return;
            }
        }

        auto* sub = tree.subFolders.add (new PluginTree());
        sub->folder = first;
        addPlugin (*sub, pd, rest);
    }

    // Folders that hold no plug-ins hand their sub-folders to their parent.
    void optimise (PluginTree& tree, bool joinNames)
    {
        // Runs backwards: sub-folders handed up are appended behind i and are already optimised,
        // so they need no second visit.
        for (int i = tree.subFolders.size(); --i >= 0;)
        {
            auto& sub = *tree.subFolders.getUnchecked (i);
            optimise (sub, joinNames || tree.subFolders.size() > 1);

            if (sub.plugins.isEmpty())
            {
                for (auto* s : sub.subFolders)
                {
                    // When empty folder Z holds W, this leaves "Z/W"; without joining, just "W".
                    if (joinNames)
                        s->folder = sub.folder + "/" + s->folder;

                    tree.subFolders.add (s);
                }

                // Lets go of the sub-folders without deleting them, as tree owns them now;
                // otherwise removing sub would delete them too.
                sub.subFolders.clear (false);
                tree.subFolders.remove (i);
            }
        }
    }

    void groupBy (PluginTree& root, const juce::Array<PluginDescription>& sorted, bool byCategory)
    {
        juce::String lastKey;
        auto current = std::make_unique<PluginTree>();

        for (auto& pd : sorted)
        {
            auto key = byCategory ? pd.category : pd.manufacturerName;

            if (key.trim().isEmpty())
                key = "Other";

            // The second test keeps the first plug-in from closing a group that is still empty.
            if (key != lastKey && ! current->plugins.isEmpty())
            {
                current->folder = lastKey;
                root.subFolders.add (current.release());
                current = std::make_unique<PluginTree>();
            }

            current->plugins.add (pd);
            lastKey = key;
        }

        // The loop closes a group when the next key differs, so the last one is closed here.
        if (! current->plugins.isEmpty())
        {
            current->folder = lastKey;
            root.subFolders.add (current.release());
        }
    }
}

std::unique_ptr<PluginTree> PluginTree::build (const juce::Array<PluginDescription>& sorted, int method)
{
    auto root = std::make_unique<PluginTree>();

    if (method == 2 || method == 3 || method == 4)
    {
        groupBy (*root, sorted, method == 2);
    }
    else if (method == 5)
    {
        for (auto& pd : sorted)
        {
            auto path = pd.fileOrIdentifier.replaceCharacter ('\\', '/').upToLastOccurrenceOf ("/", false, false);

            // "C:/VST" becomes "/VST", so equal folders on different drives share one branch.
            if (path.substring (1, 2) == ":")
                path = path.substring (2);

            addPlugin (*root, pd, path);
        }

        // Starts without joining, so a shared prefix disappears: "/VST/A" and "/VST/B" leave A and
        // B at the top.
        optimise (*root, false);
    }
    else
    {
        root->plugins = sorted;
    }

    return root;
}

} // namespace mirvo
