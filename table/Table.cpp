#include "table/Table.h"

#include <utility>

namespace VX {

Table::Table() : data(makePtr<TableImplementation>()), attributes(makePtr<TableImplementation>()) {}

Table::Table(Str const& name) : data(makePtr<TableImplementation>(name)), attributes(makePtr<TableImplementation>()) {}

Table::Table(Ptr<TableImplementation> const& implementation)
    : data(implementation), attributes(makePtr<TableImplementation>()) {}

Table::Table(Shared, Ptr<TableImplementation> const& data, Ptr<TableImplementation> const& attributes)
    : data(data), attributes(attributes) {}

Table::Table(Table const& other) : data(other.data), attributes(other.attributes) {}

Table& Table::operator=(Table const& other) {
  data = other.data;
  attributes = other.attributes;
  return *this;
}

Table::~Table() {
  attributes.release();
  data.release();
}

Str const& Table::name() const { return data->name(); }
std::size_t Table::indices() const { return data->indices(); }
std::size_t Table::items(std::size_t) const { return data->items(); }

bool Table::operator==(Ptr<Table> other) const { return other.get() == this; }

// Ptr hands out a non-const object even from a const pointer: reads go through a const reference, or
// they would pick the growing overloads.
Cell const& Table::at(std::size_t index, std::size_t item) const {
  TableImplementation const& storage = *data.operator->();
  return storage.at(index, item);
}

Cell const& Table::at(Str const& key, std::size_t item) const {
  TableImplementation const& storage = *data.operator->();
  return storage.at(storage.findIndex(key), item);
}

Cell& Table::at(std::size_t index, std::size_t item) { return data->at(index, item); }

Cell& Table::at(Str const& key, std::size_t item) {
  TableImplementation& storage = *data.operator->();
  std::size_t index = storage.findIndex(key);
  if (index == npos) {
    index = storage.addIndex(key);
    if (item == npos) item = 1;
  }
  return storage.at(index, item);
}

namespace {

// Stores value and hands out the growing at()'s reference to it, or the scratch cell for npos.
Cell& storeAt(TableImplementation& storage, std::size_t index, std::size_t item, Cell value) {
  if (index == npos || item == npos) return TableImplementation::scratchCell();
  storage.store(index, item, std::move(value));
  return storage.at(index, item);
}

}  // namespace

Cell& Table::at(std::size_t index, std::size_t item, Cell const& value) { return storeAt(*data, index, item, value); }

Cell& Table::at(Str const& key, std::size_t item, Cell const& value) {
  TableImplementation& storage = *data.operator->();
  Cell kept(value);  // value may be a cell of this table, which moves as an index is added
  std::size_t index = storage.findIndex(key);
  if (index == npos) index = storage.addIndex(key);
  return storeAt(storage, index, item, std::move(kept));
}

void Table::store(std::size_t index, std::size_t item, Cell value) { data->store(index, item, std::move(value)); }

Status Table::alias(Ptr<Table const> source, Ptr<Table>&) const {
  source.release();
  return Status::makeError("Not Implemented");
}

}  // namespace VX
