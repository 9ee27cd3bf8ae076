#pragma once
// XMLProtocol: base of the XML-based protocols; the XML text constants and the escaping both ways.
// The escaping is the stored format: the blank has an entity of its own ("&sp;") so that a value with
// blanks travels as one word through the word-by-word tag reader.
#include <string>
#include <string_view>

#include "base/Str.h"
#include "include/Export.h"
#include "stream/Protocol.h"

namespace VX {

class VX_EXPORT XMLProtocol : public Protocol {
public:
  XMLProtocol();
  XMLProtocol(XMLProtocol const& other);
  XMLProtocol& operator=(XMLProtocol const& other) = default;
  ~XMLProtocol() override;

  // Replaces & < > ' " by their entities, and blanks too when escapeSpaces; one pass, left to right.
  static std::string makeXMLSafe(std::string const& text, bool escapeSpaces);
  // The same, appended to out; a text with nothing to replace is appended as it is, in one piece.
  static void appendXMLSafe(std::string& out, std::string_view text, bool escapeSpaces);
  // The length of what appendXMLSafe appends, without making it.
  static std::size_t xmlSafeLength(std::string_view text, bool escapeSpaces);
  // The most a byte of text may take once escaped: the longest entity.
  static constexpr std::size_t MostEscaped = 6;
  // The reverse, in one pass; an entity decodes with or without its ';'.
  static std::string restoreFromXML(std::string const& text);

protected:
  static const Str Encoding8859;
  static const Str XMLEndDeclaration;
  static const Str XMLStartDeclaration;
  static const Str XMLVersion;
  static const Str XMLDeclaration;
  static const Str Escape;
  static const Str EscapeTerminator;
  static const Str Ampersand;
  static const Str LessThan;
  static const Str GreaterThan;
  static const Str Space;
  static const Str Apostrophe;
  static const Str Quote;
};

}  // namespace VX
