/*
 * Registers two scalar functions on an engine connection: concat, which joins the text of all its
 * arguments, and vx_text, which cuts one value's text to a number of characters. Both build the
 * result in a local std::string through appendText and return it with SQLITE_TRANSIENT, so the
 * engine copies it before the string is freed.
 */
#include "platform/odbc/SqlFunctions.h"

#include "platform/odbc/Text.h"

#include <string>

namespace VX::Odbc {

namespace {

void appendText(std::string& out, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER: out += numberText(static_cast<std::int64_t>(sqlite3_value_int64(v))); break;
    case SQLITE_FLOAT: out += numberText(sqlite3_value_double(v)); break;
    default: {
      auto const* text = reinterpret_cast<char const*>(sqlite3_value_text(v));
      if (text) out.append(text, static_cast<size_t>(sqlite3_value_bytes(v)));
      break;
    }
  }
}

void concat(sqlite3_context* context, int count, sqlite3_value** values) {
  std::string out;
  for (int i = 0; i < count; ++i) appendText(out, values[i]);
  sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Cuts after `length` characters, never inside a character.
void text(sqlite3_context* context, int, sqlite3_value** values) {
  if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  std::string out;
  appendText(out, values[0]);
  sqlite3_int64 length = sqlite3_value_int64(values[1]);
  if (length >= 0) {
    size_t characters = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      // Only bytes that start a character are counted. For "héllo" with length 2, 'h' and the two
      // bytes of 'é' pass, and the cut falls before 'l', giving "hé".
      if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80 && characters++ == static_cast<size_t>(length)) {
        out.resize(i);
        break;
      }
    }
  }
  sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

void registerFunctions(sqlite3* db) {
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  // -1 accepts any number of arguments.
  sqlite3_create_function_v2(db, "concat", -1, flags, nullptr, concat, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "vx_text", 2, flags, nullptr, text, nullptr, nullptr, nullptr);
}

}  // namespace VX::Odbc
