#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"

#include <limits>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "table/Cell.h"
#include "table/Except.h"

namespace VX::plaintext {

namespace {

using Traits = std::char_traits<char>;

// White space as the classic locale's stream extraction sees it.
bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

Status endOfTable() { return Status(Str("End of Table found"), Status::warning, -1); }

void dropLeadingBlanks(std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
}

// The "[String]=" length: an optional sign and decimal digits after the prefix. False when there is no
// number or it is negative; then the cell is read from its whole text.
bool lengthOf(std::string const& text, std::size_t& length, std::size_t& after) {
  std::size_t i = sizeof LengthPrefix - 1;
  while (i < text.size() && isSpace(static_cast<unsigned char>(text[i]))) ++i;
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

}  // namespace

Reader::Reader(std::istream& stream, bool revisionOne) : in(*stream.rdbuf()), revisionOne(revisionOne) {}

Status Reader::refuse(char const* text) {
  if (fatal.ok()) fatal = Status(Str(text), Status::error, -1);
  return fatal;
}

bool Reader::atEnd() {
  for (int c = in.sgetc(); c != Traits::eof(); c = in.snextc())
    if (!isSpace(c)) return false;
  return true;
}

bool Reader::word(std::string& out) {
  out.clear();
  if (atEnd()) return false;
  for (int c = in.sgetc(); c != Traits::eof() && !isSpace(c); c = in.snextc()) out.push_back(static_cast<char>(c));
  return true;
}

bool Reader::restOfLine(std::string& out) {
  out.clear();
  int c = in.sgetc();
  if (c == Traits::eof()) return false;
  for (; c != Traits::eof(); c = in.snextc()) {
    if (c == '\n') {
      in.sbumpc();
      break;
    }
    out.push_back(static_cast<char>(c));
  }
  return true;
}

int Reader::number(std::size_t& value) {
  if (atEnd()) return 0;
  int c = in.sgetc();
  if (c == '+' || c == '-') return -1;
  if (!isDigit(c)) return 0;
  value = 0;
  bool tooLarge = false;
  for (; c != Traits::eof() && isDigit(c); c = in.snextc()) {
    if (value > MaximumCells) tooLarge = true;
    if (!tooLarge) value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return tooLarge || value > MaximumCells ? -1 : 1;
}

std::streampos Reader::tell() { return in.pubseekoff(0, std::ios_base::cur, std::ios_base::in); }
void Reader::seek(std::streampos position) { in.pubseekpos(position, std::ios_base::in); }

Status Reader::getData(Str const& identifier, Ptr<Table>& table) {
  if (!fatal.ok()) return fatal;
  std::string line;
  while (restOfLine(line)) {
    std::size_t start = 0;
    while (start < line.size() && isSpace(static_cast<unsigned char>(line[start]))) ++start;
    std::size_t end = start;
    while (end < line.size() && !isSpace(static_cast<unsigned char>(line[end]))) ++end;
    if (line.compare(start, end - start, identifier.str()) == 0) break;
  }
  Tables tables;
  Status result;
  while (result.ok()) {
    result = revisionOne ? getTableRevisionOne(identifier, table, tables) : getTableWithAttributes(identifier, table, tables);
    if (!fatal.ok()) return fatal;
  }
  if (result.state == Status::warning) result.clear();
  return result;
}

Status Reader::getTableWithAttributes(Str const& identifier, Ptr<Table>& table, Tables& tables) {
  std::streampos position = tell();
  if (atEnd()) return endOfTable();
  std::string w;
  word(w);
  Ptr<Table> attributes;
  bool nestedAttributes = false;
  if (w == identifier.str()) {
    std::string next;
    word(next);
    if (next == EndIdentifier) return endOfTable();
    // Inside an attribute block, an attribute table's own attributes open a further block.
    nestedAttributes = w == AttributesIdentifier && (next == TableIdentifier || next == AttributesIdentifier);
    if (!nestedAttributes) VX_THROW(Str("Unexpected token found '") + Str(next) + "'");
  }
  if (nestedAttributes || w == AttributesIdentifier) {
    if (attributeDepth >= MaximumDepth) return refuse("Attribute blocks nested too deeply");
    seek(position);
    ++attributeDepth;
    getData(Str(AttributesIdentifier), attributes);
    --attributeDepth;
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
  if (!word(first)) return endOfTable();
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
  std::vector<std::size_t> lengths;  // of each index as the cells read so far have grown it
  int depth = 0;
  std::string w, text;
  word(w);
  while (w == RowIdentifier) {
    std::size_t i = 0, j = 0;
    int gotRow = number(j);
    std::string ignored;
    if (gotRow == 1) {
      word(ignored);
      word(ignored);
    }
    int gotColumn = gotRow == 1 ? number(i) : 0;
    if (gotRow < 0 || gotColumn < 0) return refuse("Row or column number out of bounds");
    if (gotRow == 0 || gotColumn == 0) return Status(Str("Data after end of table"), Status::error, -1);
    word(ignored);
    restOfLine(text);
    dropLeadingBlanks(text);

    Cell cell;
    std::size_t length = 0, after = 0;
    if (text.compare(0, sizeof LengthPrefix - 1, LengthPrefix) == 0 && lengthOf(text, length, after)) {
      // The text runs on over further lines until it has its length.
      if (after < text.size() && text[after] == ' ') ++after;
      std::string value = text.substr(after);
      std::string more;
      while (value.size() < length && restOfLine(more)) value.append(1, '\n').append(more);
      cell = Cell(Str(std::move(value)));
    } else if (text.find(TableFlag) != std::string::npos) {
      auto found = tables.find(text);
      // A block may refer only to tables written before it, never to itself.
      if (found == tables.end() || found->second.table.get() == table.get())
        return Status(Str("Embedded table not found"), Status::error, -1);
      depth = std::max(depth, found->second.depth + 1);
      if (depth > MaximumDepth) return refuse("Tables nested too deeply");
      cell = Cell(found->second.table);
    } else {
      cell = Cell(Str(text));
    }

    std::size_t grown = 0;
    if (i >= lengths.size()) {
      grown += i + 1 - lengths.size();
      lengths.resize(i + 1, 0);
    }
    if (j + 1 > lengths[i]) {
      grown += j + 1 - lengths[i];
      lengths[i] = j + 1;
    }
    if (grown > MaximumCells - cells) return refuse("Row or column number out of bounds");
    cells += grown;
    table->at(i, j, cell);
    word(w);
  }
  auto entry = tables.find(own);
  if (entry != tables.end() && entry->second.table.get() == table.get()) entry->second.depth = depth;
  if (w == endIdentifier.str()) return Status();
  return Status(Str("Data after end of table"), Status::error, -1);
}

}  // namespace VX::plaintext
