/*
 * Builds the SQL text the protocols send: bracketed identifiers and quoted literals with the
 * closing character doubled, and cell values as bare numbers or literals. findValues and
 * skipQuoted scan a statement while stepping over quoted literals and bracketed names, so a
 * "values" or parenthesis inside data is not taken for syntax. splitInsert uses that scan to cut a
 * long insert into statements of at most maxRows rows. echo shortens long literals in a statement
 * so that it can go into a message.
 */
#include "plugins/protocols/sqldrav/SqlText.h"

#include <algorithm>
#include <string>

#include "base/AnalyticDouble.h"
#include "table/Cell.h"

namespace VX::SqlText {

namespace {

// Doubling the closer keeps the text inside the quotes: "a]b" with brackets becomes "[a]]b]", and
// "it's" with quotes becomes "'it''s'".
Str enclosed(Str const& text, char open, char close) {
  std::string const& in = text.str();
  std::string out;
  out.reserve(in.size() + 2);
  out.push_back(open);
  for (char c : in) {
    out.push_back(c);
    if (c == close) out.push_back(c);
  }
  out.push_back(close);
  return Str(std::move(out));
}

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Past a quoted literal or bracketed name that starts at i (with its doubled closing character); npos when
// it does not end.
std::size_t skipQuoted(std::string const& s, std::size_t i) {
  // A bracket closes with "]" and a quote with itself; a doubled closer, as in 'it''s', is stepped
  // over as data, so "'it''s' x" from 0 returns 7.
  char close = s[i] == '[' ? ']' : s[i];
  for (std::size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != close) continue;
    if (j + 1 < s.size() && s[j + 1] == close) {
      ++j;
      continue;
    }
    return j + 1;
  }
  return std::string::npos;
}

bool opensQuoted(char c) { return c == '\'' || c == '[' || c == '"'; }

// The keyword "values" at nesting depth 0, outside literals and names: the position after it, else npos.
std::size_t findValues(std::string const& s) {
  int depth = 0;
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (opensQuoted(c)) {
      i = skipQuoted(s, i);
      if (i == std::string::npos) return std::string::npos;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // The keyword must start and end a word, so "myvalues" and "valuesX" are not taken; depth 0
    // keeps a "values" inside parentheses out.
    if (depth == 0 && (c == 'v' || c == 'V') && (i == 0 || !isWordChar(s[i - 1])) && i + 6 <= s.size()) {
      static char const word[] = "values";
      bool match = true;
      // OR-ing 0x20 lowers ASCII capitals, so "VALUES" and "Values" match the lower-case word.
      for (std::size_t k = 0; k < 6 && match; ++k) match = (s[i + k] | 0x20) == word[k];
      if (match && (i + 6 == s.size() || !isWordChar(s[i + 6]))) return i + 6;
    }
    ++i;
  }
  return std::string::npos;
}

}  // namespace

Str identifier(Str const& name) { return enclosed(name, '[', ']'); }

Str literal(Str const& text) { return enclosed(text, '\'', '\''); }

Str cellText(Cell const& cell) {
  Str text;
  switch (cell.isA()) {
    // A nested table has no text form, so it gives an empty text.
    case TableCell: return text;
    case NumericCell: {
      AnalyticDouble n;
      cell.get(n).ignore();
      // An invalid number falls through to the generic text read below.
      if (n.isValid()) return Cell::numberText(n.value, true);
      break;
    }
    default: break;
  }
  cell.get(text, 0).ignore();
  return text;
}

void cellText(Cell const& cell, std::string& out) {
  // A text cell's own string is assigned straight into out, with no Str made by the other overload
  // in between.
  if (cell.isA() == StringCell)
    out.assign(cell.textOf()->str());
  else
    out = cellText(cell).str();
}

std::size_t cellTextLength(Cell const& cell, bool exact, std::size_t& held) {
  held = 0;
  switch (cell.isA()) {
    case TableCell: return 0;
    case StringCell:
    // held takes the stored length too, which tells the caller this text is the cell's own.
    case ErrorCell: return held = cell.textOf()->size();
    case NumericCell: {
      AnalyticDouble const n = cell.number();
      if (!n.isValid()) break;
      // Without exact, no digits are formatted; with exact, they are written to a stack buffer
      // only to be counted.
      if (!exact) return Cell::NumberTextRoom;
      char digits[Cell::NumberTextRoom];
      return Cell::numberText(n.value, digits, true);
    }
    default: break;
  }
  return cellText(cell).size();
}

Str value(Cell const& cell) {
  if (cell.isA() == NumericCell) {
    AnalyticDouble n;
    cell.get(n).ignore();
    // Only a finite number goes in bare: anything else would not read as a number.
    if (n.isValid()) return Cell::numberText(n.value, true);
  }
  return literal(cellText(cell));
}

Str target(Str const& arena, Str const& table) { return identifier(arena) + ".." + identifier(table); }

std::vector<Str> splitInsert(Str const& text, std::size_t maxRows) {
  std::string const& s = text.str();
  std::vector<Str> out;
  std::size_t after = findValues(s);
  // Without a values clause, a text of only blanks yields no statement and any other text goes out
  // unchanged.
  if (after == std::string::npos) {
    bool blank = true;
    for (char c : s) blank = blank && isBlank(c);
    if (!blank) out.push_back(text);
    return out;
  }
  // Each row: [start, end) from its "(" to past its ")".
  std::vector<std::pair<std::size_t, std::size_t>> rows;
  std::size_t i = after;
  while (i < s.size()) {
    char c = s[i];
    // Blanks and commas between rows are skipped, so "(1), (2)" and "(1),(2)" split alike.
    if (isBlank(c) || c == ',') {
      ++i;
      continue;
    }
    if (c != '(') {  // not a plain list of rows: leave it to the server
      out.push_back(text);
      return out;
    }
    std::size_t start = i;
    int depth = 0;
    // Quoted parts are stepped over, so a ")" inside a literal such as '(x)' does not end the row.
    while (i < s.size()) {
      char d = s[i];
      if (opensQuoted(d)) {
        i = skipQuoted(s, i);
        if (i == std::string::npos) break;
        continue;
      }
      ++i;
      if (d == '(') ++depth;
      if (d == ')' && --depth == 0) break;
    }
    // An unterminated literal or an unclosed row leaves the whole text for the server to judge.
    if (i == std::string::npos || depth != 0) {
      out.push_back(text);
      return out;
    }
    rows.emplace_back(start, i);
  }
  if (rows.empty()) return out;
  // A maxRows of 0 sets no limit.
  if (rows.size() <= maxRows || maxRows == 0) {
    out.push_back(text);
    return out;
  }
  // head is everything before the first row, for example " ([A]) values ", and it goes in front of
  // each batch; 2500 rows at 1000 give batches of rows 0–999, 1000–1999 and 2000–2499.
  std::string head = s.substr(0, rows.front().first);
  for (std::size_t first = 0; first < rows.size(); first += maxRows) {
    std::size_t last = std::min(rows.size(), first + maxRows);
    std::string statement = head;
    statement.reserve(head.size() + rows[last - 1].second - rows[first].first);
    for (std::size_t r = first; r < last; ++r) {
      // Rows are joined by "," alone, and the blanks between them in the text are dropped.
      if (r != first) statement.push_back(',');
      statement.append(s, rows[r].first, rows[r].second - rows[r].first);
    }
    out.emplace_back(std::move(statement));
  }
  return out;
}

Str echo(Str const& statement) {
  std::string const& text = statement.str();
  std::string out;
  // The reserve is capped at 64 KiB, since long literals shrink and a large statement need not be
  // reserved whole.
  out.reserve(std::min(text.size(), std::size_t(1) << 16));
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '\'') {
      out.push_back(text[at++]);
      continue;
    }
    // A literal runs to the quote that is not doubled; one left open runs to the end.
    std::size_t end = at + 1;
    for (; end < text.size(); ++end) {
      if (text[end] != '\'') continue;
      if (end + 1 < text.size() && text[end + 1] == '\'') {
        ++end;
        continue;
      }
      break;
    }
    // inside counts the bytes between the quotes, or up to the text's end for a literal left open.
    std::size_t const inside = std::min(end, text.size()) - at - 1;
    // A literal of 64 bytes or fewer is copied whole with its closing quote; a 700-byte one keeps
    // its first 64 bytes, and "...' (700 bytes)" follows them.
    if (inside <= EchoedLiteral) {
      out.append(text, at, std::min(end + 1, text.size()) - at);
    } else {
      // Cut before a character's continuation bytes, and not between the quotes of a doubled one.
      std::size_t cut = at + 1 + EchoedLiteral;
      while (cut > at + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      std::size_t quotes = 0;
      // An odd run of quotes just before the cut would leave half of a doubled quote, which reads
      // as the literal's end; stepping back one byte keeps the pair out.
      for (std::size_t k = cut; k > at + 1 && text[k - 1] == '\''; --k) ++quotes;
      if (quotes % 2) --cut;
      out.append(text, at, cut - at).append("...' (").append(std::to_string(inside)).append(" bytes)");
    }
    // For a literal left open, end is the text's size, so at passes the end and the loop stops.
    at = end + 1;
  }
  return Str(std::move(out));
}

}  // namespace VX::SqlText
