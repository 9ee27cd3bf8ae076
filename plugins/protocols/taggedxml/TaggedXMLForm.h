#pragma once
// What the tagged-XML writer and reader share: the limits a reader accepts (so a writer never produces a
// document its reader refuses), the keys the format can carry, and the text a cell is written as.
#include <cstddef>
#include <string>

#include "base/Status.h"
#include "base/Str.h"
#include "stream/Sink.h"
#include "table/Bounds.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX::taggedxml {

// How deeply tables may nest, attribute tables counted as a level of their own.
inline constexpr int MaximumDepth = 256;
// How many indices the "__Empty" numbers of a whole document may make its tables grow by.
inline constexpr std::size_t MaximumEmptyGrowth = std::size_t(1) << 24;
// An index made that way costs some 90 bytes however short: a reader makes no more of them than
// MaximumUnreadIndices beyond the key elements it has read, so that a few elements naming far indices cannot
// make it allocate what a document of millions of elements would.
inline constexpr std::size_t MaximumUnreadIndices = std::size_t(1) << 18;
// The most cell elements a save writes: room for tables of millions of rows, but a bound. A nested table is
// written out at every cell that holds it, so a table whose cells share tables level after level would
// otherwise make a document far larger than the table.
inline constexpr std::size_t MaximumCells = std::size_t(1) << 26;

static_assert(MaximumEmptyGrowth == Bounds::UnreadCells && MaximumUnreadIndices == Bounds::UnreadIndices);
static_assert(std::size_t(MaximumDepth) <= Bounds::FileDepth && MaximumCells == Bounds::StoredCells);

// False for a key the reader would take for a structure element or an empty-key marker, or would split
// into words: "Table", "Attributes", a text beginning with "/" or "__Empty", or holding white space
// other than the blank (which is escaped).
bool keyCarried(std::string const& key);
// False for a table name holding white space other than the blank.
bool nameCarried(std::string const& name);

// The key text of index i (Cell::keyText, so that a number key reads back as exactly itself; empty when the key
// has no text form).
Str keyText(Table const& table, std::size_t index);

// The text of a cell that holds no table: precision -1, except that a number whose whole-number text
// would not read back as the same number is written in the exact "##" form.
Str cellText(Cell const& cell);

// The exact "##" form of a number, appended to out.
void appendExactText(std::string& out, double value);

// The text of a cell that holds no table as the writer writes it, escaped without blanks, appended to out:
// whole numbers of the 32-bit range as their digits and numbers plainly apart from a whole number in the
// exact form, made here at once; a number next to a whole number as cellText gives it, which checks that its
// text reads back.
void appendCellText(std::string& out, Cell const& cell);
// The length of what appendCellText appends, without making it. Without exact, the most it may take where
// telling costs more: a text the most its escapes can make of it, a number Cell::NumberTextRoom. held: the length of
// the text itself when the cell is a text or an error, else 0.
std::size_t cellTextLength(Cell const& cell, bool exact, std::size_t& held);

// Refuses, before anything is written, a table that contains itself, one whose document would hold more
// than MaximumCells cell elements or write more bytes than TablePathCount's bound for what it holds (a
// nested table written at every cell that holds it, every element with its escaped key twice, its missing
// cells too, and its escaped text), or one that the reader would not read back as written (keys, names, depth,
// empty-key numbers; in any table it writes, two indices of one key text, a key that is a table, or a table in an
// index without a key text after another such index, each distinct table's keys checked once). attributes, when
// given, stands for the table's own attribute table. A table it takes sets the limit of sink, when given, to that
// bound (Sink::limit), so that the sink stops a save that writes more whatever was weighed. With leftTexts, the
// weighing may take the save without reading the table's own texts (TablePathCount::leaveSavedTexts): *leftTexts is
// then the table's storage, whose texts' written bytes the writer hands the sink as it writes them (Sink::allowHeld),
// and null otherwise.
Status inspect(Table const& table, Table const* attributes, Sink* sink = nullptr,
               TableImplementation const** leftTexts = nullptr);

// The table's attribute table with persistence overlaid under "Persistence" (existing entries kept,
// nested tables overlaid in turn); the table itself is not changed.
Ptr<Table> mergePersistence(Table const& table, Ptr<Table> const& persistence);

}  // namespace VX::taggedxml
