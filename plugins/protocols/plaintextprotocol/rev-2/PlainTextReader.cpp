#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/ReadGrowth.h"
#include "table/TableImplementation.h"

namespace VX::plaintext {

namespace {

constexpr std::size_t BlockSize = std::size_t(1) << 16;

// White space as the classic locale's stream extraction sees it.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

Status endOfTable() { return Status::makeWarning(Str("End of Table found")); }

// A section whose marker was read ends with its own end marker: text that stops before it was cut short,
// and what was read of it is not the table that was written.
Str cutShort(Str const& identifier) { return Str("Plain text ends before the end of its ") + identifier + " section"; }

void dropLeadingBlanks(std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
}

// The "[String]=" length: an optional sign and decimal digits after the prefix. False when there is no
// number or it is negative; then the cell is read from its whole text.
bool lengthOf(std::string const& text, std::size_t& length, std::size_t& after) {
  std::size_t i = sizeof LengthPrefix - 1;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isDigit(text[i])) return false;
  std::size_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i)
    value = value > std::numeric_limits<std::size_t>::max() / 20 ? value : value * 10 + (text[i] - '0');
  if (negative && value != 0) return false;
  length = value;
  after = i;
  return true;
}

// The decimal digits that begin the eight bytes at p: how many (8 when all are), and, when fewer, their
// value. Each byte is told apart and the digits are combined in pairs, fours and eights within one word.
[[gnu::always_inline]] inline std::size_t eightDigits(char const* p, std::size_t& value) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
  std::uint64_t const values = word ^ 0x3030303030303030u;  // a digit's byte becomes its value
  // The top bit of each byte that is no digit: its value is above 9. A carry from a byte that is no
  // digit reaches only bytes after it, which are not counted.
  std::uint64_t const others = ((values + 0x7676767676767676u) | values) & 0x8080808080808080u;
  std::size_t const count = others == 0 ? 8 : std::size_t(std::countr_zero(others)) / 8;
  if (count == 0 || count == 8) return count;
  std::uint64_t x = values << (64 - 8 * count);  // the digits alone, the first in the lowest byte kept
  x = ((x & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  x = ((x & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  x = ((x & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
  value = static_cast<std::size_t>(x);
  return count;
}

// After the word "Row" of a cell line as the writer writes it: " j: Col i -", then the line's end or white
// space. True with p just past the dash; numbers above limit are refused. Bytes up to stop (end or beyond)
// may be read, so that an item number of many digits is read eight bytes at once. Both are made part of the
// loops that read a line each: as calls they cost a load some 7% more instructions.
[[gnu::always_inline]] inline bool writtenNumbers(char const*& p, char const* end, char const* stop, std::size_t limit,
                                                  std::size_t& j, std::size_t& i) {
  constexpr std::string_view between = ": Col ";
  auto digits = [&](std::size_t& value, bool many) {
    if (p == end || !isDigit(*p)) return false;
    if (std::size_t count = 0; many && stop - p >= 8 && (count = eightDigits(p, value)) < 8) {
      p += count;
      return value <= limit;
    }
    value = 0;
    do {
      value = value * 10 + static_cast<std::size_t>(*p++ - '0');
      if (value > limit) return false;
    } while (p < end && isDigit(*p));
    return true;
  };
  if (p == end || *p != ' ') return false;
  ++p;
  if (!digits(j, true) || std::size_t(end - p) < between.size() || std::string_view(p, between.size()) != between)
    return false;
  p += between.size();
  if (!digits(i, false) || end - p < 2 || p[0] != ' ' || p[1] != '-' || (end - p > 2 && !isSpace(p[2]))) return false;
  p += 2;
  return true;
}

}  // namespace

Reader::Reader(std::istream& stream, Options options)
    : in(stream), readAhead(options.readAhead), revisionOne(options.revisionOne) {
  if (readAhead) block.resize(BlockSize);
}

Status Reader::refuse(char const* text) { return refuse(Str(text)); }

Status Reader::refuse(Str const& text) {
  if (fatal.ok()) fatal = Status::makeError(text);
  return fatal;
}

bool Reader::nextLineAhead() {
  char const* from = block.data() + blockAt;
  if (void const* found = std::memchr(from, '\n', blockHeld - blockAt)) {
    std::size_t const length = static_cast<std::size_t>(static_cast<char const*>(found) - from);
    blockAt += length + 1;
    line = std::string_view(from, length);
    return true;
  }
  // The line runs on into the next block, or ends the stream without a line end.
  carry.assign(from, blockHeld - blockAt);
  blockAt = blockHeld = 0;
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    blockHeld = buffer ? static_cast<std::size_t>(buffer->sgetn(block.data(), std::streamsize(block.size()))) : 0;
    if (blockHeld == 0) {
      line = carry;
      return !carry.empty();
    }
    if (void const* found = std::memchr(block.data(), '\n', blockHeld)) {
      std::size_t const length = static_cast<std::size_t>(static_cast<char const*>(found) - block.data());
      carry.append(block.data(), length);
      blockAt = length + 1;
      line = carry;
      return true;
    }
    carry.append(block.data(), blockHeld);
  }
}

bool Reader::nextLine() {
  bool const read = readAhead ? nextLineAhead() : static_cast<bool>(std::getline(in, held));
  if (!readAhead) line = held;
  if (!read) {
    line = std::string_view();
    at = 0;
    inLine = false;
    return false;
  }
  at = 0;
  inLine = true;
  ++lineCount;
  return true;
}

bool Reader::atEnd() {
  for (;;) {
    if (inLine) {
      while (at < line.size() && isSpace(line[at])) ++at;
      if (at < line.size()) return false;
      inLine = false;  // the line end is white space too
    }
    if (!nextLine()) return true;
  }
}

bool Reader::word(std::string& out) {
  out.clear();
  if (atEnd()) return false;
  std::size_t start = at;
  while (at < line.size() && !isSpace(line[at])) ++at;
  out.assign(line.substr(start, at - start));
  return true;
}

std::string_view Reader::wordView() {
  if (atEnd()) return std::string_view();
  std::size_t start = at;
  while (at < line.size() && !isSpace(line[at])) ++at;
  return std::string_view(line.data() + start, at - start);
}

std::string_view Reader::restView() {
  if (!inLine && !nextLine()) return std::string_view();
  inLine = false;
  return std::string_view(line.data() + at, line.size() - at);
}

bool Reader::restOfLine(std::string& out) {
  if (!inLine && !nextLine()) {
    out.clear();
    return false;
  }
  out.assign(line.substr(at));
  inLine = false;
  return true;
}

int Reader::number(std::size_t& value) {
  if (atEnd()) return 0;
  char c = line[at];
  if (c == '+' || c == '-') return -1;
  if (!isDigit(c)) return 0;
  value = 0;
  std::size_t const limit = cellBudget();
  bool tooLarge = false;
  for (; at < line.size() && isDigit(line[at]); ++at) {
    if (value > limit) tooLarge = true;
    if (!tooLarge) value = value * 10 + static_cast<std::size_t>(line[at] - '0');
  }
  return tooLarge || value > limit ? -1 : 1;
}

bool Reader::cellLine(std::size_t& j, std::size_t& i, std::string_view& text) {
  if (!inLine) return false;
  char const* p = line.data() + at;
  char const* const end = line.data() + line.size();
  auto word = [&] {
    while (p < end && isSpace(*p)) ++p;
    if (p == end) return false;
    while (p < end && !isSpace(*p)) ++p;
    return true;
  };
  std::size_t const limit = cellBudget();
  auto number = [&](std::size_t& value) {
    while (p < end && isSpace(*p)) ++p;
    if (p == end || !isDigit(*p)) return false;
    value = 0;
    for (; p < end && isDigit(*p); ++p) {
      value = value * 10 + static_cast<std::size_t>(*p - '0');
      if (value > limit) return false;
    }
    return true;
  };
  auto done = [&] {
    text = std::string_view(p, static_cast<std::size_t>(end - p));
    inLine = false;
    return true;
  };
  // The line as the writer writes it, " j: Col i - text", read without looking for words.
  if (writtenNumbers(p, end, end, limit, j, i)) return done();
  p = line.data() + at;
  if (!number(j) || !word() || !word() || !number(i) || !word()) return false;
  return done();
}

TableImplementation::Index* Reader::Gathered::findEarlier(std::size_t i) {
  if (falling) {
    if (numbers.empty() || i < numbers.back()) return nullptr;
    falling = false;
    where.reserve(numbers.size() * 2);
    for (std::size_t k = 0; k < numbers.size(); ++k) where.emplace(numbers[k], k);
  }
  auto found = where.find(i);
  return found == where.end() ? nullptr : &indices[found->second];
}

TableImplementation::Index& Reader::Gathered::add(std::size_t i) {
  if (!falling) where.emplace(i, numbers.size());
  numbers.push_back(i);
  named = std::max(named, i + 1);
  return indices.emplace_back();
}

std::vector<TableImplementation::Index> Reader::Gathered::placed() {
  std::vector<TableImplementation::Index> all(named);
  for (std::size_t k = 0; k < numbers.size(); ++k) all[numbers[k]] = std::move(indices[k]);
  clear();
  return all;
}

void Reader::Gathered::clear() {
  indices.clear();
  numbers.clear();
  where.clear();
  falling = true;
  named = 0;
}

bool Reader::place(Gathered& indices, std::size_t i, std::size_t j, Cell&& cell) {
  // What the line makes the table grow by is weighed before anything grows.
  TableImplementation::Index* index = indices.find(i);
  std::size_t const had = index ? index->size() : 0;
  std::size_t const grown = ReadGrowth::indices(indices.count(), i) + ReadGrowth::items(had, j);
  if (!ReadGrowth::fits(cells, grown, cellLines + 1, MaximumUnreadCells)) {
    refuse("Row or column number out of bounds").ignore();
    return false;
  }
  ++cellLines;
  cells += grown;
  if (!index) index = &indices.add(i);
  // resize grows the capacity geometrically, so rows read in rising order stay linear.
  if (j >= index->size()) index->resize(j + 1);
  (*index)[j] = std::move(cell);
  return true;
}

bool Reader::hand(Gathered& indices, Table& table) {
  // An index no line names costs as much as one that holds a cell: a read makes no more of them than
  // MaximumUnreadIndices beyond the cell lines it has read.
  std::size_t const empty = indices.count() - indices.held();
  if (!ReadGrowth::fits(emptyIndices, empty, cellLines, MaximumUnreadIndices)) {
    // What passed is the file's count, of this table and those read before it.
    Str const file = emptyIndices == 0 ? Str()
                                       : Str(", the file ") + Str::asString(double(emptyIndices + empty)) +
                                             " beside its " + Str::asString(double(cellLines)) + " cell lines";
    refuse(Str("Table '") + table.name() + "' has " + Str::asString(double(empty)) + " indices without cells" + file +
           ": plain text may leave at most " + Str::asString(double(MaximumUnreadIndices)) +
           " more than its cell lines")
        .ignore();
    indices.clear();
    return false;
  }
  emptyIndices += empty;
  if (indices.count() != 0) TableImplementation::fill(table, indices.placed());
  return true;
}

bool Reader::readWrittenLines(Gathered& indices) {
  // Only where the current line is done: the next one then starts at blockAt.
  if (!readAhead || inLine) return true;
  constexpr std::string_view row = RowIdentifier;
  char const* const stop = block.data() + blockHeld;
  while (blockAt < blockHeld) {
    char const* const from = block.data() + blockAt;
    auto const* const end = static_cast<char const*>(std::memchr(from, '\n', std::size_t(stop - from)));
    if (!end) return true;  // a line across blocks is the general reading's
    // The numbers as cellLine reads them: beyond the budget they are the general reading's to refuse.
    std::size_t const limit = cellBudget();
    char const* p = from;
    std::size_t j = 0, i = 0;
    if (std::size_t(end - p) < row.size() || std::string_view(p, row.size()) != row) return true;
    p += row.size();
    if (!writtenNumbers(p, end, stop, limit, j, i)) return true;
    while (p < end && *p == ' ') ++p;
    std::string_view const text(p, std::size_t(end - p));
    if (text.starts_with(LengthPrefix) || text.find(TableFlag) != std::string_view::npos) return true;
    blockAt = std::size_t(end + 1 - block.data());
    ++lineCount;
    if (!place(indices, i, j, Cell(textCells.cell(text, i)))) return false;
  }
  return true;
}

Status Reader::getData(Str const& identifier, Ptr<Table>& table) {
  if (!fatal.ok()) return fatal;
  std::string text;
  bool found = false;
  while (!found && restOfLine(text)) {
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !isSpace(text[end])) ++end;
    found = text.compare(start, end - start, identifier.str()) == 0;
  }
  if (!found) return Status();
  return readSection(identifier, table);
}

Status Reader::readSection(Str const& identifier, Ptr<Table>& table) {
  Tables tables;
  Status result;
  while (result.ok()) {
    result = revisionOne ? getTableRevisionOne(identifier, table, tables)
                         : getTableWithAttributes(identifier, table, tables);
    if (!fatal.ok()) return fatal;
  }
  if (result.state == Status::warning) result.clear();
  return result;
}

Ptr<Table> Reader::readAttributeBlock() {
  Ptr<Table> attributes;
  if (attributeDepth >= MaximumDepth) {
    refuse("Attribute blocks nested too deeply").ignore();
    return attributes;
  }
  // The block's own status does not stop the section it belongs to.
  ++attributeDepth;
  readSection(Str(AttributesIdentifier), attributes).ignore();
  --attributeDepth;
  return attributes;
}

Status Reader::getTableWithAttributes(Str const& identifier, Ptr<Table>& table, Tables& tables) {
  if (atEnd()) return refuse(cutShort(identifier));
  std::string w;
  word(w);
  Ptr<Table> attributes;
  bool attributeBlock = w == AttributesIdentifier;
  if (w == identifier.str()) {
    std::size_t markerLine = lineCount;
    std::string next;
    word(next);
    if (next == EndIdentifier) return endOfTable();
    // Inside an attribute block, an attribute table's own attributes open a further block.
    if (!(attributeBlock && (next == TableIdentifier || next == AttributesIdentifier)))
      VX_THROW(Str("Unexpected token found '") + Str(next) + "'");
    // Put the word back: the block starts with it, unless it stood on the marker's own line, which the
    // block's marker takes whole.
    if (lineCount == markerLine)
      inLine = false;
    else
      at -= next.size();
  } else if (attributeBlock) {
    inLine = false;  // the rest of the marker's line
  }
  if (attributeBlock) {
    attributes = readAttributeBlock();
    if (!fatal.ok()) return fatal;
    word(w);
  }
  if (w == TableIdentifier) {
    Status result = getTable(identifier, table, tables);
    if (result.ok() && !attributes.isNull()) table->setAttributes(attributes);
    return result;
  }
  return Status();
}

Status Reader::getTable(Str const& identifier, Ptr<Table>& table, Tables& tables) {
  std::string number, tag, name;
  word(number);
  word(tag);
  if (tag == "Orientation") {
    word(tag);
    word(tag);
  }
  restOfLine(name);
  dropLeadingBlanks(name);
  table = makePtr<Table>(Str(std::move(name)));
  tables[number] = Numbered{table, 0};
  return getTableData(Str(EndIdentifier), table, tables, number);
}

Status Reader::getTableRevisionOne(Str const& identifier, Ptr<Table>& table, Tables& tables) {
  std::string first, number, ignored, name;
  if (!word(first)) return refuse(cutShort(identifier));
  word(number);
  if (first == identifier.str()) return endOfTable();
  if (first != TableIdentifier) VX_THROW(Str("Unexpected ") + "End of Table found");
  word(ignored);
  word(ignored);
  word(ignored);
  restOfLine(name);
  table = makePtr<Table>(Str(std::move(name)));
  tables[number] = Numbered{table, 0};
  return getTableData(Str(EndIdentifier), table, tables, number);
}

Status Reader::getTableData(Str const& endIdentifier, Ptr<Table>& table, Tables& tables, std::string const& own) {
  // The table is new and without cells: its indices are gathered here, each cell placed by its position,
  // and handed to it whole however the block ends.
  struct Handing {
    Reader& reader;
    Table& table;
    Gathered indices;
    bool handed = false;
    bool hand() {
      handed = true;
      return reader.hand(indices, table);
    }
    ~Handing() {
      if (handed) return;
      // Memory that ran out while the block was read may run out again here: the table is then left as it is.
      try {
        hand();
      } catch (std::bad_alloc const&) {
      }
    }
  } handing{*this, *table, {}};
  Gathered& indices = handing.indices;
  int depth = 0;
  if (!readWrittenLines(indices)) return fatal;
  std::string_view w = wordView();
  while (w == RowIdentifier) {
    std::size_t i = 0, j = 0;
    std::string_view text;
    if (!cellLine(j, i, text)) {
      int gotRow = number(j);
      if (gotRow == 1) {
        wordView();
        wordView();
      }
      int gotColumn = gotRow == 1 ? number(i) : 0;
      if (gotRow < 0 || gotColumn < 0) return refuse("Row or column number out of bounds");
      if (gotRow == 0 || gotColumn == 0) return Status::makeError(Str("Data after end of table"));
      wordView();
      text = restView();
    }
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));

    // The cell read, or a share of the recent texts' own cell.
    Cell cell;
    std::size_t length = 0, after = 0;
    if (text.substr(0, sizeof LengthPrefix - 1) == LengthPrefix && lengthOf(std::string(text), length, after)) {
      // The text runs on over further lines until it has its length.
      if (after < text.size() && text[after] == ' ') ++after;
      std::string value(text.substr(after));
      std::string more;
      while (value.size() < length && restOfLine(more)) value.append(1, '\n').append(more);
      cell = Cell(Str(std::move(value)));
    } else if (text.find(TableFlag) != std::string_view::npos) {
      auto found = tables.find(std::string(text));
      // A block may refer only to tables written before it, never to itself.
      if (found == tables.end() || found->second.table.get() == table.get())
        return Status::makeError(Str("Embedded table not found"));
      depth = std::max(depth, found->second.depth + 1);
      if (depth > MaximumDepth) return refuse("Tables nested too deeply");
      cell = Cell(found->second.table);
    } else {
      cell = Cell(textCells.cell(text, i));  // a share, taken without a call
    }

    if (!place(indices, i, j, std::move(cell)) || !readWrittenLines(indices)) return fatal;
    w = wordView();
  }
  auto entry = tables.find(own);
  if (entry != tables.end() && entry->second.table.get() == table.get()) entry->second.depth = depth;
  if (!handing.hand()) return fatal;
  if (w == endIdentifier.str()) return Status();
  return Status::makeError(Str("Data after end of table"));
}

}  // namespace VX::plaintext
