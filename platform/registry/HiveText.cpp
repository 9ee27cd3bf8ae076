/*
 * Converts a hive between its text form and the in-memory maps that the registry calls read and
 * edit. parseHive reads the text line by line. Each section header goes through checkKeyPath and
 * HiveData::ensure, and each name=value line goes through parseQuoted into KeyData::set on the
 * most recent section's key. formatHive walks the keys map in folded-path order and writes every
 * name and value through quote, the inverse of parseQuoted, so any byte string survives a write
 * and a later read. Every lookup in both structures uses foldName, while the stored path and name
 * keep the case they were first written with.
 */
#include "platform/registry/HiveText.h"

#include "platform/registry/Registry.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace VX::Reg::detail {

namespace {

// Decodes one well-formed UTF-8 character at s[i]; false for a byte that does not start one.
bool decodeUtf8(std::string_view s, size_t i, char32_t& cp, size_t& len) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  // Smallest code point each sequence length may carry, so overlong forms fail: C0 80 decodes to
  // 0, which is below 0x80 and is refused.
  char32_t min;
  if (c < 0x80) {
    cp = c;
    len = 1;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F, len = 2, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F, len = 3, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07, len = 4, min = 0x10000;
  } else {
    return false;
  }
  // A sequence cut off by the end of the string fails instead of reading past it.
  if (i + len > s.size()) return false;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Surrogates and values above U+10FFFF are refused, e.g. F4 90 80 80 decodes to 0x110000.
  return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Writes the shortest form. Its only caller passes values that decodeUtf8 accepted or that
// UpperCase returned, and both are Unicode scalar values.
void encodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Upper-casing must not depend on the process locale, so it uses its own UTF-8 locale.
class UpperCase {
public:
  // newlocale can fail and leave locale_ null; operator() then leaves every non-ASCII character
  // unchanged.
  UpperCase() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0))) {}
  ~UpperCase() {
    if (locale_) freelocale(locale_);
  }
  UpperCase(UpperCase const&) = delete;
  UpperCase& operator=(UpperCase const&) = delete;

  char32_t operator()(char32_t cp) const {
    // ASCII is mapped without the locale, so ASCII folding works even when the locale could not be
    // created.
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - ('a' - 'A') : cp;
    if (!locale_) return cp;
    wint_t up = towupper_l(static_cast<wint_t>(cp), locale_);
    // A mapping outside the scalar range falls back to the input, so encodeUtf8 is never handed a
    // surrogate or an oversized value.
    return (up <= 0x10FFFF && !(up >= 0xD800 && up <= 0xDFFF)) ? static_cast<char32_t>(up) : cp;
  }

private:
  locale_t locale_;
};

UpperCase const& upperCase() {
  // Built once on first use (C++ guarantees thread-safe initialisation of function statics) and
  // freed at exit.
  static UpperCase const instance;
  return instance;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void skipBlanks(std::string_view line, size_t& i) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects i on the opening quote. On success, i is just past the closing quote and out holds the
// unescaped bytes. Runs between escapes are appended whole. It fails on a missing opening quote,
// on a line that ends before the closing quote, on an unknown escape, or on a \x that lacks two
// hex digits.
bool parseQuoted(std::string_view line, size_t& i, std::string& out) {
  out.clear();
  if (i >= line.size() || line[i] != '"') return false;
  for (++i; i < line.size(); ++i) {
    size_t plain = i;
    while (plain < line.size() && line[plain] != '"' && line[plain] != '\\') ++plain;
    if (plain == line.size()) return false;
    out.append(line.substr(i, plain - i));
    i = plain;
    if (line[i] == '"') {
      ++i;
      return true;
    }
    // A backslash as the line's last character has nothing to escape.
    if (++i >= line.size()) return false;
    switch (line[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Guards both digit reads. For "\x4", the second digit is the closing quote, and hexDigit
        // gives -1 for it.
        if (i + 2 >= line.size()) return false;
        int hi = hexDigit(line[i + 1]), lo = hexDigit(line[i + 2]);
        if (hi < 0 || lo < 0) return false;
        // e.g. \x41 gives 4*16+1 = 65, 'A'.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// "Software\\Maker" gives "Maker"; a path without a backslash is returned whole.
std::string_view lastSegment(std::string_view path) {
  size_t cut = path.rfind('\\');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Folds only the asked name; each stored Value already carries its folded name in the index. The
// returned pointer points into values, so a later set or erase may invalidate it.
Value const* KeyData::find(std::string_view name) const {
  auto it = index.find(foldName(name));
  return it == index.end() ? nullptr : &values[it->second];
}

Value* KeyData::find(std::string_view name) {
  return const_cast<Value*>(static_cast<KeyData const*>(this)->find(name));
}

// A name that folds to a stored one keeps the stored spelling and position; only its data changes.
// New names are appended, so values stay in first-written order.
void KeyData::set(std::string_view name, std::string data) {
  std::string folded = foldName(name);
  auto it = index.find(folded);
  if (it != index.end()) {
    values[it->second].data = std::move(data);
    return;
  }
  index.emplace(folded, values.size());
  values.push_back(Value{std::string(name), std::move(data), std::move(folded)});
}

// Erasing from the vector shifts every later value down one place, so the whole index is rebuilt
// from the stored folded names.
bool KeyData::erase(std::string_view name) {
  auto it = index.find(foldName(name));
  if (it == index.end()) return false;
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
  index.clear();
  for (size_t i = 0; i < values.size(); ++i) index.emplace(values[i].folded, i);
  return true;
}

// The root lives under the empty folded path and has an empty stored path.
HiveData::HiveData() { keys.emplace(std::string(), KeyData{}); }

KeyData* HiveData::find(std::string_view path) {
  auto it = keys.find(foldPath(path));
  return it == keys.end() ? nullptr : &it->second;
}

// Walks the segments from the root. Each new child is built on the existing parent's stored path,
// so earlier case wins: with "SOFTWARE" stored as "Software", ensure("software\\Maker") adds
// "Software\\Maker". An empty path returns the root.
KeyData& HiveData::ensure(std::string_view path) {
  KeyData* key = &keys.at(std::string());
  std::string stored;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    std::string childPath = stored.empty() ? std::string(segment) : stored + '\\' + std::string(segment);
    // try_emplace leaves an existing key and its stored path untouched.
    auto [it, added] = keys.try_emplace(foldPath(childPath));
    if (added) it->second.path = childPath;
    key = &it->second;
    stored = key->path;
    start = end + 1;
  }
  return *key;
}

void HiveData::erase(std::string_view path) {
  std::string folded = foldPath(path);
  // The trailing backslash makes only true descendants match: deleting "A" removes "A\\DEEP" but
  // not the siblings "A B" or "AB". All strings sharing a prefix sit in one contiguous run of the
  // ordered map, starting at lower_bound.
  std::string prefix = folded + '\\';
  keys.erase(folded);
  for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.starts_with(prefix);) it = keys.erase(it);
  // Puts the root back when the erased path was "", which removes the root's own entry and values.
  keys.try_emplace(std::string());
}

// For the root the prefix is empty, so every key is scanned. Only keys whose remainder has no
// backslash are direct children: for "Software", "SOFTWARE\\A\\DEEP" leaves "A\\DEEP" and is
// skipped. Names are the stored last segments, in folded order.
std::vector<std::string> HiveData::children(std::string_view path) const {
  std::string folded = foldPath(path);
  std::string prefix = folded.empty() ? std::string() : folded + '\\';
  std::vector<std::string> names;
  for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.starts_with(prefix); ++it) {
    std::string_view rest = std::string_view(it->first).substr(prefix.size());
    if (!rest.empty() && rest.find('\\') == std::string_view::npos) names.emplace_back(lastSegment(it->second.path));
  }
  return names;
}

std::string foldName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  UpperCase const& upper = upperCase();
  // ASCII takes the byte path. Valid UTF-8 is upper-cased and re-encoded. Any other byte is
  // copied, so even malformed names fold the same way each time. ß has no simple upper-case
  // mapping, so "Größe" folds to "GRÖßE", not "GRÖSSE".
  for (size_t i = 0; i < name.size();) {
    char c = name[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
      ++i;
      continue;
    }
    char32_t cp;
    size_t len;
    if (decodeUtf8(name, i, cp, len)) {
      encodeUtf8(upper(cp), out);
      i += len;
    } else {
      out += name[i++];
    }
  }
  return out;
}

// Equal bytes answer without folding either side.
bool sameName(std::string_view a, std::string_view b) { return a == b || foldName(a) == foldName(b); }

std::string foldPath(std::string_view path) { return foldName(path); }

// Splits on backslashes. An empty segment comes from a leading, trailing or doubled separator:
// "\\Software" starts with one and "Software\\" ends with one.
int checkKeyPath(std::string_view path) {
  if (path.empty()) return Ok;
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment.empty() || segment == "..") return BadPathname;
    for (char c : segment)
      if (isControl(static_cast<unsigned char>(c))) return BadPathname;
    if (end == std::string_view::npos) return Ok;
    start = end + 1;
  }
}

// Stops at the first bad line; out then holds whatever was parsed before it.
int parseHive(std::string_view text, HiveData& out, int* badLine) {
  out = HiveData();
  // A byte-order mark is skipped only at the very start of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  // Records the 1-based count of lines read so far, comment and blank lines included.
  auto bad = [&] {
    if (badLine) *badLine = lineNumber;
    return BadDatabase;
  };
  KeyData* current = nullptr;
  std::string name, data;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // A last line without a newline is still read; a final newline ends the loop because pos then
    // equals the size.
    pos = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    size_t i = 0;
    skipBlanks(line, i);
    line.remove_prefix(i);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      // "[]" passes and names the root; a lone "[" or a missing closing bracket does not.
      if (line.size() < 2 || line.back() != ']') return bad();
      std::string_view path = line.substr(1, line.size() - 2);
      // The header is taken verbatim, with no unescaping, so every backslash in it separates
      // segments.
      if (checkKeyPath(path) != Ok) return bad();
      current = &out.ensure(path);
      continue;
    }
    // A value line before any section has no key to go into.
    if (!current) return bad();
    i = 0;
    // An unquoted @ names the default value, the empty name. A quoted "@" is an ordinary name.
    if (line.front() == '@') {
      name.clear();
      i = 1;
    } else if (!parseQuoted(line, i, name)) {
      return bad();
    }
    skipBlanks(line, i);
    if (i >= line.size() || line[i] != '=') return bad();
    ++i;
    skipBlanks(line, i);
    if (!parseQuoted(line, i, data)) return bad();
    skipBlanks(line, i);
    if (i != line.size()) return bad();
    // A later line for a name already set replaces its data but keeps the case of the first
    // spelling, even across two headers for one key.
    current->set(name, std::move(data));
    // Gives data a defined state again after the move.
    data = std::string();
  }
  return Ok;
}

// Each valid multi-byte UTF-8 character is copied whole. Each byte at or above 0x80 that does not
// start one becomes \xHH on its own, so "\xff\xfe" becomes \xFF\xFE. No escape leaves a raw
// newline in the output, so each value stays on one line.
std::string quote(std::string_view raw) {
  static char const hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(raw.size() + 2);
  out += '"';
  for (size_t i = 0; i < raw.size();) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    char32_t cp;
    // Escaped branches advance one byte. decodeUtf8 sets len only for the copy branch, and is
    // never called for ASCII.
    size_t len = 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (isControl(c) || (c >= 0x80 && !decodeUtf8(raw, i, cp, len))) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out.append(raw.substr(i, len));
      i += len;
      continue;
    }
    ++i;
  }
  out += '"';
  return out;
}

// Folded-path order puts each section after its parent's. Sections are separated by a blank line.
// The root is written only when it has values, while empty keys keep a header so they survive a
// reload. The default value is written as a bare @.
std::string formatHive(HiveData const& hive) {
  std::string out;
  for (auto const& [folded, key] : hive.keys) {
    if (folded.empty() && key.values.empty()) continue;
    if (!out.empty()) out += '\n';
    out += '[';
    out += key.path;
    out += "]\n";
    for (Value const& v : key.values) {
      out += v.name.empty() ? std::string("@") : quote(v.name);
      out += '=';
      out += quote(v.data);
      out += '\n';
    }
  }
  return out;
}

}  // namespace VX::Reg::detail
