#pragma once
// The safe forms in which outside names and values enter SQL text, and the split of a long insert into
// statements the server accepts. Shared by the SQL sink and the SQL protocols.
#include <cstddef>
#include <string>
#include <vector>

#include "base/Str.h"

namespace VX {

class Cell;

namespace SqlText {

// "[" + name with every "]" doubled + "]".
Str identifier(Str const& name);
// "'" + text with every "'" doubled + "'".
Str literal(Str const& text);
// The cell's text form as the protocols write it (precision 0), with numbers in Cell::numberText's general form;
// a nested table gives an empty text.
Str cellText(Cell const& cell);
// The same text into out, for writers filling one buffer per value (a text cell's text without a copy between).
void cellText(Cell const& cell, std::string& out);
// The length of that text, without making it; without exact, a number's is the most it may take
// (Cell::NumberTextRoom). held: the length of the text itself when the cell is a text or an error, else 0.
std::size_t cellTextLength(Cell const& cell, bool exact, std::size_t& held);
// The keyword of a value without text, and its length, which a save weighs for each it writes.
inline constexpr char const Null[] = "NULL";
inline constexpr std::size_t NullLength = sizeof Null - 1;
// A numeric cell bare, any other cell as a literal of its text (an empty cell as '').
Str value(Cell const& cell);
// The arena's identifier, "..", and the table's identifier.
Str target(Str const& arena, Str const& table);

// A statement as a message echoes it: each quoted literal longer than EchoedLiteral bytes cut to about that
// many, followed by "...' (N bytes)", so that a failed insert of long values names its rows without carrying
// them.
inline constexpr std::size_t EchoedLiteral = 64;
Str echo(Str const& statement);

// The most rows SQL Server takes in one insert ... values.
inline constexpr std::size_t MaxInsertRows = 1000;

// An insert text after its target: " (columns) values (row),(row)...". The statements to send, each the text
// before the first row followed by at most maxRows rows joined by ","; the scan skips quoted literals and
// bracketed names. No statement when the text has a values clause without rows, or holds only blanks; a text
// that is no values clause is sent unchanged.
std::vector<Str> splitInsert(Str const& text, std::size_t maxRows = MaxInsertRows);

}  // namespace SqlText
}  // namespace VX
