/*
 * Keeps a per-thread stack of load and unload scopes: each constructor pushes itself as innermost
 * and each destructor restores the previous one, so scopes must end in reverse order of creation.
 */
#include "environment/PluginScope.h"

namespace VX::PluginScope {

namespace {

thread_local Scope* innermost = nullptr;

}  // namespace

Scope::Scope(Current const& current) : m_current(current), m_previous(innermost) { innermost = this; }

Scope::~Scope() { innermost = m_previous; }

Current current() { return innermost ? innermost->m_current : Current(); }

Load::Load(Str const& path) : Scope(Current{true, false, this, path}) {}

Load::~Load() {
  // A module that did not load leaves no vendor of its code behind.
  if (m_done) return;
  if (std::map<Str, VendorStore>* all = stores())
    for (auto& kind : *all) kind.second.eraseOwned(this);
}

// Acts once; later calls and the destructor then leave the registrations alone.
void Load::loaded(void const* module) {
  if (m_done) return;
  m_done = true;
  if (std::map<Str, VendorStore>* all = stores())
    for (auto& kind : *all) kind.second.reown(this, module);
}

Unload::Unload(void const* module) : Scope(Current{true, true, module, Str()}) {}

}  // namespace VX::PluginScope
