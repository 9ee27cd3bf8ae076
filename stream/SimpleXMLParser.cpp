#include "stream/SimpleXMLParser.h"

#include <limits>
#include <sstream>

#include "stream/XMLProtocol.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

SimpleXMLParser::SimpleXMLParser(std::istream& input) : in(input) {
  in.ignore(std::numeric_limits<std::streamsize>::max(), '<');
}

SimpleXMLParser::~SimpleXMLParser() = default;

bool SimpleXMLParser::isXML(Str const& text) {
  std::istringstream words(text.str());
  std::string word;
  words >> word;
  return word == "<?xml" && !words.eof();
}

namespace {

// White space as a formatted read in the classic locale sees it.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next word of text from at, as a formatted string read finds it: at moves past the word.
// False when only white space is left.
bool nextWord(std::string const& text, std::size_t& at, std::size_t& begin, std::size_t& end) {
  std::size_t const n = text.size();
  while (at < n && blank(text[at])) ++at;
  if (at == n) return false;
  begin = at;
  while (at < n && !blank(text[at])) ++at;
  end = at;
  return true;
}

// Appends one name="value" word to the attribute table; false for a word that carries no value.
bool addAttribute(std::string const& word, Ptr<Table>& attributes) {
  if (word.empty() || !attributes) return false;
  std::size_t equals = word.find('=');
  if (equals == std::string::npos || equals + 1 == word.size()) return false;
  std::string key = XMLProtocol::restoreFromXML(word.substr(0, equals));
  std::string value;
  std::size_t open = word.find('"', equals + 1);
  if (open == std::string::npos) {
    value = word.substr(equals + 1);
  } else {
    std::size_t close = word.find('"', open + 1);
    value = close == std::string::npos ? word.substr(open + 1) : word.substr(open + 1, close - open - 1);
  }
  if (value.empty()) return false;
  attributes->at(Str(std::move(key)), npos) = Cell(Str(XMLProtocol::restoreFromXML(value)));
  return true;
}

}  // namespace

bool SimpleXMLParser::processElementName(Str& name, Ptr<Table>& attributes) const {
  std::string tag;
  std::getline(in, tag, '>');
  return readTag(tag, name, attributes);
}

bool SimpleXMLParser::readTag(std::string const& tag, Str& name, Ptr<Table>& attributes) {
  // Words are cut from the tag text in place: a string stream per tag cost more than the rest of the read.
  std::size_t at = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!nextWord(tag, at, begin, end)) {
    // A tag of blanks is a tag without a name.
    if (!tag.empty()) name = Str();
    return !tag.empty();
  }
  name = Str(XMLProtocol::restoreFromXML(tag.substr(begin, end - begin)));
  // Something after the first word, even blanks only, opens an attribute table.
  if (end < tag.size()) {
    attributes = makePtr<Table>(name);
    std::string word;
    for (;;) {
      if (nextWord(tag, at, begin, end))
        word.assign(tag, begin, end - begin);
      else
        word.clear();
      if (!addAttribute(word, attributes)) break;
    }
  }
  return true;
}

bool SimpleXMLParser::processElementValue(Cell& value) const {
  std::string text;
  std::getline(in, text, '<');
  value = Cell(Str(std::move(text)));
  return true;
}

bool SimpleXMLParser::processElement(Str& name, Ptr<Table>& attributes, Cell& value) const {
  if (!processElementName(name, attributes)) return false;
  return processElementValue(value);
}

bool SimpleXMLParser::getAttributes(std::string const& word, Ptr<Table>& attributes) const {
  return addAttribute(word, attributes);
}

}  // namespace VX
