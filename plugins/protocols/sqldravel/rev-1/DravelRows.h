#pragma once
// The rows of one nested-table save, made as they are written: a head row naming the table, then the rows of
// every table of the save (the table, its attribute table, the tables in its cells at any depth and theirs),
// depth first, one row per cell with its item 0 (the key) included. Tables are numbered in the order they are
// met, the head row's own table being 1 and the saved table 2; a table's attribute table takes the number
// after its own. Nesting of any depth is walked without recursion.
#include <cstddef>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLRows.h"
#include "table/Ptr.h"

namespace VX {

class Cell;
class Sink;
class Table;

class DravelRows : public SQLRows {
public:
  // Columns DravelId, TableId, Tag, Item, Value, RelatedTableId, AttributeTableId. data may be empty: the head
  // row alone. name is the saved table's name as the head row's value.
  DravelRows(int dravelId, Str const& name, Ptr<Table const> const& data);

  // What fails the save before anything is written: a key that gives no text (its status), two indices of a
  // table that a load would find as one (StoredKeys::check), or a table that contains itself through its
  // attributes; else OK.
  static Status check(Ptr<Table const> const& data);
  // Weighs a save of data before anything is written, each distinct table once: fails when a table contains
  // itself, a path is longer than maxDepth levels, the rows (the head row included) would pass maxRows, or
  // the bytes of the rows written out at every path (each row's key, item number and value, missing items
  // included) would pass TablePathCount's bound for what the table holds. A save it takes sets the limit of
  // sink, when given, to that bound (Sink::limit), so that the sink stops rows that pass it whatever was weighed.
  static Status measure(Ptr<Table const> const& data, int maxDepth, std::size_t maxRows, Sink* sink = nullptr);

  std::size_t columns() const override;
  Str column(std::size_t j) const override;
  bool more() override;
  void next() override;
  bool value(std::size_t j, std::string& text) override;

private:
  struct Frame {
    Ptr<Table const> table;
    int id = 0;
    std::size_t indices = 0, items = 0;
    std::size_t index = 0, item = 0;
    bool attributesSeen = false;
    Str key;  // the key of the current index
  };
  // A table with attributes gives their table a number and rows.
  static bool hasAttributes(Table const& table);
  void push(Ptr<Table const> table, int id);

  int m_dravelId;
  Ptr<Table const> m_data;
  Str m_name;
  int m_lastId = 2;
  std::vector<Frame> m_frames;
  bool m_headDone = false;
  // The current row.
  int m_table = 0;
  Str m_tag;
  int m_item = 0;
  Cell const* m_cell = nullptr;  // the value's cell; none when the value is m_text
  Str m_text;
  int m_related = 0;    // 0: NULL
  int m_attribute = 0;  // 0: NULL
};

}  // namespace VX
