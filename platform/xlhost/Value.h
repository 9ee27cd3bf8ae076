#pragma once
// The host's own copy of a worksheet value: owns everything it holds, whatever the add-in did with its memory.
#include "include/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xlhost {

// Rows and columns from 0, ends exclusive.
struct VX_EXPORT Area {
    int rowFirst = 0, rowEnd = 0, colFirst = 0, colEnd = 0;
    int rows() const { return rowEnd - rowFirst; }
    int cols() const { return colEnd - colFirst; }
    bool operator==(const Area&) const = default;
};

struct VX_EXPORT Ref {
    uint64_t sheetId = 0;
    Area area;
    bool operator==(const Ref&) const = default;
};

class VX_EXPORT Value {
public:
    enum class Kind { Nil, Missing, Null, Num, Str, Bool, Err, Int, Ref, Multi };

    Value() = default; // empty
    Value(double number);
    Value(int number); // a number, for readable tests
    Value(const char* text);
    Value(std::string text);
    Value(bool flag);
    static Value nil();
    static Value missing();
    static Value null(); // no value at all: the add-in returned a null pointer
    static Value error(int code);
    static Value integer(int16_t number);
    static Value reference(const xlhost::Ref& ref);
    static Value array(int rows, int cols, std::vector<Value> items); // row-major

    Kind kind() const { return kind_; }
    bool is(Kind k) const { return kind_ == k; }
    double number() const { return number_; }
    // Empty unless a text.
    const std::string& text() const;
    bool flag() const { return number_ != 0; }
    int errorCode() const { return static_cast<int>(number_); }
    int16_t integer() const { return static_cast<int16_t>(number_); }
    // All zero unless a reference.
    const xlhost::Ref& ref() const;
    // 0 and no items unless an array.
    int rows() const;
    int cols() const;
    const Value& at(int row, int col) const;
    const std::vector<Value>& items() const;

    bool operator==(const Value& other) const;

    // The value in the workbook file's literal syntax; references name their sheet by id.
    std::string literal() const;

private:
    struct Array;
    // A sheet holds millions of values: the number sits in the value, anything larger (a text, a reference, an
    // array) in one shared block that no value ever changes, so a copy shares it.
    Kind kind_ = Kind::Nil;
    double number_ = 0; // number, 1/0, error code or integer
    std::shared_ptr<const void> held_; // std::string, xlhost::Ref or Array, by kind
};

// "#N/A" for 42 and so on; empty for a code the host does not know.
VX_EXPORT std::string errorLiteral(int code);
// Reads an error literal (any case); false when the text is none.
VX_EXPORT bool parseErrorLiteral(std::string_view text, int& code);
// The shortest text that reads back as the same number, with an exponent written "1E+20".
VX_EXPORT std::string formatNumber(double number);
// A plain decimal number, surrounding blanks allowed; false for anything else.
VX_EXPORT bool parseNumber(std::string_view text, double& number);
// A text between double quotes, a quote doubled.
VX_EXPORT std::string quoted(std::string_view text);

} // namespace xlhost
