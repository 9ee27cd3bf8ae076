#pragma once
// The declared types of a table's columns, and the check of a value about to be stored in one: a value the
// column's type cannot hold is refused with the server's error, and one it can is converted as the server
// converts it, so that nothing stored makes the column unreadable.
#include "platform/odbc/Database.h"
#include "platform/odbc/Value.h"

#include <string>
#include <vector>

namespace VX::Odbc {

class ColumnType {
public:
  // From a declared type such as "int", "decimal(10, 2)" or "nvarchar(50)"; types without a numeric range
  // (text and unknown ones) take every value.
  explicit ColumnType(std::string const& declared);

  // The value as the column stores it: value itself, or a conversion held in scratch. Throws SqlError 22003
  // (Msg 8115) for a number out of the type's range and 22018 for a text that is no number of the type.
  Value const& accept(Value const& value, Value& scratch) const;
  bool checked() const { return kind_ != Kind::Any; }

private:
  enum class Kind { Any, Integer, Bit, Float, Decimal };
  [[noreturn]] void overflow() const;
  [[noreturn]] void notConvertible(std::string const& text) const;
  Value const& integer(double value, Value& scratch) const;
  Value const& real(double value, Value& scratch) const;

  Kind kind_ = Kind::Any;
  std::string name_;         // as the server's messages name it
  double low_ = 0, high_ = 0;  // the inclusive range of an integer type, the exclusive bound of a decimal
};

// The types of the named columns of table (all its columns, in order, when names is empty), width of them.
// Throws SqlError 42S22 for a column the table lacks.
std::vector<ColumnType> columnTypes(Database& db, std::string const& table, std::vector<std::string> const& names,
                                    size_t width);

}
