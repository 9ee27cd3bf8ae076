#include "table/Except.h"
#include "table/Table.h"

namespace VX {

Ptr<Table> Table::getAttributes() const { return makePtr<Table>(attributes); }

void Table::setAttributes(Ptr<Table> attributeTable) {
  attributes = attributeTable->data;
  attributeTable.release();
}

Status Table::setAttribute(Str const& path, Cell const& value) {
  if (attributes.isNull()) attributes = makePtr<TableImplementation>(Str("Attributes"));
  // value may be an attribute cell that the creating walk moves: hold it first.
  Cell const kept(value);
  Table view(Shared{}, attributes, Ptr<TableImplementation>());
  view.atXPath(path, true, '/') = kept;
  return Status();
}

Status Table::getAttribute(Str const& path, Cell& value) const {
  if (attributes.isNull()) return Status();
  try {
    Table const view(Shared{}, attributes, Ptr<TableImplementation>());
    value = view.atXPath(path, Cell(), '/');
  } catch (Except const&) {
    // A path that cannot be read leaves value as it was.
  }
  return Status();
}

}  // namespace VX
