#include "stream/XMLProtocol.h"

#include <array>
#include <cstring>

namespace VX {

XMLProtocol::XMLProtocol() : Protocol(1) {}
XMLProtocol::XMLProtocol(XMLProtocol const& other) = default;
XMLProtocol::~XMLProtocol() = default;

std::string XMLProtocol::makeXMLSafe(std::string const& text, bool escapeSpaces) {
  std::string out;
  appendXMLSafe(out, text, escapeSpaces);
  return out;
}

namespace {

// The characters that may get an entity, told by a table; most texts hold none, and runs between them are
// copied whole.
constexpr auto Marked = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'&', '<', '>', '\'', '"', ' '}) table[c] = true;
  return table;
}();

char const* entity(char c, bool escapeSpaces) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\'': return "&apos;";
    case '"': return "&quot;";
    case ' ': return escapeSpaces ? "&sp;" : nullptr;
    default: return nullptr;
  }
}

static_assert(sizeof "&quot;" - 1 == XMLProtocol::MostEscaped && sizeof "&apos;" - 1 == XMLProtocol::MostEscaped,
              "the longest entity");

}  // namespace

void XMLProtocol::appendXMLSafe(std::string& out, std::string_view text, bool escapeSpaces) {
  std::size_t const n = text.size();
  std::size_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!Marked[static_cast<unsigned char>(text[i])]) continue;
    char const* replacement = entity(text[i], escapeSpaces);
    if (!replacement) continue;
    out.append(text.data() + run, i - run).append(replacement);
    run = i + 1;
  }
  out.append(text.data() + run, n - run);
}

std::size_t XMLProtocol::xmlSafeLength(std::string_view text, bool escapeSpaces) {
  std::size_t length = text.size();
  for (char c : text) {
    if (!Marked[static_cast<unsigned char>(c)]) continue;
    if (char const* replacement = entity(c, escapeSpaces)) length += std::strlen(replacement) - 1;
  }
  return length;
}

std::string XMLProtocol::restoreFromXML(std::string const& text) {
  // Most words and values hold no entity at all.
  if (text.find('&') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t const n = text.size();
  std::size_t i = 0;
  // True, and the cursor moved past the name, when the text at the cursor starts with name.
  auto take = [&](char const* name) {
    std::size_t len = std::strlen(name);
    if (text.compare(i, len, name) != 0) return false;
    i += len;
    return true;
  };
  while (i < n) {
    char c = text[i];
    if (c != '&') {
      out.push_back(c);
      ++i;
      continue;
    }
    ++i;
    // An unrecognised name after a, g, l, q or s drops the '&' and keeps the letters; any other
    // character keeps the '&'. This is the stored format's rule, so it is kept as it is.
    char next = i < n ? text[i] : '\0';
    switch (next) {
      case 'a':
        if (take("amp"))
          out.push_back('&');
        else if (take("apos"))
          out.push_back('\'');
        break;
      case 'g':
        if (take("gt")) out.push_back('>');
        break;
      case 'l':
        if (take("lt")) out.push_back('<');
        break;
      case 'q':
        if (take("quot")) out.push_back('"');
        break;
      case 's':
        if (take("sp")) out.push_back(' ');
        break;
      default: out.push_back('&');
    }
    if (i < n && text[i] == ';') ++i;
  }
  return out;
}

}  // namespace VX
