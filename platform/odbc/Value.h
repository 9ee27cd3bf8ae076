#pragma once
// One value of a row or of a statement's literals, in the storage classes the database keeps.
#include <cstdint>
#include <string>

namespace VX::Odbc {

struct Value {
  enum class Kind { Null, Integer, Real, Text };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  // A text that the statement wrote as a bare number (so that it converts like one).
  bool bareNumber = false;

  static Value ofText(std::string t) {
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(t);
    return v;
  }
  static Value ofInteger(std::int64_t i) {
    Value v;
    v.kind = Kind::Integer;
    v.integer = i;
    return v;
  }
  static Value ofReal(double d) {
    Value v;
    v.kind = Kind::Real;
    v.real = d;
    return v;
  }
  // A bare number of the statement text: whole numbers that fit stay exact, the rest are doubles.
  static Value ofNumber(std::string const& digits);

  bool isNull() const { return kind == Kind::Null; }
  // Numbers in their shortest exact text.
  std::string asText() const;
};

}  // namespace VX::Odbc
