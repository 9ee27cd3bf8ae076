#pragma once
// Splits a statement of the accepted dialect into tokens. Literals are kept exactly as written (their quote
// escapes resolved); they never become part of the text the database parses.
#include <string>
#include <string_view>
#include <vector>

namespace VX::Odbc {

struct Token {
  enum class Kind {
    Word,    // a plain name or keyword
    Name,    // a delimited name: [x] with "]]" escapes, or "x" with doubled quotes
    String,  // 'x' or N'x' with doubled quotes
    Number,  // digits with an optional fraction and exponent
    Symbol,  // punctuation and operators
    End
  };
  Kind kind = Kind::End;
  std::string text;   // the name or literal without its delimiters, the word, number or symbol
  size_t offset = 0;  // where it starts in the statement

  bool is(std::string_view symbol) const { return kind == Kind::Symbol && text == symbol; }
  bool isWord(std::string_view word) const;
  bool isName() const { return kind == Kind::Word || kind == Kind::Name; }
};

// Throws SqlError (a syntax error) for an unterminated literal or name, or a character outside the dialect, and
// checkName's error for a name too long.
std::vector<Token> tokenize(std::string_view statement);

// The longest name (of a database, table, column, alias or procedure) in UTF-16 characters, as on the server.
inline constexpr size_t MaxNameLength = 128;

// Throws SqlError 42000 (Msg 103), quoting the name's first MaxNameLength characters, for a longer name.
void checkName(std::string_view name);

}  // namespace VX::Odbc
