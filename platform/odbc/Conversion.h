#pragma once
// A value into an application's buffer of a C type, whole or, for text and bytes, chunk by chunk.
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/OdbcApi.h"
#include "platform/odbc/Value.h"

#include <string>

namespace VX::Odbc {

// Where a column's chunked retrieval stands.
struct Chunk {
  bool started = false;
  bool finished = false;
  std::string bytes;
  size_t offset = 0;
  void reset() {
    started = false;
    finished = false;
    bytes.clear();
    offset = 0;
  }
};

// The C type a column of `sqlType` reads as under SQL_C_DEFAULT.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType);

// The bytes one element of an array bound as `type` takes: the type's own size for a number, else the buffer
// length the application gave.
SQLLEN elementBytes(SQLSMALLINT type, SQLLEN length);

// Writes `value` as `type` into `target`. A text longer than the buffer is cut and adds 01004 to `diag`
// (SQL_SUCCESS_WITH_INFO); the next call with the same chunk continues where this one stopped, and a call after
// the end answers SQL_NO_DATA. Throws SqlError for a conversion that cannot be made.
SQLRETURN convert(Value const& value, SQLSMALLINT type, SQLPOINTER target, SQLLEN length, SQLLEN* indicator,
                  Chunk& chunk, Diagnostics& diag);

}  // namespace VX::Odbc
