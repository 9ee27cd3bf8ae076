#pragma once
// The declared types of a table's columns, and the check of a value about to be stored in one: a value the
// column's type cannot hold is refused with the server's error, and one it can is converted as the server
// converts it, so that nothing stored makes the column unreadable.
#include "platform/odbc/Database.h"
#include "platform/odbc/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace VX::Odbc {

class ColumnType {
public:
  // From a declared type such as "int", "decimal(10, 2)" or "nvarchar(50)"; types without a numeric range
  // (text and unknown ones) take every value.
  explicit ColumnType(std::string const& declared);

  // The value as the column stores it: value itself, or a conversion held in scratch. Throws SqlError 22003
  // (Msg 8115) for a number out of the type's range, 22018 for a text that is no number of the type and
  // 22001 (Msg 8152) for a text longer than a char/varchar/nchar/nvarchar(n) column; blanks beyond the
  // length are cut off instead, as the server pads and trims.
  Value const& accept(Value const& value, Value& scratch) const;
  bool checked() const { return kind_ != Kind::Any; }
  // A number type: its values are checked whatever the value's length.
  bool numeric() const { return kind_ != Kind::Any && kind_ != Kind::Text; }

private:
  enum class Kind { Any, Integer, Bit, Float, Decimal, Text };
  Value const& text(Value const& value, Value& scratch) const;
  size_t measure(std::string_view text) const;
  [[noreturn]] void overflow() const;
  [[noreturn]] void notConvertible(std::string const& text) const;
  Value const& integer(double value, Value& scratch) const;
  Value const& real(double value, Value& scratch) const;

  Kind kind_ = Kind::Any;
  std::string name_;           // as the server's messages name it
  double low_ = 0, high_ = 0;  // the inclusive range of an integer type, the exclusive bound of a decimal
  size_t length_ = 0;          // a text type's length: bytes, or UTF-16 units for the national types
};

// The types of the named columns of table (all its columns, in order, when names is empty), width of them.
// Throws SqlError 42S22 for a column the table lacks.
std::vector<ColumnType> columnTypes(Database& db, std::string const& table, std::vector<std::string> const& names,
                                    size_t width);

}  // namespace VX::Odbc
