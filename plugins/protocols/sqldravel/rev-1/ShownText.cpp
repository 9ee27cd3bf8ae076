/*
 * Quotes a text for messages, cutting one longer than SqlText::EchoedLiteral bytes and marking the
 * cut with "...".
 */
#include "plugins/protocols/sqldravel/rev-1/ShownText.h"

#include "plugins/protocols/sqldrav/SqlText.h"

namespace VX {

std::string shownText(Str const& text) {
  std::string shown = text.str();
  if (shown.size() > SqlText::EchoedLiteral) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so stepping back over them puts the
    // cut before the character instead of inside it.
    std::size_t cut = SqlText::EchoedLiteral;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown.resize(cut);
    shown += "...";
  }
  return "\"" + shown + "\"";
}

}  // namespace VX
