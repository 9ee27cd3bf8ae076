#pragma once
// Every figure that bounds what a call may cost, in one place, each with why. One rule holds throughout: what a
// call costs (time, memory, bytes written) grows with what its table holds, and each bound is checked where the
// cost is paid: the walk, the reader as its tables grow, the call that pads, the sink. The headers that check a
// bound name it after their own use (TableWalk::MaxDepth, TablePathCount::ByteBoundFloor, TablePlaces::Floor,
// xlbridge::MaximumResultCells, ...) and take its figure from here; each stored form keeps its own maxima, since
// they belong to its files, and ties them to these with static_assert.
#include <cstddef>

namespace VX::Bounds {

// Walks through nested tables recurse once a level: deeper than this they stop with "Tables nested deeper than
// 1000 levels" rather than run out of stack.
inline constexpr std::size_t WalkDepth = 1000;
// A walk that takes each distinct table once may still meet a table again at each path that holds it (pairs that
// differ, failing tables, a display or a clone of shared tables): beyond this many repeats it stops.
inline constexpr std::size_t WalkVisits = std::size_t(1) << 16;

// How deeply a file form nests tables: well within WalkDepth, so every walk reaches the bottom of what a file
// loads.
inline constexpr std::size_t FileDepth = 256;

// The most cells a save writes (cell lines, elements or rows): room for tables of millions of rows, whose load
// takes about 1.5 GB, while a table whose cells share tables level after level cannot make a file far larger
// than itself. A worksheet range read into a table spans at most as many, and a padded result may always be
// this large.
inline constexpr std::size_t StoredCells = std::size_t(1) << 26;

// The bytes a save may write: SaveByteMultiple times what its table holds (escapes, repeated keys, numbers as
// text), and SaveByteFloor (256 MB) at least, so that a small table may still share a nested table among many
// cells. A text or table held by many cells counts once in what a table holds and is written out at each.
inline constexpr std::size_t SaveByteMultiple = 64;
inline constexpr std::size_t SaveByteFloor = std::size_t(1) << 28;

// A text held by many cells counts once in what its table holds, though a save writes it out at each: the
// readers share the cell of a text met again (a column of a few categories) only up to this length, so a file of
// long repeated texts loads as unshared texts and saves back as it was read. Escaped six times over, with a
// line's or an element's frame, such a text still writes within SaveByteMultiple times a cell's own bytes.
inline constexpr std::size_t SharedText = 128;

// A reader builds the indices and items a line names, so a line naming a far item makes every item before it:
// what a read builds may pass what it has read by this many cells (256 MB of cells) at most.
inline constexpr std::size_t UnreadCells = std::size_t(1) << 24;
// An index no line names costs some 90 bytes however short: a read leaves at most this many such indices beyond
// the lines it has read.
inline constexpr std::size_t UnreadIndices = std::size_t(1) << 18;

// A result padded to its table's width (a copy, a transpose, a sort, an append, the cell-wise algebra) costs a
// cell a place: it may hold PadMultiple places a cell of its tables that holds a value (an empty cell weighs
// nothing, as in a save), and StoredCells (a gigabyte of cells) whatever they hold. A sheet a user fills pads to a
// few hundred places a value at most (one long column beside a few hundred short ones, each short column padded
// to the long one); a small file naming far places holds a few values, so what it pads to stays within
// StoredCells.
inline constexpr std::size_t PadMultiple = 512;

// A worksheet value costs some 48 bytes here and as much again in the host: an array result of this many values
// costs about what a table of StoredCells cells does.
inline constexpr std::size_t ResultValues = std::size_t(1) << 24;

// Validation lists a row for each failure: it stops after this many, each row costing a few hundred bytes.
inline constexpr std::size_t ValidationFailures = std::size_t(1) << 20;

// How long, in milliseconds, one save may hold a table's editions while another save of the table waits for them.
// A save holds them while it writes its two files and commits them, well under a second for tables of ordinary
// size; one that holds them longer is stopped or stalled (a debugger, a stalled mount) and must not hold up the
// table's other saves without a word: the waiting save is refused, having changed nothing, and may be tried
// again. A save of a table of millions of rows may hold them longer; a save beside it is refused so too. Saves
// that follow one another start the wait again each time, however long they go on. A load never waits.
inline constexpr std::size_t SaveWaitMilliseconds = 5000;

static_assert(FileDepth <= WalkDepth, "what a file loads, every walk reaches");
static_assert(6 * SharedText + 256 <= SaveByteMultiple * 16, "a shared text writes within the save's bound");
static_assert(ResultValues * 4 == StoredCells, "an array result costs what a stored table does");

}  // namespace VX::Bounds
