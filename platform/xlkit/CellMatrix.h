/*
 * A value whose kind decides which of two payloads means anything, and a matrix of such values
 * whose size is fixed when it is built. The accessors do not check the kind, so callers test it
 * first.
 */
#pragma once
// A rows-by-columns array of worksheet elements: empty, number, text, boolean or error.
#include "include/Export.h"

#include <cstddef>
#include <string>
#include <vector>

namespace xlw {

class VX_EXPORT CellValue {
public:
    enum class Kind { Empty, Number, String, Boolean, Error };

    // A default value is Empty, with number 0 and empty text.
    CellValue() = default;
    CellValue(double number);
    CellValue(int number);
    CellValue(const std::string& text);
    CellValue(const char* text);
    CellValue(bool flag);
    static CellValue Error(int code);

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsANumber() const { return kind_ == Kind::Number; }
    bool IsAString() const { return kind_ == Kind::String; }
    bool IsBoolean() const { return kind_ == Kind::Boolean; }
    bool IsError() const { return kind_ == Kind::Error; }

    // Returns the shared numeric slot whatever the kind, so a boolean reads as 1 or 0 and an error
    // reads as its code.
    double NumericValue() const { return number_; }
    const std::string& StringValue() const { return text_; }
    bool BooleanValue() const { return number_ != 0; }
    int ErrorValue() const { return static_cast<int>(number_); }

    // Compares kind, number and text; an error with code 7 and the number 7 differ only by kind.
    bool operator==(const CellValue&) const = default;

private:
    Kind kind_ = Kind::Empty;
    double number_ = 0; // the number, 1/0 for a boolean, the code of an error
    std::string text_;
};

class VX_EXPORT CellMatrix {
public:
    CellMatrix() = default;
    // All rows*columns cells start Empty.
    CellMatrix(size_t rows, size_t columns);

    size_t RowsInStructure() const { return rows_; }
    size_t ColumnsInStructure() const { return columns_; }

    // Element (row, column); out of range throws XlfException.
    CellValue& operator()(size_t row, size_t column);
    const CellValue& operator()(size_t row, size_t column) const;

    // The dimensions count in equality: a 2 by 3 and a 3 by 2 matrix of empties differ.
    bool operator==(const CellMatrix&) const = default;

private:
    size_t rows_ = 0;
    size_t columns_ = 0;
    std::vector<CellValue> cells_;
};

} // namespace xlw
