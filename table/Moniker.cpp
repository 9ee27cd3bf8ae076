/*
 * Stores only a name, which moniker() and name() both answer; checkMoniker accepts any text.
 */
#include "table/Moniker.h"

namespace VX {

Moniker::Moniker() = default;

Moniker::Moniker(Str const& name) : m_name(name) {}

Moniker::~Moniker() = default;

Str Moniker::create(Str const& name) {
  m_name = name;
  return moniker();
}

Str Moniker::moniker() { return m_name; }

Str Moniker::name() { return m_name; }

bool Moniker::checkMoniker(Str const&) const { return true; }

// Discards its text, so moniker() keeps answering the stored name.
void Moniker::moniker(Str const&) {}

}  // namespace VX
