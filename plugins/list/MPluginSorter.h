#pragma once

#include "PluginDescription.h"

namespace mirvo
{

/** Orders descriptions for the list's sort methods: the method's key first, then the name. */
struct PluginSorter
{
    PluginSorter (int sortMethod, bool forwards) noexcept : method (sortMethod), direction (forwards ? 1 : -1) {}

    int compare (const PluginDescription& a, const PluginDescription& b) const;

    bool operator() (const PluginDescription& a, const PluginDescription& b) const { return compare (a, b) < 0; }

    int method;
    int direction;
};

} // namespace mirvo
