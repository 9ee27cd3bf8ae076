/*
 * Keeps a process-wide atomic count; a reader seeing note()'s raise also sees writes made before
 * it.
 */
#include "environment/PluginChanges.h"

#include <atomic>

namespace VX {

namespace {

std::atomic<std::uint64_t> g_changes{0};

}  // namespace

std::uint64_t PluginChanges::count() { return g_changes.load(std::memory_order_acquire); }

void PluginChanges::note() { g_changes.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace VX
