/*
 * Turns a statement into tokens in one left-to-right pass. It skips whitespace and both comment
 * forms, and the list always ends with an End token whose offset is the statement's length. Quoted
 * literals and delimited names go through delimited, which resolves doubled delimiters. Plain
 * words, bracketed names and quoted names are each checked by checkName, which measures length in
 * UTF-16 units through utf16Units. The first bad character or unclosed literal throws a SqlError
 * with state 42000, so no partial token list is ever returned.
 */
#include "platform/odbc/Lexer.h"

#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Text.h"

namespace VX::Odbc {

// Only Word tokens can match, so a delimited name such as [select] is never taken for a keyword.
bool Token::isWord(std::string_view word) const { return kind == Kind::Word && sameNoCase(text, word); }

namespace {

bool isWordStart(unsigned char c) {
  // Every byte at or above 0x80 counts as a word character, so a UTF-8 name's lead and
  // continuation bytes are taken whole without decoding.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@' || c == '#' || c >= 0x80;
}

// Digits and '$' may continue a word but not start one, so "a1$" is one word while "1a" falls to
// the number branch and is refused there.
bool isWordPart(unsigned char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void unterminated(char const* what, size_t offset) {
  // The position is reported 1-based: an opening quote at offset 0 is "character 1".
  throw SqlError("42000", 105,
                 std::string("Unclosed ") + what + " starting at character " + std::to_string(offset + 1) + ".");
}

// Reads a delimited text whose closing delimiter is escaped by doubling it; `i` is just past the opening one.
std::string delimited(std::string_view s, size_t& i, char close, char const* what, size_t start) {
  std::string out;
  for (;;) {
    // Example: for 'it''s' with i at 1, the first find stops at the doubled quote, "it" and one
    // quote are appended, and i moves to 5; the next find stops at the last quote, "s" is appended
    // and "it's" is returned.
    size_t end = s.find(close, i);
    // The error uses start, the opening delimiter's offset, rather than i, so it points to where
    // the literal began.
    if (end == std::string_view::npos) unterminated(what, start);
    out.append(s.substr(i, end - i));
    if (end + 1 < s.size() && s[end + 1] == close) {
      out += close;
      i = end + 2;
    } else {
      i = end + 1;
      return out;
    }
  }
}

// A UTF-8 character's length in UTF-16 units: four bytes make a surrogate pair; a stray byte counts as one.
size_t utf16Units(std::string_view text, size_t i, size_t& bytes) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  bytes = 1;
  while (bytes < n && i + bytes < text.size() && (static_cast<unsigned char>(text[i + bytes]) & 0xC0) == 0x80) ++bytes;
  // Only a complete four-byte sequence counts as two units; a truncated one counts as one.
  return bytes == 4 ? 2 : 1;
}

}  // namespace

void checkName(std::string_view name) {
  // A UTF-8 character never takes more UTF-16 units than bytes, so a name of at most MaxNameLength
  // bytes cannot be too long.
  if (name.size() <= MaxNameLength) return;
  size_t units = 0, i = 0;
  while (i < name.size()) {
    size_t bytes = 0;
    size_t more = utf16Units(name, i, bytes);
    // The loop stops before the character that would cross the limit, so i ends at the byte length
    // of the longest prefix that fits. A name of 129 ASCII letters stops at i = 128 and the error
    // quotes those 128.
    if (units + more > MaxNameLength) break;
    units += more;
    i += bytes;
  }
  // Reaching the end means the name fits even though it has more bytes than the limit, as 128
  // two-byte characters (256 bytes, 128 units) do.
  if (i == name.size()) return;
  throw SqlError("42000", 103,
                 "The identifier that starts with '" + std::string(name.substr(0, i)) +
                     "' is too long. Maximum length is " + std::to_string(MaxNameLength) + ".");
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      size_t end = s.find('\n', i);
      // A "--" comment with no newline runs to the end of the statement and is never an error.
      i = end == std::string_view::npos ? s.size() : end + 1;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) unterminated("comment", i);
      i = end + 2;
      continue;
    }
    Token t;
    t.offset = i;
    // N is a prefix only when a quote follows at once; otherwise N starts a word. The prefix is
    // not recorded in the token.
    if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'')) {
      size_t start = i;
      i += c == '\'' ? 1 : 2;
      t.kind = Token::Kind::String;
      t.text = delimited(s, i, '\'', "quotation mark", start);
    } else if (c == '[') {
      size_t start = i++;
      t.kind = Token::Kind::Name;
      t.text = delimited(s, i, ']', "bracket", start);
      // The length check runs after escapes are resolved, so "]]" counts as one character.
      checkName(t.text);
    } else if (c == '"') {
      size_t start = i++;
      t.kind = Token::Kind::Name;
      t.text = delimited(s, i, '"', "quoted name", start);
      checkName(t.text);
    } else if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
      size_t start = i;
      while (i < s.size() && isDigit(s[i])) ++i;
      if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
      }
      // The exponent is taken only when a digit follows the optional sign. Otherwise i stays on
      // the 'e', and the check below throws: "1e+" reports "1e".
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
          i = j;
          while (i < s.size() && isDigit(s[i])) ++i;
        }
      }
      // The error quotes the number plus the byte that follows it: "12ab" gives "12a".
      if (i < s.size() && isWordStart(static_cast<unsigned char>(s[i])))
        throw SqlError("42000", 102, "Incorrect syntax near '" + std::string(s.substr(start, i - start + 1)) + "'.");
      t.kind = Token::Kind::Number;
      t.text = std::string(s.substr(start, i - start));
    } else if (isWordStart(static_cast<unsigned char>(c))) {
      size_t start = i;
      while (i < s.size() && isWordPart(static_cast<unsigned char>(s[i]))) ++i;
      t.kind = Token::Kind::Word;
      t.text = std::string(s.substr(start, i - start));
      checkName(t.text);
    } else {
      // Two-character operators are tried first so that "<=" is not split. At the statement's end
      // substr yields one character and no operator matches.
      static constexpr std::string_view two[] = {"<=", ">=", "<>", "!="};
      t.kind = Token::Kind::Symbol;
      for (auto op : two)
        if (s.substr(i, 2) == op) {
          t.text = std::string(op);
          break;
        }
      if (t.text.empty()) {
        if (std::string_view("(),.*=<>;+-/%?").find(c) == std::string_view::npos)
          throw SqlError("42000", 102, "Incorrect syntax near '" + std::string(1, c) + "'.");
        t.text = std::string(1, c);
      }
      // The position advances by the symbol's length, one or two bytes.
      i += t.text.size();
    }
    tokens.push_back(std::move(t));
  }
  // The End token has empty text and sits at s.size(); an empty statement yields only this token.
  Token end;
  end.offset = s.size();
  tokens.push_back(end);
  return tokens;
}

}  // namespace VX::Odbc
