#pragma once
// SimpleXMLParser: a small reader that walks a stream of tags and values one tag at a time. It knows
// tags, their name="value" words and the text between tags; comments, CDATA, namespaces and nesting
// rules are the callers' business. It reports through its boolean results only and never throws.
#include <istream>
#include <string>

#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Cell;
class Table;

class VX_EXPORT SimpleXMLParser {
public:
  // Keeps the stream (not owned; it must outlive the parser) and skips up to and including the first '<'.
  explicit SimpleXMLParser(std::istream& in);
  // A copy reads from the same stream.
  SimpleXMLParser(SimpleXMLParser const& other) = default;
  virtual ~SimpleXMLParser();

  // True when the first word of text is exactly "<?xml" and the text goes on after it.
  static bool isXML(Str const& text);

  // Reads one tag up to its '>': name is its first word, unescaped (a closing tag keeps its '/'), or empty for a
  // tag of blanks; when anything follows that word, attributes becomes a new table named after the element
  // holding the name="value" words. True when the tag text was not empty.
  bool processElementName(Str& name, Ptr<Table>& attributes) const;
  // The same reading of a tag's text already taken from the stream (without its '<' and '>').
  static bool readTag(std::string const& tag, Str& name, Ptr<Table>& attributes);
  // The raw text up to the next '<' (consumed), as a cell read from the text; always true.
  bool processElementValue(Cell& value) const;
  bool processElement(Str& name, Ptr<Table>& attributes, Cell& value) const;
  // Appends one name="value" word to the attribute table; false for a word that carries no value.
  bool getAttributes(std::string const& word, Ptr<Table>& attributes) const;

  // The stream read from.
  std::istream& stream() const noexcept { return in; }

private:
  std::istream& in;
};

}  // namespace VX
