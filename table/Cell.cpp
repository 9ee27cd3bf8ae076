#include "table/Cell.h"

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
#include "table/Table.h"

namespace VX {

const Str Cell::EmptyText("[Empty]");
const Str Cell::ExactPrefix("##");

namespace {

Ptr<CellImplementation> readText(Str const& text) {
  AnalyticDouble number = CellNumeric::read(text);
  if (number.isValid()) return makeJointPtr<CellNumeric>(number);
  if (cellforms::isErrorText(text)) return makePtr<CellError>(Status::makeError(text));
  if (text == Cell::EmptyText) return CellEmpty::shared();
  return makeJointPtr<CellString>(text);
}

Ptr<Table> copyOf(Ptr<Table const> const& table) {
  if (table.isNull()) return Ptr<Table>();
  return table->clone();
}

}  // namespace

Cell::Cell() : impl(CellEmpty::shared()) {}

Cell::Cell(Cell&& other) noexcept : impl(std::move(other.impl)) { other.impl = CellEmpty::shared(); }

Cell& Cell::operator=(Cell&& other) noexcept {
  std::swap(impl, other.impl);
  return *this;
}

Cell::~Cell() = default;

Cell::Cell(Ptr<CellImplementation> const& implementation)
    : impl(implementation.isNull() ? CellEmpty::shared() : implementation) {}

Cell::Cell(Str const& text) : impl(readText(text)) {}
Cell::Cell(char const* text) : Cell(Str(text)) {}
Cell::Cell(double value) : impl(makeJointPtr<CellNumeric>(AnalyticDouble(value))) {}
Cell::Cell(AnalyticDouble const& value) : impl(makeJointPtr<CellNumeric>(value)) {}
Cell::Cell(Status const& status) : impl(makePtr<CellError>(status)) {}
Cell Cell::ofText(Str const& text) { return Cell(Ptr<CellImplementation>(makeJointPtr<CellString>(text))); }
Cell::Cell(Ptr<Table> const& table) : impl(makePtr<CellTable>(table)) {}
Cell::Cell(Ptr<Table const> const& table) : impl(makePtr<CellTable>(copyOf(table))) {}

Status Cell::keyText(Str& value) const {
  Status status = impl->get(value, 0);
  if (!status.ok() || impl->isA() != NumericCell) return status;
  AnalyticDouble const& number = static_cast<CellNumeric const*>(impl.get())->getValue();
  // Keys that are found by their 16-digit text today keep it.
  if (number.isValid() && std::isfinite(number.value)) value = numberText(number.value);
  return status;
}

Str Cell::numberText(double value, bool generalNotation) {
  if (!std::isfinite(value)) return Str::asString(value);
  // Whole numbers below 10^15 have at most 15 digits: their 16-digit text is the plain integer, and it
  // reads back.
  if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value))) {
    char digits[24];
    auto written = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
    return Str(digits, static_cast<std::size_t>(written.ptr - digits));
  }
  // The 16 digits are Str::asString's form, written here once into a buffer that the check reads.
  char buffer[40];
  char* const end = buffer + sizeof buffer;
  auto sixteen = std::to_chars(buffer, end, value, std::chars_format::general, 16);
  double back = 0.0;
  // Only +0 and -0 compare equal with different signs, and "0" and "-0" read back with their own.
  if (std::from_chars(buffer, sixteen.ptr, back).ec == std::errc() && back == value)
    return Str(buffer, static_cast<std::size_t>(sixteen.ptr - buffer));
  auto shortest = generalNotation ? std::to_chars(buffer, end, value, std::chars_format::general)
                                  : std::to_chars(buffer, end, value);
  return Str(buffer, static_cast<std::size_t>(shortest.ptr - buffer));
}

CellType Cell::isA() const { return impl->isA(); }
bool Cell::empty() const { return impl->empty(); }

Status Cell::get(Date& value) const { return impl->get(value); }
Status Cell::get(Ptr<Table const>& value) const { return impl->get(value); }
Status Cell::get(Ptr<Table>& value) const { return impl->get(value); }
Status Cell::get(Status& value) const { return impl->get(value); }
Status Cell::get(Str& value, int precision) const { return impl->get(value, precision); }
Str Cell::text(int precision) const {
  Str value;
  impl->get(value, precision).ignore();  // a kind without a text leaves it empty
  return value;
}
Status Cell::get(bool& value) const { return impl->get(value); }
Status Cell::get(int& value) const { return impl->get(value); }
Status Cell::get(AnalyticDouble& value) const { return impl->get(value); }
Status Cell::get(double& value) const { return impl->get(value); }

std::ostream& Cell::display(std::ostream& out) const { return impl->display(out); }
bool Cell::compare(Cell const& other, bool ignoreCase) const { return impl->compare(other.impl, ignoreCase); }
bool Cell::operator<(Cell const& other) const { return impl->lessThan(other.impl); }
Cell Cell::operation(Cell const& other, Str const& op) const { return impl->operation(other, op); }

std::ostream& operator<<(std::ostream& out, Cell const& cell) { return cell.display(out); }

}  // namespace VX
