#pragma once
// Writes tables in the plain-text form onto a sink: table blocks with their nested tables first, each
// table's own lines after its nested blocks. The lines of a call go to the sink in pieces of about 64 KB from
// one buffer kept for the writer's life, however many small blocks they make, and what is left at the end of
// each public call is handed on before it returns.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "stream/Sink.h"
#include "table/Table.h"

namespace VX::plaintext {

class Writer {
public:
  // What differs between the revisions.
  struct Form {
    bool attributeBlocks;  // a table's attribute table is written with it
    bool lengthForm;       // texts that need it get the "[String]=" length form
    bool orientation;      // table lines carry " Orientation Column"
    bool readable;         // refuse what the reader would refuse (size, depth, names with line breaks)
  };

  Writer(Sink& sink, Form form) : sink(sink), form(form) {}

  // Refuses, before anything is written, a table that contains itself (through cells or, where they are
  // written, attribute tables), a table whose block would hold more than MaximumCells cell lines or write
  // more bytes than TablePathCount's bound for what it holds (a nested table or a text written at every cell
  // that holds it, each line as written: its start, its text or length form, a key once as its own line),
  // and with readable a table the reader would not take back. A cell of another maker's whose kind says
  // table but that gives none is weighed as the empty table "Null Table" it is written as. attributes, when
  // given, stands for the table's own attribute table (the one it will carry when written). A table it takes
  // sets the sink's limit (Sink::limit) to that bound, so that the sink stops a save that writes more
  // whatever was weighed; the texts the weighing left unread are allowed through as this writer writes them,
  // so the save's lines go through the writer that weighed them.
  Status inspect(Table const& table, Table const* attributes = nullptr) const;
  // As inspect for the tables of one save (null ones skipped), each weighed on its own: the sink's limit is
  // what each may write, together.
  Status inspect(std::initializer_list<Table const*> tables) const;

  // A line: the text and a line feed, a line of the file's frame outside its tables.
  Status line(char const* text);
  // "Data", the table's block numbered 1, "Data End".
  Status data(Table const& table);
  // The marker line, the table's block numbered 1, then the marker and "End" when the block succeeded.
  Status section(char const* marker, Table const& table);
  // One table block numbered number; nested tables take the following numbers. A table cell whose table
  // is missing (another maker's cell that gives none) is written as an empty table named "Null Table", as
  // a cell made of no table holds one. The first failed write is the result, and nothing more is written.
  Status block(Table const& table, int& number);

private:
  struct Inspection;
  // inspect but for the sink's limit: what the table may write adds to bound.
  Status weigh(Table const& table, Table const* attributes) const;
  // The cell lines and bytes table's block would hold, each distinct table weighed once.
  Status count(Table const& table, Table const* attributes) const;
  Status inspect(Table const& table, Table const* attributes, Inspection& state, int depth) const;
  // block's lines, left in out but for the full pieces.
  Status lines(Table const& table, int& number);
  // A line into out.
  void put(char const* text);
  // A line of the file's frame (the protocol line, the section markers) into out: fixed lines outside the
  // tables weighed, let through beyond the sink's limit (Sink::allowHeld).
  void frame(char const* text);
  // Hands out to the sink (when nothing failed before); the first failed write from then on.
  Status hand();
  // hand when out holds a piece; else the first failed write.
  Status handIfFull();

  Sink& sink;
  Form form;
  std::string out;
  Status written;
  // The saved tables whose texts the weighing left unread, set by inspect: the bytes written for them (but
  // for texts other cells share, which are weighed) are handed to the sink with the piece that holds them
  // (Sink::allowHeld).
  mutable std::vector<TableImplementation const*> leftTexts;
  mutable std::size_t bound = 0;  // what the tables weighed may write, together
  std::size_t allowed = 0;        // such bytes, and the frame's, in out
};

}  // namespace VX::plaintext
