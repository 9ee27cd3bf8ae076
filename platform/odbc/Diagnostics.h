#pragma once
// Diagnostic records of a handle, and the error the driver's inner layers throw to fill them.
#include "platform/odbc/OdbcApi.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace VX::Odbc {

// Every message starts with the component that raised it, as ODBC drivers do.
inline constexpr char MessagePrefix[] = "[vx][SQLite]";

struct DiagRecord {
  std::string state;
  SQLINTEGER native = 0;
  std::string message;
};

class Diagnostics {
public:
  void clear() {
    records.clear();
    rowCount = 0;
  }
  void add(std::string state, SQLINTEGER native, std::string const& message) {
    records.push_back({std::move(state), native, MessagePrefix + message});
  }
  std::vector<DiagRecord> records;
  SQLLEN rowCount = 0;
  SQLRETURN returnCode = SQL_SUCCESS;
};

// An error of the database or of the statement text, with the SQLSTATE and native number a client sees.
class SqlError : public std::runtime_error {
public:
  SqlError(std::string state, SQLINTEGER native, std::string const& message)
      : std::runtime_error(message), state(std::move(state)), native(native) {}
  std::string state;
  SQLINTEGER native;
};

}  // namespace VX::Odbc
