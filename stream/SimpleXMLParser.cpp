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

bool SimpleXMLParser::processElementName(Str& name, Ptr<Table>& attributes) const {
  std::string tag;
  std::getline(in, tag, '>');
  std::istringstream words(tag);
  std::string word;
  if (words >> word) name = Str(XMLProtocol::restoreFromXML(word));
  if (!tag.empty() && !words.eof()) {
    attributes = makePtr<Table>(name);
    std::string attribute;
    for (;;) {
      attribute.clear();
      words >> attribute;
      if (!getAttributes(attribute, attributes)) break;
    }
  }
  return !tag.empty();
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

}  // namespace VX
