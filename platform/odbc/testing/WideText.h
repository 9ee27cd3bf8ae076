#pragma once
// UTF-8 to and from the driver manager's UTF-16 SQLWCHAR, for tests that call the wide ODBC functions, so
// that texts of any script reach the driver unchanged.
#include <sql.h>
#include <sqlucode.h>

#include <cstddef>
#include <string>

namespace VX::OdbcTest {

using WText = std::basic_string<SQLWCHAR>;
WText wide(std::string const& text);
// The first `length` UTF-16 units of `text` as UTF-8.
std::string narrow(SQLWCHAR const* text, std::size_t length);

}  // namespace VX::OdbcTest
