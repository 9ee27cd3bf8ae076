#include "plugins/protocols/taggedxml/TaggedXMLForm.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/TableImplementation.h"

namespace VX::taggedxml {

namespace {

// The storage behind a table identifies it: two handles on one storage are the same table.
struct StorageOf : Table {
  static TableImplementation const* of(Table const& table) {
    return (table.*(&StorageOf::getImplementation))().get();
  }
};

// White space that splits a word for the tag reader; the blank itself is escaped.
constexpr char Splitting[] = "\t\n\v\f\r";

bool startsWith(std::string const& text, Str const& prefix) { return text.rfind(prefix.str(), 0) == 0; }

Str exactText(double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  char buffer[32] = "## ";
  char* p = std::to_chars(buffer + 3, buffer + 15, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))).ptr;
  *p++ = ' ';
  p = std::to_chars(p, buffer + sizeof buffer, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))).ptr;
  return Str(buffer, static_cast<std::size_t>(p - buffer));
}

Status refusal(Str const& tableName, Str const& reason) {
  return Status(Str("Unable to save table '") + tableName + "' as tagged XML: " + reason, Status::error, -1);
}

struct Inspection {
  std::vector<TableImplementation const*> path;
  std::size_t growth = 0;
};

Status walk(Table const& table, Table const* attributes, bool withAttributes, int depth, Inspection& state) {
  TableImplementation const* storage = StorageOf::of(table);
  if (std::find(state.path.begin(), state.path.end(), storage) != state.path.end())
    return refusal(table.name(), "it contains itself");
  if (depth > MaximumDepth)
    return refusal(table.name(), Str("tables nest more than ") + Str::asString(MaximumDepth) + " deep");
  if (!nameCarried(table.name().str())) return refusal(table.name(), "its name holds a tab or a line break");

  // Reading "__Empty" + i grows the table to i + 1 indices at most.
  std::size_t const count = table.indices();
  std::size_t lastEmpty = npos;
  for (std::size_t i = 0; i < count; ++i) {
    Str key = keyText(table, i);
    if (key.empty())
      lastEmpty = i;
    else if (!keyCarried(key.str()))
      return refusal(table.name(), Str("the key '") + key + "' cannot be told apart from the format's own elements");
  }
  if (lastEmpty != npos) {
    state.growth += lastEmpty + 1;
    if (state.growth > MaximumEmptyGrowth)
      return refusal(table.name(), "too many indices lie before an empty key for a reader to accept");
  }

  state.path.push_back(storage);
  std::size_t const width = table.items();
  for (std::size_t j = 1; j < width; ++j) {
    for (std::size_t i = 0; i < count; ++i) {
      Cell const& cell = table.at(i, j);
      if (cell.isA() != TableCell) continue;
      Ptr<Table> nested;
      cell.get(nested);
      Status status = walk(*nested, nullptr, true, depth + 1, state);
      if (!status.ok()) return status;
    }
  }
  if (withAttributes) {
    Ptr<Table> own;
    if (!attributes) {
      own = table.getAttributes();
      attributes = own.get();
    }
    if (attributes->items() != 0) {
      Status status = walk(*attributes, nullptr, false, depth + 1, state);
      if (!status.ok()) return status;
    }
  }
  state.path.pop_back();
  return Status();
}

// Overlays other onto base as the table algebra's overlay does with every key taken, empty cells not
// written and other's width used. Nested tables are overlaid into new tables, each copied by the table
// library, so that what ends up in the caller's attributes is never owned by this plug-in.
Ptr<Table> overlay(Table const& base, Table const* other, int depth) {
  if (depth > MaximumDepth) VX_THROW(Str("Unable to merge attributes nested more than ") + Str::asString(MaximumDepth) + " deep");
  Ptr<Table> result = makePtr<Table>(other ? other->name() : base.name());
  std::size_t const width = base.items();
  if (width != 0) {
    for (std::size_t i = 0; i < base.indices(); ++i)
      for (std::size_t j = width; j-- > 0;) result->at(i, j) = base.at(i, j);
  }
  if (!other || other->indices() == 0) return result;

  TableImplementation const* baseStorage = StorageOf::of(base);
  Table const& target = *result;
  std::size_t const otherWidth = other->items();
  for (std::size_t k = other->indices(); k-- > 0;) {
    std::size_t index = baseStorage->findIndex(other->at(k, 0));
    if (index == npos) index = result->indices();
    for (std::size_t j = otherWidth; j-- > 0;) {
      Cell cell = other->at(k, j);
      if (cell.empty()) continue;
      if (cell.isA() == TableCell) {
        Ptr<Table> from;
        cell.get(from);
        Ptr<Table> under;
        Cell const& below = target.at(index, j);
        if (below.isA() == TableCell) below.get(under);
        Ptr<Table> made = overlay(under.isNull() ? Table() : *under, from.get(), depth + 1);
        cell = Cell(Ptr<Table const>(made));
      }
      result->at(index, j) = cell;
    }
  }
  return result;
}

}  // namespace

bool keyCarried(std::string const& key) {
  if (key == TaggedXMLProtocol::TableElement.str() || key == TaggedXMLProtocol::AttributesElement.str()) return false;
  if (!key.empty() && key[0] == '/') return false;
  if (startsWith(key, TaggedXMLProtocol::EmptyKeyPrefix)) return false;
  return key.find_first_of(Splitting) == std::string::npos;
}

bool nameCarried(std::string const& name) { return name.find_first_of(Splitting) == std::string::npos; }

Str keyText(Table const& table, std::size_t index) {
  Str text;
  if (!table.at(index, 0).get(text, 0).ok()) return Str();
  return text;
}

Str cellText(Cell const& cell) {
  Str text;
  cell.get(text, -1);
  if (cell.isA() != NumericCell) return text;
  AnalyticDouble number;
  cell.get(number);
  if (!number.isValid() || Cell::ExactPrefix.comparePrefix(text, false, 1) == 0) return text;
  Cell back(text);
  double read = 0.0;
  if (back.isA() == NumericCell && back.get(read).ok() && read == number.value) return text;
  return exactText(number.value);
}

Status inspect(Table const& table, Table const* attributes) {
  Inspection state;
  return walk(table, attributes, true, 1, state);
}

Ptr<Table> mergePersistence(Table const& table, Ptr<Table> const& persistence) {
  Ptr<Table> entry = makePtr<Table>(Str("Attributes"));
  entry->at(Str("Persistence"), 1) = Cell(persistence);
  Ptr<Table> attributes = table.getAttributes();
  return overlay(*attributes, entry.get(), 1);
}

}  // namespace VX::taggedxml
