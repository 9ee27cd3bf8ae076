#include "table/Cell.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <ostream>
#include <utility>

#include "table/CellEmpty.h"
#include "table/CellError.h"
#include "table/CellForms.h"
#include "table/CellNumeric.h"
#include "table/CellString.h"
#include "table/CellTable.h"
#include "table/InlineObjects.h"
#include "table/Table.h"

namespace VX {

const Str Cell::EmptyText("[Empty]");
const Str Cell::ExactPrefix("##");

namespace {

// Objects made for cells that hold their value themselves: kept off every hot path, and counted so tests
// can tell. Cells on different threads may make them at once.
std::atomic<std::uint64_t> madeForInline{0};

// A copy made as clone makes it, every index padded and every cell's table its own: what the cell shows and what a
// write through one of its tables reaches are a clone's. clone weighs what it would make before making any of it.
Ptr<Table> copyOf(Ptr<Table const> const& table) {
  if (table.isNull()) return Ptr<Table>();
  return table->clone();
}

// The kind rules of an empty value without an object: those of the one shared empty implementation.
CellImplementation const& emptyRules() { return *CellEmpty::shared(); }

}  // namespace

std::uint64_t inlineObjectsMade() noexcept { return madeForInline.load(std::memory_order_relaxed); }

Cell& Cell::operator=(Cell const& other) {
  // Taken before the old value goes: other may live inside a table this cell's value holds.
  Cell taken(other);
  std::swap(payload, taken.payload);
  std::swap(control, taken.control);
  return *this;
}

void Cell::hold(Ptr<CellImplementation> const& implementation) noexcept {
  if (implementation.isNull()) return;
  CellType const kind = implementation->isA();
  // A text, error or table kind is marked only for vx's own objects of that kind, whose text or table is read
  // in place (TextOf, TableOf); another maker's object of such a kind is asked each time.
  bool const foreign =
      ((kind == StringCell || kind == ErrorCell) && !dynamic_cast<CellString const*>(implementation.get())) ||
      (kind == TableCell && !dynamic_cast<CellTable const*>(implementation.get()));
  hold(implementation, foreign ? 0 : markOf(kind, implementation->empty()));
}

void Cell::hold(Ptr<CellImplementation> const& implementation, std::uintptr_t mark) noexcept {
  if (implementation.isNull()) return;
  implementation.block()->increment();
  payload = std::bit_cast<std::uintptr_t>(implementation.get());
  control = std::bit_cast<std::uintptr_t>(implementation.block());
  static_assert(alignof(PtrRefCount) > Marks, "a count block's address leaves the marks' bits free");
  control |= mark;
}

void Cell::release() noexcept {
  // As Ptr releases: the last share hands the whole object to its maker's deleter.
  Ptr<CellImplementation> last(std::bit_cast<CellImplementation*>(payload), heldBlock());
  control = EmptyTag;
}

Cell::Cell(Ptr<CellImplementation> const& implementation) { hold(implementation); }

Cell::Cell(Str const& text) {
  // A text that begins with a letter is no number, error or empty form: no reading can make it one.
  if (char const first = text.str().empty() ? '\0' : text.str()[0]; (first | 0x20) >= 'a' && (first | 0x20) <= 'z') {
    hold(makeJointPtr<CellString>(text), markOf(StringCell, false));
    return;
  }
  AnalyticDouble number = CellNumeric::read(text);
  if (number.isValid())
    *this = Cell(number);
  else if (cellforms::isErrorText(text))
    hold(makePtr<CellError>(Status::makeError(text)), markOf(ErrorCell, false));
  else if (text != Cell::EmptyText)
    hold(makeJointPtr<CellString>(text), markOf(StringCell, text.empty()));
}

Cell::Cell(char const* text) : Cell(Str(text)) {}
Cell::Cell(Status const& status) { hold(makePtr<CellError>(status), markOf(ErrorCell, false)); }
Cell Cell::ofText(Str const& text) {
  Cell cell;
  cell.hold(makeJointPtr<CellString>(text), markOf(StringCell, text.empty()));
  return cell;
}
// A table cell always holds a table.
Cell::Cell(Ptr<Table> const& table) { hold(makePtr<CellTable>(table), markOf(TableCell, false)); }
Cell::Cell(Ptr<Table const> const& table) { hold(makePtr<CellTable>(copyOf(table)), markOf(TableCell, false)); }

AnalyticDouble Cell::heldNumber() const {
  AnalyticDouble value;
  if (control >= Held && isA() == NumericCell) object()->get(value).ignore();
  return value;
}

Str const* Cell::heldText() const noexcept {
  if (control < Held) return nullptr;
  switch (control & Marks) {
    // Only vx's own text objects are held with these marks (hold).
    case markOf(StringCell, false):
    case markOf(StringCell, true):
    case markOf(ErrorCell, false): return &static_cast<CellString const*>(object())->getText();
    case 0: break;
    default: return nullptr;
  }
  CellType const kind = object()->isA();
  if (kind != StringCell && kind != ErrorCell) return nullptr;
  auto const* own = dynamic_cast<CellString const*>(object());
  return own ? &own->getText() : nullptr;
}

Cell::TextOf::TextOf(Cell const& cell) : at(cell.heldText()) {
  if (at || cell.control < Held) return;
  CellType const kind = cell.isA();
  if (kind != StringCell && kind != ErrorCell) return;
  cell.object()->get(read, 0).ignore();
  at = &read;
}

Ptr<Table> const* Cell::heldTable() const noexcept {
  if (control < Held) return nullptr;
  switch (control & Marks) {
    // Only vx's own table objects are held with this mark (hold).
    case markOf(TableCell, false): return &static_cast<CellTable const*>(object())->getTable();
    case 0: break;
    default: return nullptr;
  }
  if (object()->isA() != TableCell) return nullptr;
  auto const* own = dynamic_cast<CellTable const*>(object());
  return own ? &own->getTable() : nullptr;
}

void Cell::TableOf::readThrough(Cell const& cell) {
  if (cell.object()->isA() != TableCell) return;
  if ((at = cell.heldTable())) return;
  Ptr<Table> table;
  cell.object()->get(table).ignore();
  if (table.isNull()) return;
  kept = Cell(table);
  at = kept.heldTable();
}

Ptr<CellImplementation> Cell::implementationShare() const {
  if (control >= Held) {
    heldBlock()->increment();
    return Ptr<CellImplementation>(std::bit_cast<CellImplementation*>(payload), heldBlock());
  }
  if (control == EmptyTag) return CellEmpty::shared();
  madeForInline.fetch_add(1, std::memory_order_relaxed);
  return makeJointPtr<CellNumeric>(inlineAnalytic());
}

Status Cell::keyText(Str& value) const {
  Status status = get(value, 0);
  if (!status.ok() || isA() != NumericCell) return status;
  AnalyticDouble const number = this->number();
  // Keys that are found by their 16-digit text today keep it.
  if (number.isValid() && std::isfinite(number.value)) value = numberText(number.value);
  return status;
}

Str Cell::numberText(double value, bool generalNotation) {
  char buffer[NumberTextRoom];
  return Str(buffer, numberText(value, buffer, generalNotation));
}

std::size_t Cell::numberText(double value, char* out, bool generalNotation) {
  char* const end = out + NumberTextRoom;
  if (!std::isfinite(value)) {
    Str const text = Str::asString(value);
    return text.str().copy(out, NumberTextRoom);
  }
  // Whole numbers below 10^15 have at most 15 digits: their 16-digit text is the plain integer, and it
  // reads back.
  if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value)))
    return static_cast<std::size_t>(std::to_chars(out, end, static_cast<long long>(value)).ptr - out);
  // The 16 digits are Str::asString's form, written here once into the buffer that the check reads.
  auto sixteen = std::to_chars(out, end, value, std::chars_format::general, 16);
  double back = 0.0;
  // Only +0 and -0 compare equal with different signs, and "0" and "-0" read back with their own.
  if (std::from_chars(out, sixteen.ptr, back).ec == std::errc() && back == value)
    return static_cast<std::size_t>(sixteen.ptr - out);
  auto shortest =
      generalNotation ? std::to_chars(out, end, value, std::chars_format::general) : std::to_chars(out, end, value);
  return static_cast<std::size_t>(shortest.ptr - out);
}

// Each member: the held object's own virtual, else the rules of the empty kind or of a number.
Status Cell::get(Date& value) const {
  if (control >= Held) return object()->get(value);
  if (control == EmptyTag) return emptyRules().get(value);
  return CellNumeric::dateOf(inlineAnalytic(), value);
}
Status Cell::get(Ptr<Table const>& value) const {
  return control >= Held ? object()->get(value) : emptyRules().get(value);
}
Status Cell::get(Ptr<Table>& value) const { return control >= Held ? object()->get(value) : emptyRules().get(value); }
Status Cell::get(Status& value) const { return control >= Held ? object()->get(value) : emptyRules().get(value); }
Status Cell::get(Str& value, int precision) const {
  if (control >= Held) return object()->get(value, precision);
  if (control == EmptyTag) return emptyRules().get(value, precision);
  return CellNumeric::textOf(inlineAnalytic(), value, precision);
}
Str Cell::text(int precision) const {
  Str value;
  get(value, precision).ignore();  // a kind without a text leaves it empty
  return value;
}
Status Cell::get(bool& value) const {
  if (control >= Held) return object()->get(value);
  if (control == EmptyTag) return emptyRules().get(value);
  value = inlineAnalytic().get() != 0.0;
  return Status();
}
Status Cell::get(int& value) const {
  if (control >= Held) return object()->get(value);
  if (control == EmptyTag) return emptyRules().get(value);
  return CellNumeric::integerOf(inlineAnalytic(), value);
}
Status Cell::get(AnalyticDouble& value) const {
  if (control >= Held) return object()->get(value);
  if (control == EmptyTag) return emptyRules().get(value);
  value = inlineAnalytic();
  return Status();
}
Status Cell::get(double& value) const {
  if (control >= Held) return object()->get(value);
  if (control == EmptyTag) return emptyRules().get(value);
  value = inlineAnalytic().get();
  return Status();
}

std::ostream& Cell::display(std::ostream& out) const {
  if (control >= Held) return object()->display(out);
  if (control == EmptyTag) return out << EmptyText;
  return CellNumeric::show(inlineAnalytic(), out);
}

bool Cell::compare(Cell const& other, bool ignoreCase) const {
  if (control >= Held) return object()->compareCell(other, ignoreCase);
  if (control == EmptyTag) return other.empty();
  return CellNumeric::equal(inlineAnalytic(), other);
}

bool Cell::operator<(Cell const& other) const {
  if (control >= Held) return object()->lessThanCell(other);
  if (control == EmptyTag) return true;
  return CellNumeric::less(inlineAnalytic(), other);
}

Cell Cell::operation(Cell const& other, Str const& op) const {
  if (control >= Held) return object()->operation(other, op);
  if (control == EmptyTag) return emptyRules().operation(other, op);
  return CellNumeric::operate(inlineAnalytic(), other, CellNumeric::operatorOf(op));
}

std::ostream& operator<<(std::ostream& out, Cell const& cell) { return cell.display(out); }

}  // namespace VX
