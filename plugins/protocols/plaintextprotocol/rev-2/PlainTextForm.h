#pragma once
// The words of the plain-text table form and the text a cell is written as. Shared by both revisions'
// writers and by the reader, so that what one writes the other reads.
#include <cstddef>
#include <string>

#include "base/Str.h"
#include "table/Bounds.h"
#include "table/Cell.h"

namespace VX::plaintext {

inline constexpr char DataIdentifier[] = "Data";
inline constexpr char AttributesIdentifier[] = "Attributes";
inline constexpr char TableIdentifier[] = "Table";
inline constexpr char EndIdentifier[] = "End";
inline constexpr char ColumnIdentifier[] = "Col";
inline constexpr char RowIdentifier[] = "Row";
inline constexpr char TableFlag[] = "TBL##";
inline constexpr char TableNameTag[] = "Name";
inline constexpr char RowColSeperator[] = ":";
inline constexpr char ValueSeperator[] = " - ";
inline constexpr char LengthPrefix[] = "[String]=";

// What a reader accepts, and so what a writer may produce. The cells the tables of a read grow to may
// exceed the cell lines read so far by MaximumUnreadCells at most: a line may claim cells it does not
// hold (those before it in its index, the indices before its own), but a file cannot make a reader
// allocate much more than it holds. MaximumDepth bounds how deeply attribute blocks nest inside each
// other and tables inside tables.
inline constexpr std::size_t MaximumUnreadCells = std::size_t(1) << 24;
// An index no line names (one before a line's own) costs some 90 bytes however short: the indices a read
// leaves without cells may exceed the cell lines read by MaximumUnreadIndices at most, so that a few lines
// naming far indices cannot make a reader allocate what a file of millions of lines would.
inline constexpr std::size_t MaximumUnreadIndices = std::size_t(1) << 18;
// Both weigh what a read builds from what it reads (table/ReadGrowth.h), never the places its tables span
// (indices times width): a ragged table, a long index beside many short ones, loads as it was saved.
inline constexpr int MaximumDepth = 256;
// The most cell lines a save writes: room for tables of millions of rows (a load of that many takes about
// 1.5 GB), but a bound. A nested table is written out at every cell that holds it, so a table whose cells
// share tables level after level would otherwise make a file far larger than the table.
inline constexpr std::size_t MaximumCells = std::size_t(1) << 26;

static_assert(MaximumUnreadCells == Bounds::UnreadCells && MaximumUnreadIndices == Bounds::UnreadIndices);
static_assert(std::size_t(MaximumDepth) <= Bounds::FileDepth && MaximumCells == Bounds::StoredCells);

// The text of a cell that holds no table. Numbers are written in the general form with 16 significant
// digits; where that form would not read back as the same number the shortest form that does is used
// instead. With lengthForm, a text the reader could not take back line by line or would mistake for a
// table reference or a length form gets "[String]=" + its byte length + " " in front. False when the cell
// has no text form (it is then left out).
bool cellText(Cell const& cell, bool lengthForm, Str& text);

// The same text appended to out; false, with nothing appended, when the cell has no text form.
bool appendCellText(Cell const& cell, bool lengthForm, std::string& out);

// The length of the text appendCellText appends, without making it; false when the cell has no text form.
// Without exact, the most it may take where telling costs more: a number Cell::NumberTextRoom, a text its
// length form wherever that is written. held: the length of the text itself when the cell is a text or an
// error, else 0.
bool cellTextLength(Cell const& cell, bool lengthForm, bool exact, std::size_t& length, std::size_t& held);

}  // namespace VX::plaintext
