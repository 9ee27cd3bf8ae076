#include "platform/odbc/ColumnTypes.h"

#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace VX::Odbc {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// [+-]digits: a whole number as a text column converts to an integer type.
bool wholeNumber(std::string_view text) {
  // A lone sign, or an empty text, is no number.
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// [+-]digits[.digits][e[+-]digits] with at least one digit: the decimal forms, never "nan", "inf" or hex.
bool decimalNumber(std::string_view text) {
  // ".5" and "5." pass; ".", "1e" and any text after the number fail.
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

// A decimal text's value; an infinity when it is beyond every double.
double parsed(std::string_view text) {
  // std::from_chars refuses a leading '+', hence the strip; the sign of an overflow is read off
  // the text.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) return !text.empty() && text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  return value;
}

// "DECIMAL (10,2)" is folded, cut at the bracket and trimmed of blanks.
std::string baseName(std::string const& declared) {
  std::string folded = foldCase(declared);
  size_t end = folded.find('(');
  return std::string(trimmed(std::string_view(folded).substr(0, end)));
}

// The numbers in the brackets of "decimal(p, s)"; missing ones keep their defaults.
void precision(std::string const& declared, int& digits, int& scale) {
  // "decimal(10, 2)" gives 10 and 2; a part std::from_chars cannot read, such as "max", leaves its
  // value and the pointer as they were.
  size_t open = declared.find('(');
  if (open == std::string::npos) return;
  char const* p = declared.data() + open + 1;
  char const* end = declared.data() + declared.size();
  while (p < end && isBlank(*p)) ++p;
  p = std::from_chars(p, end, digits).ptr;
  while (p < end && isBlank(*p)) ++p;
  if (p < end && *p == ',') {
    ++p;
    while (p < end && isBlank(*p)) ++p;
    std::from_chars(p, end, scale);
  }
}

}  // namespace

ColumnType::ColumnType(std::string const& declared) {
  std::string base = baseName(declared);
  auto integral = [&](char const* name, double low, double high) {
    kind_ = Kind::Integer;
    name_ = name;
    low_ = low;
    high_ = high;
  };
  if (base == "int" || base == "integer")
    integral("int", -2147483648.0, 2147483647.0);
  else if (base == "bigint")
    integral("bigint", -9223372036854775808.0, 9223372036854775807.0);
  else if (base == "smallint")
    integral("smallint", -32768.0, 32767.0);
  else if (base == "tinyint")
    integral("tinyint", 0.0, 255.0);
  else if (base == "bit") {
    kind_ = Kind::Bit;
    name_ = "bit";
  } else if (base == "float" || base == "double" || base == "real") {
    kind_ = Kind::Float;
    name_ = base == "real" ? "real" : "float";
    // A float's bound is infinite, so only a non-finite value overflows it.
    high_ = base == "real" ? 3.40282346638528859812e+38 : HUGE_VAL;
  } else if (base == "decimal" || base == "numeric") {
    int digits = 18, scale = 0;
    precision(declared, digits, scale);
    kind_ = Kind::Decimal;
    name_ = "numeric";
    // The bound is exclusive: decimal(10, 2) gives 10^8, so 99999999.99 is taken and 100000000 is
    // refused.
    high_ = std::pow(10.0, digits - scale);
  } else if (base == "char" || base == "varchar" || base == "nchar" || base == "nvarchar") {
    // "(max)" and a missing length leave the text unbounded here.
    int length = 0, unused = 0;
    // A length of 0, from "(max)" or from no bracket, leaves the kind Any, so such text is stored
    // unchecked.
    precision(declared, length, unused);
    if (length > 0) {
      kind_ = Kind::Text;
      name_ = base;
      length_ = static_cast<size_t>(length);
    }
  }
}

// The length of a text as the column counts it: UTF-16 units for the national types, else bytes.
size_t ColumnType::measure(std::string_view text) const {
  if (name_[0] != 'n') return text.size();
  size_t units = 0;
  // A byte that is not a UTF-8 continuation byte starts a character. One of 0xF0 or more starts a
  // four-byte character, which UTF-16 stores as a surrogate pair: "é😀" counts 1 + 2 = 3.
  for (unsigned char c : text) units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
  return units;
}

Value const& ColumnType::text(Value const& value, Value& scratch) const {
  if (value.kind != Value::Kind::Text || measure(value.text) <= length_) return value;
  // Only blanks beyond the length: they are dropped, as the server does; anything else is refused.
  size_t end = value.text.find_last_not_of(' ') + 1;
  if (measure(std::string_view(value.text).substr(0, end)) > length_)
    throw SqlError("22001", 8152, "String or binary data would be truncated.");
  std::string kept = value.text.substr(0, end);
  kept.append(length_ - measure(kept), ' ');
  scratch = Value::ofText(std::move(kept));
  return scratch;
}

void ColumnType::overflow() const {
  throw SqlError("22003", 8115, "Arithmetic overflow error converting expression to data type " + name_ + ".");
}

void ColumnType::notConvertible(std::string const& text) const {
  if (kind_ == Kind::Float || kind_ == Kind::Decimal)
    throw SqlError("22018", 8114, "Error converting data type varchar to " + name_ + ".");
  throw SqlError("22018", 245,
                 "Conversion failed when converting the varchar value '" + text + "' to data type " + name_ + ".");
}

// A number goes into an integer type cut toward zero, as the server converts it.
Value const& ColumnType::integer(double value, Value& scratch) const {
  if (kind_ == Kind::Bit) {
    // Any nonzero number, 0.5 too, is stored as 1.
    scratch = Value::ofInteger(value != 0 ? 1 : 0);
    return scratch;
  }
  double whole = std::trunc(value);
  // A NaN fails both comparisons and overflows; 2^63 passes bigint's rounded bound, so it is
  // refused by name before the cast.
  if (!(whole >= low_ && whole <= high_) || whole == 9223372036854775808.0) overflow();
  scratch = Value::ofInteger(static_cast<std::int64_t>(whole));
  return scratch;
}

Value const& ColumnType::real(double value, Value& scratch) const {
  // A float's bound is inclusive and a decimal's exclusive; infinities and NaN overflow every
  // type.
  if (!std::isfinite(value) || std::fabs(value) > high_ || (kind_ == Kind::Decimal && std::fabs(value) >= high_))
    overflow();
  scratch = Value::ofReal(value);
  return scratch;
}

Value const& ColumnType::accept(Value const& value, Value& scratch) const {
  if (kind_ == Kind::Any) return value;
  if (kind_ == Kind::Text) return text(value, scratch);
  switch (value.kind) {
    case Value::Kind::Null: return value;
    case Value::Kind::Integer:
      if (kind_ == Kind::Integer) {
        if (static_cast<double>(value.integer) < low_ || static_cast<double>(value.integer) > high_) overflow();
        return value;
      }
      if (kind_ == Kind::Bit) return integer(static_cast<double>(value.integer), scratch);
      // An integer for a float or decimal column is only range-checked, and it is stored
      // unchanged.
      real(static_cast<double>(value.integer), scratch);
      return value;
    case Value::Kind::Real:
      return kind_ == Kind::Integer || kind_ == Kind::Bit ? integer(value.real, scratch) : real(value.real, scratch);
    case Value::Kind::Text: break;
  }
  std::string_view text = trimmed(value.text);
  // An empty text holds no number: it is stored as no value, which reads back as an empty text as before.
  if (text.empty()) {
    scratch = Value();
    return scratch;
  }
  if (kind_ == Kind::Bit && (sameNoCase(text, "true") || sameNoCase(text, "false"))) {
    scratch = Value::ofInteger(sameNoCase(text, "true") ? 1 : 0);
    return scratch;
  }
  if (kind_ == Kind::Integer && wholeNumber(text)) {
    // Parsed exactly, not through a double; digits beyond int64 make from_chars fail, and that
    // counts as overflow.
    std::string_view digits = text[0] == '+' ? text.substr(1) : text;
    std::int64_t whole = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    if (result.ec != std::errc() || static_cast<double>(whole) < low_ || static_cast<double>(whole) > high_) overflow();
    scratch = Value::ofInteger(whole);
    return scratch;
  }
  // A bare number of the statement converts like a number; a quoted text only in its own type's form.
  bool number = value.bareNumber
                    ? decimalNumber(text)
                    : (kind_ == Kind::Float || kind_ == Kind::Decimal ? decimalNumber(text) : wholeNumber(text));
  if (!number) notConvertible(value.text);
  double parsedValue = parsed(text);
  return kind_ == Kind::Integer || kind_ == Kind::Bit ? integer(parsedValue, scratch) : real(parsedValue, scratch);
}

// With names empty, column i takes the i-th declared type, and a column past the table's last
// takes an empty declaration, which checks nothing. Otherwise names are matched without regard to
// case, and a position past the names looks up an empty name.
std::vector<ColumnType> columnTypes(Database& db, std::string const& table, std::vector<std::string> const& names,
                                    size_t width) {
  Database::Lease info = db.prepare("SELECT name, type FROM pragma_table_info(?1, 'main')");
  bind(db, info.get(), 1, Value::ofText(table));
  std::vector<std::pair<std::string, std::string>> declared;
  int rc;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    auto text = [&](int column) {
      auto const* t = reinterpret_cast<char const*>(sqlite3_column_text(info.get(), column));
      // A null text is read as empty.
      return std::string(t ? t : "");
    };
    declared.emplace_back(text(0), text(1));
  }
  if (rc != SQLITE_DONE) db.fail();
  std::vector<ColumnType> types;
  types.reserve(width);
  for (size_t i = 0; i < width; ++i) {
    if (names.empty()) {
      types.emplace_back(i < declared.size() ? declared[i].second : std::string());
      continue;
    }
    std::string const& name = i < names.size() ? names[i] : std::string();
    auto found =
        std::find_if(declared.begin(), declared.end(), [&](auto const& d) { return sameNoCase(d.first, name); });
    if (found == declared.end()) throw SqlError("42S22", 207, "Invalid column name '" + name + "'.");
    types.emplace_back(found->second);
  }
  return types;
}

}  // namespace VX::Odbc
