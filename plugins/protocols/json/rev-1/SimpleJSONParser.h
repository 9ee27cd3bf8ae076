#pragma once
// SimpleJSONParser: reads a JSON table document into tokens (jsmn) and walks them as name and value
// pairs. The document begins with the two words { and "Dravel".
#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Cell;
class Table;

class VX_EXPORT SimpleJSONParser {
public:
  // One token as the tokenizer gives it: kind, start offset, end offset (one past), number of children.
  struct Token {
    std::int32_t type;
    std::int32_t start;
    std::int32_t end;
    std::int32_t size;
  };
  enum TokenType : std::int32_t { Undefined = 0, Object = 1, Array = 2, String = 3, Primitive = 4 };

  // Reads the rest of the stream (white space kept) and tokenises it; with wrap, the text is put after
  // an opening '{ "Dummy Header" : "",' so a fragment of pairs reads as one object. Throws Except when
  // the tokenizer rejects the text.
  SimpleJSONParser(std::istream& in, bool wrap);
  // Copies get their own tokens and walk independently.
  SimpleJSONParser(SimpleJSONParser const& other) = default;
  SimpleJSONParser& operator=(SimpleJSONParser const& other) = default;
  virtual ~SimpleJSONParser();

  // Reads two words; true when they are exactly { and "Dravel" and the stream goes on after them.
  static bool isJSON(std::stringstream& s);

  // The next name and value; false when the tokens are used up or the next token cannot start a pair.
  bool processObject(Str& name, std::size_t& position, Cell& value);
  // The JSON reader has no tags or attribute words: these do nothing.
  bool processElementName(Str& name, Ptr<Table>& attributes) const;
  bool processElementValue(Cell& value) const;
  bool getAttributes(std::string const& word, Ptr<Table>& attributes) const;

  // The number of tokens the document gave.
  std::size_t tokenCount() const { return count; }

private:
  Str text(std::size_t k) const;

  std::vector<Token> tokens;
  std::size_t count = 0;
  std::string document;
  std::size_t cursor = 0;
};

}  // namespace VX
