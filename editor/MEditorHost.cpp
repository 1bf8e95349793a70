/*
 * Keeps one process-wide pointer to the current host, which a constructor claims only while it is
 * null and a destructor clears only if it is its own.
 */
#include "MEditorHost.h"

#include <atomic>

namespace
{
    std::atomic<MEditorHost*> currentHost { nullptr };
}

MEditorHost::MEditorHost() noexcept
{
    // The exchange overwrites its first argument when it fails, so it needs a local variable.
    MEditorHost* none = nullptr;
    currentHost.compare_exchange_strong (none, this);
}

MEditorHost::~MEditorHost()
{
    MEditorHost* self = this;
    currentHost.compare_exchange_strong (self, nullptr);
}

MEditorHost* MEditorHost::getCurrent() noexcept
{
    return currentHost.load();
}
