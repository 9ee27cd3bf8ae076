#pragma once
// Reads tables in the plain-text form from a stream: sections found by their marker lines, table blocks
// with their attribute blocks, cell lines rebuilt by the cell's own text reading.
#include <cstddef>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace VX::plaintext {

class Reader {
public:
  // revisionOne reads table lines as the first revision's reader does: each block must begin with "Table".
  explicit Reader(std::istream& in, bool revisionOne = false);

  // Reads the section whose marker line begins with identifier ("Attributes" or "Data"); table receives
  // the section's last table, which in a written file is the section's own table. A section that is not
  // there reads to the end and leaves table as it was.
  Status getData(Str const& identifier, Ptr<Table>& table);

  // A refusal that ends the whole read (a file asking for more than a reader takes), else OK.
  Status const& refusal() const { return fatal; }

private:
  struct Numbered {
    Ptr<Table> table;
    int depth = 0;
  };
  using Tables = std::map<std::string, Numbered>;

  Status getTableWithAttributes(Str const& identifier, Ptr<Table>& table, Tables& tables);
  Status getTable(Str const& identifier, Ptr<Table>& table, Tables& tables);
  Status getTableRevisionOne(Str const& identifier, Ptr<Table>& table, Tables& tables);
  Status getTableData(Str const& endIdentifier, Ptr<Table>& table, Tables& tables, std::string const& number);
  Status refuse(char const* text);

  // The stream, read through its buffer: words separated by white space, lines ending with a line feed.
  bool atEnd();
  bool word(std::string& out);
  bool restOfLine(std::string& out);
  // An unsigned decimal after white space; 1 read, 0 no number, -1 a sign or a number too large.
  int number(std::size_t& value);
  std::streampos tell();
  void seek(std::streampos position);

  std::streambuf& in;
  bool revisionOne;
  // Cells the tables read so far have grown to, across the whole read.
  std::size_t cells = 0;
  int attributeDepth = 0;
  Status fatal;
};

}  // namespace VX::plaintext
