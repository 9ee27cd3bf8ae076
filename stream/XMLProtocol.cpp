#include "stream/XMLProtocol.h"

#include <cstring>

namespace VX {

XMLProtocol::XMLProtocol() : Protocol(1) {}
XMLProtocol::XMLProtocol(XMLProtocol const& other) = default;
XMLProtocol::~XMLProtocol() = default;

std::string XMLProtocol::makeXMLSafe(std::string const& text, bool escapeSpaces) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '\'': out.append("&apos;"); break;
      case '"': out.append("&quot;"); break;
      case ' ':
        if (escapeSpaces)
          out.append("&sp;");
        else
          out.push_back(c);
        break;
      default: out.push_back(c);
    }
  }
  return out;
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
