/*
 * Constructors that set a value's kind together with its payload, and element access on a matrix
 * stored row by row in one vector that throws XlfException outside the bounds.
 */
#include "platform/xlkit/CellMatrix.h"

#include "platform/xlkit/XlfException.h"

namespace xlw {

CellValue::CellValue(double number) : kind_(Kind::Number), number_(number) {}

// The int is stored as a double, so CellValue(3) compares equal to CellValue(3.0).
CellValue::CellValue(int number) : kind_(Kind::Number), number_(number) {}

CellValue::CellValue(const std::string& text) : kind_(Kind::String), text_(text) {}

// A null pointer gives an empty string of kind String, not an Empty value.
CellValue::CellValue(const char* text) : kind_(Kind::String), text_(text ? text : "") {}

// A boolean keeps 1 or 0 in the numeric slot, which BooleanValue tests against zero.
CellValue::CellValue(bool flag) : kind_(Kind::Boolean), number_(flag ? 1 : 0) {}

CellValue CellValue::Error(int code)
{
    CellValue v;
    v.kind_ = Kind::Error;
    v.number_ = code;
    return v;
}

CellMatrix::CellMatrix(size_t rows, size_t columns) : rows_(rows), columns_(columns), cells_(rows * columns) {}

CellValue& CellMatrix::operator()(size_t row, size_t column)
{
    if (row >= rows_ || column >= columns_)
        throw XlfException("CellMatrix: element outside the array");
    // Row-major index: in a 2 by 3 matrix, element (1, 2) is cells_[1*3+2] = cells_[5].
    return cells_[row * columns_ + column];
}

const CellValue& CellMatrix::operator()(size_t row, size_t column) const
{
    if (row >= rows_ || column >= columns_)
        throw XlfException("CellMatrix: element outside the array");
    return cells_[row * columns_ + column];
}

} // namespace xlw
