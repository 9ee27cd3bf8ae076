#pragma once
// A count for tests, kept out of Cell's interface: numbers and the empty value live in the cell itself,
// and the algebra, the stored forms and the displays never make an object for one. Only an interface that
// must receive an implementation (Cell::implementationShare) makes one, and each it makes is counted here.
#include <cstdint>

#include "include/Export.h"

namespace VX {

// How many objects Cell::implementationShare has made for cells holding their value themselves, on any
// thread, since vx was loaded.
VX_EXPORT std::uint64_t inlineObjectsMade() noexcept;

}  // namespace VX
