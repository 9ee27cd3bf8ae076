#pragma once
// npos: as an index or item argument of table addressing it means "append"; as a result, "none".
#include <cstddef>

namespace VX {
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);
}  // namespace VX
