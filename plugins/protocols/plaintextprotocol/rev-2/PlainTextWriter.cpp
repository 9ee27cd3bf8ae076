#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "table/FetchAhead.h"
#include "table/ReadGrowth.h"
#include "table/TableImplementation.h"
#include "table/TablePlaces.h"
#include "table/TableWalk.h"

namespace VX::plaintext {

namespace {

void appendNumber(std::string& out, std::size_t value) {
  char buffer[24];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

// "Row j: Col i - ", the start of a cell line, made aside and appended at once.
void appendLineStart(std::string& out, std::size_t j, std::size_t i) {
  constexpr std::size_t digits = 20;  // of the largest size_t
  char start[64];
  char* p = start;
  auto put = [&](std::string_view words) {
    std::memcpy(p, words.data(), words.size());
    p += words.size();
  };
  put(RowIdentifier);
  *p++ = ' ';
  p = std::to_chars(p, p + digits, j).ptr;
  put(RowColSeperator);
  *p++ = ' ';
  put(ColumnIdentifier);
  *p++ = ' ';
  p = std::to_chars(p, p + digits, i).ptr;
  put(ValueSeperator);
  out.append(start, static_cast<std::size_t>(p - start));
}

// The length of what appendLineStart appends.
std::size_t lineStartLength(std::size_t j, std::size_t i) {
  return sizeof RowIdentifier + TablePathCount::digits(j) + sizeof RowColSeperator + sizeof ColumnIdentifier +
         TablePathCount::digits(i) + sizeof ValueSeperator - 1;
}

// The size from which a table's own lines go to the sink: a file sink flushes every write.
constexpr std::size_t Piece = std::size_t(1) << 16;
// What the text takes before it is handed on: a piece and the line that made it full, mostly.
constexpr std::size_t Reserved = Piece + Piece / 4;

}  // namespace

struct Writer::Inspection {
  TableWalk path;
  std::size_t cells = 0;  // that the reader's tables will have grown to
  std::size_t lines = 0;  // cell lines before the next one
  std::size_t empty = 0;  // indices the reader's tables are left without cells
  // The tables met that leave indices without cells, and whether one of them was met again.
  std::unordered_set<TableImplementation const*> leaving;
  // The tables met whose lines make the reader's tables grow.
  std::unordered_set<TableImplementation const*> growing;
  bool leftAgain = false;
};

Status Writer::inspect(Table const& table, Table const* attributes) const {
  Status status = weigh(table, attributes);
  if (status.ok()) sink.limit(bound);
  return status;
}

Status Writer::inspect(std::initializer_list<Table const*> tables) const {
  for (Table const* table : tables) {
    if (!table) continue;
    Status status = weigh(*table, nullptr);
    if (!status.ok()) return status;
  }
  sink.limit(bound);
  return Status();
}

Status Writer::weigh(Table const& table, Table const* attributes) const {
  // Counted first, so that the walk below, which takes every path, has no more paths than lines to write.
  Status status = count(table, attributes);
  if (!status.ok()) return status;
  Inspection state;
  return inspect(table, attributes, state, 1);
}

Status Writer::count(Table const& table, Table const* attributes) const {
  enum Role { Saved, Within };
  // The table line and its line feed, the table's number taking a digit at least (also where it stands for
  // an empty name); the name's length is added.
  std::size_t const tableLine = sizeof TableIdentifier + sizeof TableFlag + 1 + sizeof TableNameTag + 1 +
                                (form.orientation ? sizeof " Orientation Column" - 1 : 0);
  std::size_t const endLine = sizeof EndIdentifier;
  std::size_t const attributeLines = sizeof AttributesIdentifier + sizeof AttributesIdentifier + sizeof " End" - 1;
  Ptr<Table> const nullTable = makePtr<Table>(Str(NullTableName));
  auto weigh = [&](Table const& t, int role, TablePathCount::Own& own, std::vector<TablePathCount::Part>& parts) {
    std::size_t lines = 0;
    std::size_t bytes = tableLine + (t.name().empty() ? 3 : t.name().size()) + endLine;
    TableImplementation const& storage = *t.storage();
    std::size_t const width = t.items();
    for (std::size_t i = 0; i < t.indices(); ++i) {
      IndexView const index = storage.index(i);
      std::size_t const items = std::min(width, index.size());
      // The line start of item j is that of item 0 and the digits j has beyond the first, told as j grows.
      std::size_t lineStart = lineStartLength(0, i), nextDigit = 10;
      for (std::size_t j = 0; j < items; ++j) {
        if (j == nextDigit) {
          ++lineStart;
          nextDigit = nextDigit > SIZE_MAX / 10 ? SIZE_MAX : nextDigit * 10;
        }
        // Objects are asked for ahead: a text's is read, or asked whether other cells share it.
        if (j + FetchDistance < items) fetchObject(index[j + FetchDistance]);
        Cell const& cell = index[j];
        if (cell.empty()) continue;
        std::size_t length = 0, held = 0;
        CellType const kind = cell.isA();
        bool const text = kind == StringCell || kind == ErrorCell;
        if (kind == NumericCell && !own.exact() && cell.number().valid) {
          length = Cell::NumberTextRoom;  // room for any of its forms, as cellTextLength weighs it
          own.holds(0);
        } else if (kind == TableCell) {
          own.holds(0);
          // A cell of another maker's that gives no table is written as an empty table.
          Cell::TableOf const nested = cell.tableOf();
          parts.push_back(nested ? TablePathCount::Part{nested->get(), Within, *nested}
                                 : TablePathCount::Part{nullTable.get(), Within, {}});
          length = sizeof TableFlag;  // and the nested table's number, a digit at least
        } else if (text && own.leavesText(cell)) {
          // Its text unread: the writer hands the sink what it writes for it. The length form's prefix is
          // weighed with room for any length.
          length = form.lengthForm ? sizeof LengthPrefix + TablePathCount::digits(SIZE_MAX) : 0;
          own.holds(0);
        } else if (text && own.textMetBefore(cell, length)) {
          // A text other cells share, weighed where it was met first: written again here.
        } else {
          bool const written = cellTextLength(cell, form.lengthForm, own.exact(), length, held);
          if (text)
            own.holdsText(cell, held, length);
          else
            own.holds(held);
          if (!written) continue;
        }
        ++lines;
        bytes += lineStart + length + 1;
      }
    }
    if (form.attributeBlocks) {
      if (role == Saved && attributes) {
        if (attributes->items() >= 1) {
          parts.push_back({attributes, Within, {}});
          bytes += attributeLines;
        }
      } else if (Ptr<Table> mine = t.getAttributes(); mine->items() >= 1) {
        parts.push_back({mine.get(), Within, mine});
        bytes += attributeLines;
      }
    }
    own.writes(lines, bytes);
  };
  // The first revision's form has no depth of its own: the walk's bound stops it.
  TablePathCount counter(weigh, form.readable ? MaximumDepth : int(TableWalk::MaxDepth));
  counter.leaveSavedTexts();
  TablePathCount::Weight weight;
  if (!counter.count(table, Saved, weight)) {
    if (counter.refusal() == TableWalk::Recurs) return Status::makeError("Unable to save a table that contains itself");
    if (form.readable) return Status::makeError("Unable to save tables nested this deeply");
    return Status::makeError(Str("Unable to save: ") + counter.refusal());
  }
  if (weight.cells > MaximumCells)
    return Status::makeError(Str("Unable to save this table as plain text: ") +
                             counter.cellsRefusal(weight.cells, MaximumCells));
  if (!counter.withinBytes(weight))
    return Status::makeError(Str("Unable to save this table as plain text: ") + counter.bytesRefusal(weight));
  bound = TablePathCount::sum(bound, TablePathCount::byteBound(counter.held()));
  if (counter.leftSavedTexts()) leftTexts.push_back(table.storage());
  return Status();
}

Status Writer::inspect(Table const& table, Table const* attributes, Inspection& state, int depth) const {
  if (state.path.contains(table.storage())) return Status::makeError("Unable to save a table that contains itself");
  if (form.readable) {
    if (depth > MaximumDepth) return Status::makeError("Unable to save tables nested this deeply");
    std::string const& name = table.name().str();
    if (name.find_first_of("\r\n") != std::string::npos)
      return Status::makeError("Unable to save a table whose name holds a line break");
  }
  // The first revision's form has no depth of its own: the walk's bound stops it.
  if (!state.path.enter(table)) return Status::makeError(Str("Unable to save: ") + state.path.refusal());
  // The indices that get lines, in the order they are written: the length the reader grows each to and
  // its lines. The nested blocks, visited on the way, are written before them.
  struct Run {
    std::size_t index, length, lines;
  };
  std::vector<Run> runs;
  for (std::size_t i = table.indices(); i-- > 0;) {
    Run run{i, 0, 0};
    // Each index as far as it holds items: the items beyond are empty cells, which get no line.
    IndexView const column = table.storage()->index(i);
    for (std::size_t j = column.size(); j-- > 0;) {
      Cell const& cell = column[j];
      if (cell.empty()) continue;
      if (run.lines++ == 0) run.length = j + 1;
      // A table cell that gives no table is written as an empty table, which needs no look.
      if (Cell::TableOf const nested = cell.tableOf()) {
        Status status = inspect(**nested, nullptr, state, depth + 1);
        if (!status.ok()) return status;
      }
    }
    if (run.lines != 0 && form.readable) runs.push_back(run);
  }
  if (form.attributeBlocks) {
    Ptr<Table> own;
    if (!attributes) {
      own = table.getAttributes();
      attributes = own.get();
    }
    if (attributes->items() >= 1) {
      Status status = inspect(*attributes, nullptr, state, depth + 1);
      if (!status.ok()) return status;
    }
  }
  // The table's own lines, weighed as the reader weighs them: each index grows when its first line is
  // read, the first one also making the indices before it.
  bool const metAgain = !runs.empty() && !state.growing.insert(table.storage()).second;
  for (Run const& run : runs) {
    std::size_t const grown = run.length + (&run == &runs.front() ? run.index + 1 : 0);
    if (!ReadGrowth::fits(state.cells, grown, state.lines + 1, MaximumUnreadCells)) {
      // What passed is the cells the file's lines make its tables grow to, beside the lines that make them.
      std::size_t const cells = TablePlaces::sum(state.cells, grown);
      return Status::makeError(Str("Unable to save a table this large as plain text: table '") + table.name() +
                               "' would make the file's tables grow to " + Str::asString(double(cells)) +
                               " cells beside its " + Str::asString(double(state.lines + 1)) +
                               " cell lines, and a file may make at most " + Str::asString(double(MaximumUnreadCells)) +
                               " cells more than its cell lines" + (metAgain ? TablePathCount::Shared : ""));
    }
    state.cells += grown;
    state.lines += run.lines;
  }
  // The indices below the last written one that get no line: the reader counts them when the block ends.
  std::size_t const empty = runs.empty() ? 0 : runs.front().index + 1 - runs.size();
  if (empty != 0 && !state.leaving.insert(table.storage()).second) state.leftAgain = true;
  if (!ReadGrowth::fits(state.empty, empty, state.lines, MaximumUnreadIndices)) {
    Str const bound = Str(", and a file may leave at most ") + Str::asString(double(MaximumUnreadIndices)) +
                      " more than its cell lines";
    Str const start = Str("Unable to save table '") + table.name() + "' as plain text: ";
    if (state.empty == 0)
      return Status::makeError(start + "it has " + Str::asString(double(empty)) + " indices without cells" + bound);
    // What passed is the file's count, of this table and those written before it.
    return Status::makeError(start + "the file would leave " + Str::asString(double(state.empty + empty)) +
                             " indices without cells beside its " + Str::asString(double(state.lines)) +
                             " cell lines, " + Str::asString(double(empty)) + " of them in this table" + bound +
                             (state.leftAgain ? TablePathCount::Shared : ""));
  }
  state.empty += empty;
  state.path.leave();
  return Status();
}

Status Writer::line(char const* text) {
  frame(text);
  return hand();
}

Status Writer::data(Table const& table) {
  frame(DataIdentifier);
  int number = 1;
  Status result = lines(table, number);
  if (!result.ok()) return result;
  frame("Data End");
  return hand();
}

Status Writer::section(char const* marker, Table const& table) {
  frame(marker);
  int number = 1;
  Status result = lines(table, number);
  if (!result.ok()) return result;
  frame((Str(marker) + " End").data());
  return hand();
}

void Writer::frame(char const* text) {
  put(text);
  allowed += std::strlen(text) + 1;
}

Status Writer::block(Table const& table, int& number) {
  Status result = lines(table, number);
  Status written = hand();
  return result.ok() ? written : result;
}

void Writer::put(char const* text) { out.append(text).push_back('\n'); }

Status Writer::hand() {
  sink.allowHeld(allowed);
  allowed = 0;
  if (written.ok() && !out.empty()) written = sink.write(Str(std::move(out)), false);
  out.clear();
  return written;
}

Status Writer::handIfFull() {
  if (out.size() < Piece) return written;
  Status result = hand();
  out.reserve(Reserved);
  return result;
}

Status Writer::lines(Table const& table, int& number) {
  int const own = number;
  if (out.capacity() < Reserved) out.reserve(Reserved);
  // The nested tables' blocks and the attribute block come before the table's own lines; the nested tables
  // are numbered in the order their cells are written. Each index is walked as far as it holds items.
  Status result;
  std::vector<int> nestedNumbers;
  for (std::size_t i = table.indices(); i-- > 0;) {
    IndexView const column = table.storage()->index(i);
    for (std::size_t j = column.size(); j-- > 0;) {
      Cell const& cell = column[j];
      if (cell.empty() || cell.isA() != TableCell) continue;
      nestedNumbers.push_back(++number);
      // A table cell that gives no table (another maker's) is an empty table, as a cell made of no table is.
      Cell::TableOf const nested = cell.tableOf();
      result = nested ? lines(**nested, number) : lines(Table(Str(NullTableName)), number);
      if (!result.ok()) return result;
    }
  }
  if (form.attributeBlocks) {
    Ptr<Table> attributes = table.getAttributes();
    if (attributes->items() >= 1) {
      int attributeNumber = 1;
      put(AttributesIdentifier);
      result = lines(*attributes, attributeNumber);
      if (!result.ok()) return result;
      put("Attributes End");
    }
  }

  // The table's own lines, handed to the sink in pieces of bounded size.
  out.append(TableIdentifier).append(1, ' ').append(TableFlag).append(std::to_string(own));
  if (form.orientation) out.append(" Orientation Column");
  out.append(1, ' ').append(TableNameTag).append(1, ' ');
  if (table.name().empty())
    out.append("##").append(std::to_string(own));
  else
    out.append(table.name().str());
  out.push_back('\n');

  std::size_t nextNested = 0;
  bool const allowing = std::find(leftTexts.begin(), leftTexts.end(), table.storage()) != leftTexts.end();
  for (std::size_t i = table.indices(); i-- > 0;) {
    IndexView const column = table.storage()->index(i);
    for (std::size_t j = std::min(table.items(), column.size()); j-- > 0;) {
      // A text's bytes lie in its object, away from the cell: asked for ahead of their turn, which also covers
      // the objects of a reordered table, lying away from its cells' order.
      if (j >= FetchDistance) fetchObject(column[j - FetchDistance]);
      Cell const& cell = column[j];
      if (cell.empty()) continue;
      std::size_t const start = out.size();
      appendLineStart(out, j, i);
      if (cell.isA() == TableCell) {
        out.append(TableFlag);
        appendNumber(out, static_cast<std::size_t>(nestedNumbers[nextNested++]));
      } else {
        std::size_t const text = out.size();
        if (!appendCellText(cell, form.lengthForm, out)) {
          out.resize(start);
          continue;
        }
        // A text the weighing left unread (one no other cell shares): what it writes goes beyond the sink's
        // limit.
        if (allowing && (cell.isA() == StringCell || cell.isA() == ErrorCell) && !TablePathCount::shared(cell))
          allowed += out.size() - text;
      }
      out.push_back('\n');
      if (Status handed = handIfFull(); !handed.ok()) return handed;
    }
  }
  out.append(EndIdentifier).push_back('\n');
  return handIfFull();
}

}  // namespace VX::plaintext
