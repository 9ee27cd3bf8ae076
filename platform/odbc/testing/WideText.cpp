#include "platform/odbc/testing/WideText.h"

#include "platform/odbc/Text.h"

namespace VX::OdbcTest {

// The driver's own conversions, so tests and driver agree on every byte.
WText wide(std::string const& text) { return Odbc::widen(text); }

std::string narrow(SQLWCHAR const* text, std::size_t length) { return Odbc::narrow(text, static_cast<SQLLEN>(length)); }

}  // namespace VX::OdbcTest
