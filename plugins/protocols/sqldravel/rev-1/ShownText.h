#pragma once
// A stored text as the nested-table protocol's messages name it.
#include <string>

#include "base/Str.h"

namespace VX {

// The text in double quotes, one longer than SqlText::EchoedLiteral bytes cut there on a character's edge and
// followed by "...", so that a message naming a long key or tag stays short.
std::string shownText(Str const& text);

}  // namespace VX
