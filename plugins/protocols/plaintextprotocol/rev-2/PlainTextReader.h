#pragma once
// Reads tables in the plain-text form from a stream: sections found by their marker lines, table blocks
// with their attribute blocks, cell lines rebuilt by the cell's own text reading.
#include <algorithm>
#include <cstddef>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/TextCells.h"

namespace VX::plaintext {

class Reader {
public:
  struct Options {
    // Reads table lines as the first revision's reader does: each block must begin with "Table".
    bool revisionOne = false;
    // Takes the stream in large blocks, for a reader that has it to its end; otherwise the stream is read a
    // line at a time and left just past the last line read.
    bool readAhead = false;
  };
  explicit Reader(std::istream& in) : Reader(in, Options{}) {}
  Reader(std::istream& in, Options options);

  // Reads the section whose marker line begins with identifier ("Attributes" or "Data"); table receives
  // the section's last table, which in a written file is the section's own table. A section that is not
  // there reads to the end and leaves table as it was; one that stops before its end marker is refused.
  Status getData(Str const& identifier, Ptr<Table>& table);

  // A refusal that ends the whole read (a file asking for more than a reader takes), else OK.
  Status const& refusal() const { return fatal; }

private:
  struct Numbered {
    Ptr<Table> table;
    int depth = 0;
  };
  using Tables = std::map<std::string, Numbered>;

  // The indices of one table block as its cell lines name them. Only indices that get a line are held while
  // the block is read, so a line naming a far index costs what any line costs until the block ends and the
  // indices without lines are weighed.
  class Gathered {
  public:
    // The index numbered i, null when no line has named it yet. A written file names the index of the line
    // before, bar one line in each index.
    TableImplementation::Index* find(std::size_t i) {
      if (!numbers.empty() && numbers.back() == i) return &indices.back();
      return findEarlier(i);
    }
    // A new index numbered i, which find did not find.
    TableImplementation::Index& add(std::size_t i);
    // How many indices the table has: the highest number named, plus one.
    std::size_t count() const noexcept { return named; }
    // How many of them lines have named.
    std::size_t held() const noexcept { return indices.size(); }
    // The indices in their places, those no line named without cells; the gathering is left empty.
    std::vector<TableImplementation::Index> placed();
    // Drops what was gathered.
    void clear();

  private:
    TableImplementation::Index* findEarlier(std::size_t i);

    std::vector<TableImplementation::Index> indices;  // in the order first named
    std::vector<std::size_t> numbers;                 // the number of each
    // Written files name each index's lines together, the last index first: while every new index lies below
    // those before, one is found at the back or is new. Otherwise the numbers are looked up here.
    bool falling = true;
    std::unordered_map<std::size_t, std::size_t> where;
    std::size_t named = 0;
  };

  // The tables of a section whose marker line has been read, up to its end marker.
  Status readSection(Str const& identifier, Ptr<Table>& table);
  // An attribute block whose marker line has been read; its last table, or null.
  Ptr<Table> readAttributeBlock();
  Status getTableWithAttributes(Str const& identifier, Ptr<Table>& table, Tables& tables);
  Status getTable(Str const& identifier, Ptr<Table>& table, Tables& tables);
  Status getTableRevisionOne(Str const& identifier, Ptr<Table>& table, Tables& tables);
  Status getTableData(Str const& endIdentifier, Ptr<Table>& table, Tables& tables, std::string const& number);
  Status refuse(char const* text);
  Status refuse(Str const& text);

  // The stream, read a line at a time: words separated by white space (line ends included), as stream
  // extraction reads them, and the rest of the current line.
  bool nextLine();
  bool atEnd();
  bool word(std::string& out);
  // The next word or the rest of the line as a view into the current line, valid until the next line is read.
  std::string_view wordView();
  std::string_view restView();
  bool restOfLine(std::string& out);
  // The most cells the tables may have grown to once the current cell line is read.
  std::size_t cellBudget() const { return MaximumUnreadCells + cellLines + 1; }
  // An unsigned decimal after white space; 1 read, 0 no number, -1 a sign or a number too large.
  int number(std::size_t& value);
  // The rest of the usual cell line "j: Col i - text" when it all stands on the current line and reads
  // without fault; false leaves the line as it was for the word-by-word reading.
  bool cellLine(std::size_t& j, std::size_t& i, std::string_view& text);
  // Stores a cell line's cell at index i, item j, once what it makes the tables grow by (ReadGrowth) is weighed
  // against the budget; false when refused.
  bool place(Gathered& indices, std::size_t i, std::size_t j, Cell&& cell);
  // Gives table, still without cells, the gathered indices, once the indices no line named are weighed against
  // what the read has read; false, with the table left without cells, when refused.
  bool hand(Gathered& indices, Table& table);
  // The cell lines that follow, while each is whole in the block read ahead and stands as the writer writes
  // it ("Row j: Col i - text", a text that is neither a length form nor a table reference): read straight
  // from the block, without going word by word. Stops, leaving the line unread, at the first line the
  // general reading must take. False when a line was refused.
  bool readWrittenLines(Gathered& indices);

  // The cells of recent texts, shared.
  TextCells textCells;

  // The next line of the block read ahead, as getline reads it; false at the end of the stream.
  bool nextLineAhead();

  std::istream& in;
  std::string_view line;  // the current line, in held, carry or block
  std::string held;       // the line read a line at a time
  bool readAhead;
  std::vector<char> block;  // read ahead: the stream's text, the next line at blockAt
  std::size_t blockAt = 0;
  std::size_t blockHeld = 0;
  std::string carry;          // read ahead: a line that runs across blocks
  std::size_t at = 0;         // next unread character of line
  bool inLine = false;        // line holds unread text (its line end included)
  std::size_t lineCount = 0;  // lines read so far
  bool revisionOne;
  // Cells the tables read so far have grown to, and the cell lines read, across the whole read.
  std::size_t cells = 0;
  std::size_t cellLines = 0;
  // Indices the tables read so far were given without a line naming them.
  std::size_t emptyIndices = 0;
  int attributeDepth = 0;
  Status fatal;
};

}  // namespace VX::plaintext
