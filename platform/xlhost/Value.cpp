/*
 * Implements the host value as a kind tag, a double and a shared block. The double carries a
 * number, a flag, an error code or a short integer. The shared block, never changed once made,
 * holds a text, a reference or an array, and the accessors cast it back according to the kind. An
 * accessor used on the wrong kind returns a static empty text, an all-zero reference or an empty
 * array instead of failing. literal renders a value in the workbook file's syntax using
 * formatNumber, quoted and errorLiteral, and the free parse functions read numbers and error
 * literals back.
 */
#include "platform/xlhost/Value.h"
#include "platform/xlhost/NoCase.h"
#include "platform/xlkit/NumberText.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace xlhost {

Value::Value(double number) : kind_(Kind::Num), number_(number) {}

Value::Value(int number) : kind_(Kind::Num), number_(number) {}

struct Value::Array {
    int rows = 0, cols = 0;
    std::vector<Value> items;
};

// A null pointer becomes an empty text.
Value::Value(const char* text) : Value(std::string(text ? text : "")) {}

Value::Value(std::string text) : kind_(Kind::Str), held_(std::make_shared<const std::string>(std::move(text))) {}

// true is stored as 1 and false as 0; operator== compares those stored numbers.
Value::Value(bool flag) : kind_(Kind::Bool), number_(flag ? 1 : 0) {}

Value Value::nil() { return Value(); }

Value Value::missing()
{
    Value v;
    v.kind_ = Kind::Missing;
    return v;
}

Value Value::null()
{
    Value v;
    v.kind_ = Kind::Null;
    return v;
}

Value Value::error(int code)
{
    Value v;
    v.kind_ = Kind::Err;
    v.number_ = code;
    return v;
}

Value Value::integer(int16_t number)
{
    Value v;
    v.kind_ = Kind::Int;
    v.number_ = number;
    return v;
}

Value Value::reference(const xlhost::Ref& ref)
{
    Value v;
    v.kind_ = Kind::Ref;
    v.held_ = std::make_shared<const xlhost::Ref>(ref);
    return v;
}

// Negative sizes become 0, and the items are padded with empty values or cut to rows times cols,
// so at() is in range for any cell inside the size. For example, array(2, 2, {1}) holds 1 and
// three empty values.
Value Value::array(int rows, int cols, std::vector<Value> items)
{
    Value v;
    v.kind_ = Kind::Multi;
    auto array = std::make_shared<Array>();
    array->rows = rows < 0 ? 0 : rows;
    array->cols = cols < 0 ? 0 : cols;
    array->items = std::move(items);
    array->items.resize(static_cast<size_t>(array->rows) * array->cols);
    v.held_ = std::move(array);
    return v;
}

const std::string& Value::text() const
{
    static const std::string none;
    // held_ is read as a text only when the kind says text; any other kind gets the static empty
    // string, which lives for the whole program.
    return kind_ == Kind::Str ? *static_cast<const std::string*>(held_.get()) : none;
}

const xlhost::Ref& Value::ref() const
{
    static const xlhost::Ref none;
    return kind_ == Kind::Ref ? *static_cast<const xlhost::Ref*>(held_.get()) : none;
}

const std::vector<Value>& Value::items() const
{
    static const std::vector<Value> none;
    return kind_ == Kind::Multi ? static_cast<const Array*>(held_.get())->items : none;
}

int Value::rows() const { return kind_ == Kind::Multi ? static_cast<const Array*>(held_.get())->rows : 0; }

int Value::cols() const { return kind_ == Kind::Multi ? static_cast<const Array*>(held_.get())->cols : 0; }

// There is no bounds check, so row and col must lie inside rows() and cols(). On a value that is
// not an array, cols() is 0 and items() is empty.
const Value& Value::at(int row, int col) const { return items()[static_cast<size_t>(row) * cols() + col]; }

bool Value::operator==(const Value& o) const
{
    // Values of different kinds never compare equal, so the number 1, TRUE and the integer 1 all
    // differ.
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case Kind::Nil:
    case Kind::Missing:
    case Kind::Null: return true;
    case Kind::Str: return text() == o.text();
    case Kind::Ref: return ref() == o.ref();
    case Kind::Multi: return rows() == o.rows() && cols() == o.cols() && items() == o.items();
    // Num, Bool, Err and Int compare their stored doubles, so a NaN number never equals itself.
    default: return number_ == o.number_;
    }
}

std::string Value::literal() const
{
    switch (kind_) {
    case Kind::Nil: return "<empty>";
    case Kind::Missing: return "<missing>";
    case Kind::Null: return "<null>";
    case Kind::Num: return formatNumber(number_);
    case Kind::Str: return quoted(text());
    case Kind::Bool: return number_ != 0 ? "TRUE" : "FALSE";
    case Kind::Err: {
        // An unknown code keeps its number visible; for example, code 3 prints "#ERR(3)".
        std::string e = errorLiteral(errorCode());
        return e.empty() ? "#ERR(" + std::to_string(errorCode()) + ")" : e;
    }
    case Kind::Int: return std::to_string(integer());
    case Kind::Ref: {
        const xlhost::Ref& r = ref();
        // Rows and columns print counting from 1. The first corner gets one added, while the
        // exclusive ends already equal the last row and column counted from 1. For example, rows 0
        // to 2 and columns 1 to 3 on sheet 5 print "[5]!R1C2:R2C3".
        return "[" + std::to_string(r.sheetId) + "]!R" + std::to_string(r.area.rowFirst + 1) + "C"
            + std::to_string(r.area.colFirst + 1) + ":R" + std::to_string(r.area.rowEnd) + "C"
            + std::to_string(r.area.colEnd);
    }
    case Kind::Multi: {
        // Columns are separated by "," and rows by ";", and empty elements print as nothing. A 2x2
        // of 1, empty, "a" and 2 prints {1,;"a",2}.
        std::string s = "{";
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < cols(); ++c) {
                if (r || c)
                    s += c ? "," : ";";
                const Value& e = at(r, c);
                s += e.is(Kind::Nil) ? std::string() : e.literal();
            }
        return s + "}";
    }
    }
    return std::string();
}

namespace {

// Each known code paired with its literal. errorLiteral and parseErrorLiteral both use this table,
// so the two directions agree.
const std::pair<int, const char*> kErrors[]
    = {{0, "#NULL!"}, {7, "#DIV/0!"}, {15, "#VALUE!"}, {23, "#REF!"}, {29, "#NAME?"}, {36, "#NUM!"}, {42, "#N/A"}};

} // namespace

std::string errorLiteral(int code)
{
    for (const auto& [c, text] : kErrors)
        if (c == code)
            return text;
    return std::string();
}

bool parseErrorLiteral(std::string_view text, int& code)
{
    for (const auto& [c, literal] : kErrors)
        if (sameNoCase(text, literal)) {
            code = c;
            return true;
        }
    return false;
}

std::string formatNumber(double number)
{
    // -0.0 compares equal to 0, so it also prints as "0".
    if (number == 0)
        return "0"; // no negative zero on a sheet
    char buf[64];
    // to_chars with no format gives the shortest text that reads back as the same double, and 64
    // bytes is more than any such text needs.
    auto res = std::to_chars(buf, buf + sizeof buf, number);
    xlw::UpperExponent(buf, res.ptr);
    return std::string(buf, res.ptr);
}

bool parseNumber(std::string_view text, double& number)
{
    size_t b = 0, e = text.size();
    // Only spaces and tabs are trimmed.
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    std::string_view t = text.substr(b, e - b);
    // A leading plus is dropped here because from_chars does not accept one; "+-1" is refused,
    // while a minus is left for from_chars to read.
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t[0] == '-')
            return false; // one sign at most
    }
    if (t.empty())
        return false;
    // digits, one point, an exponent: no infinities, no NaN, no hexadecimal
    size_t i = t[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    // For example, "1.5e3" stops with i on the 'e', "1.2.3" fails at the second point, and "."
    // alone fails because it has no digits.
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    // After the e comes an optional sign and at least one digit, so "1e" and "1e+" fail.
    if (i < t.size()) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (i == t.size())
            return false;
        for (; i < t.size(); ++i)
            if (t[i] < '0' || t[i] > '9')
                return false;
    }
    double v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    // An exponent too large for a double, such as "1e999", is refused here.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v))
        return false;
    // number is written only when the parse succeeds.
    number = v;
    return true;
}

std::string quoted(std::string_view text)
{
    std::string s;
    s.reserve(text.size() + 2);
    s += '"';
    for (char c : text) {
        // A quote is doubled, so say "hi" becomes "say ""hi""" once wrapped.
        if (c == '"')
            s += '"';
        s += c;
    }
    s += '"';
    return s;
}

} // namespace xlhost
