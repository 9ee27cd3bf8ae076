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

// Throws SqlError (a syntax error) for an unterminated literal or name, or a character outside the dialect.
std::vector<Token> tokenize(std::string_view statement);

}  // namespace VX::Odbc
