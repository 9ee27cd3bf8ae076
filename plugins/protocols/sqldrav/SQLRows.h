#pragma once
// Rows on their way into an SQL table, read once in order: the column names, then each row's values as the texts
// their literals would carry. The SQL sink binds them as parameters, or writes them as literals where it must.
#include <cstddef>
#include <string>

#include "base/Str.h"

namespace VX {

class SQLRows {
public:
  virtual ~SQLRows() = default;

  virtual std::size_t columns() const = 0;
  // Column j's name, unquoted.
  virtual Str column(std::size_t j) const = 0;
  // True while rows are left; next() then makes the next one current (the first at the first call).
  virtual bool more() = 0;
  virtual void next() = 0;
  // The current row's value in column j: false for NULL, else true with its text in text (replaced).
  virtual bool value(std::size_t j, std::string& text) = 0;
};

}  // namespace VX
