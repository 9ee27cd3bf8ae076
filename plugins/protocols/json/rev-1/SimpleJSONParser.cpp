#include "plugins/protocols/json/rev-1/SimpleJSONParser.h"

#include <climits>
#include <iterator>

#include "base/Report.h"
#include "base/Status.h"
#include "table/Cell.h"
#include "table/Except.h"

// The tokenizer defines its functions in its header: this is the one file that includes it.
#define JSMN_STATIC
#include <jsmn.h>

namespace VX {

namespace {

constexpr char WrapPrefix[] = "{ \"Dummy Header\" : \"\",";

[[noreturn]] void refuse(Str const& message, int line) {
  throw Except(Report(Status::makeError(message), Str("simplejsonparser"), line));
}

}  // namespace

SimpleJSONParser::SimpleJSONParser(std::istream& in, bool wrap) {
  if (wrap) document.assign(WrapPrefix);
  document.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The tokenizer keeps offsets and counts in int: a larger text would give wrong tokens.
  if (document.size() > static_cast<std::size_t>(INT_MAX))
    refuse(Str("Invalid format JSON document reported from JSMN parser : document too large"), __LINE__);

  jsmn_parser parser;
  jsmn_init(&parser);
  std::size_t capacity = 1;
  capacity *= 2;
  std::vector<jsmntok_t> found(capacity);
  int result = jsmn_parse(&parser, document.data(), document.size(), found.data(), static_cast<unsigned>(capacity));
  // The tokenizer stops where it ran out of tokens and keeps only indices, so it resumes after growing.
  while (result == JSMN_ERROR_NOMEM) {
    capacity *= 2;
    found.resize(capacity);
    result = jsmn_parse(&parser, document.data(), document.size(), found.data(), static_cast<unsigned>(capacity));
  }
  if (result < 0)
    refuse(Str("Invalid format JSON document reported from JSMN parser : ") + Str::asString(result), __LINE__);

  count = static_cast<std::size_t>(result);
  tokens.reserve(count);
  for (std::size_t k = 0; k < count; ++k)
    tokens.push_back(Token{static_cast<std::int32_t>(found[k].type), found[k].start, found[k].end, found[k].size});
}

SimpleJSONParser::~SimpleJSONParser() = default;

bool SimpleJSONParser::isJSON(std::stringstream& s) {
  std::string first, second;
  s >> first >> second;
  return first == "{" && second == "\"Dravel\"" && !s.eof();
}

Str SimpleJSONParser::text(std::size_t k) const {
  Token const& t = tokens[k];
  return Str(document.data() + t.start, static_cast<std::size_t>(t.end - t.start));
}

// Written as a loop: a "TableValues" array hands over to its first element with a fresh position, and a
// key whose value is an unclaimed object or array hands over to that value. Recursing there would let a
// document nest as deep as the stack allows.
bool SimpleJSONParser::processObject(Str& name, std::size_t& position, Cell& value) {
  std::size_t inner = 0;
  std::size_t* at = &position;
  for (;;) {
    if (cursor >= count) return false;
    std::size_t const k = cursor;
    *at = static_cast<std::size_t>(tokens[k].end);
    cursor = k + 1;
    switch (tokens[k].type) {
      case Object: {
        if (k + 1 >= count) return false;
        name = text(k + 1);
        cursor = k + 2;
        if (name == "Table" && cursor < count && tokens[cursor].type == Object) cursor += 2;
        if (cursor >= count) return false;
        value = Cell(text(cursor));
        ++cursor;
        return true;
      }
      case String: {
        Str const key = text(k);
        if (key == "TableValues") {
          if (k + 1 >= count || tokens[k + 1].type != Array) return false;
          *at = static_cast<std::size_t>(tokens[k + 1].end);
          cursor = k + 2;
          at = &inner;
          continue;
        }
        if (k + 1 >= count) return false;
        std::int32_t const next = tokens[k + 1].type;
        if (next == String || next == Primitive) {
          value = Cell(text(k + 1));
          name = key;
          cursor = k + 2;
          *at = cursor < count ? static_cast<std::size_t>(tokens[cursor].start) : document.size();
          return true;
        }
        if (name == "Table" || key == "Attributes") {
          name = key;
          *at = static_cast<std::size_t>(tokens[k + 1].end);
          if (next == Object) cursor = k + 3;
          if (cursor >= count) return false;
          value = Cell(text(cursor));
          ++cursor;
          return true;
        }
        continue;
      }
      default: return false;
    }
  }
}

bool SimpleJSONParser::processElementName(Str&, Ptr<Table>&) const { return false; }
bool SimpleJSONParser::processElementValue(Cell&) const { return true; }
bool SimpleJSONParser::getAttributes(std::string const&, Ptr<Table>&) const { return false; }

}  // namespace VX
