/*
 * Implements the host's conversion of a value to a single kind. coerce filters the target and
 * settles references and arrays: it reads a reference's cells through the workbook and reduces an
 * array to its top-left item for scalar targets. scalar then converts that single value by one
 * rule per target. Every path answers a return code and fills out only on success.
 */
#include "platform/xlhost/Coerce.h"
#include "platform/xlhost/NoCase.h"

#include "platform/xlkit/NumberText.h"
#include "platform/xlkit/xlvalue.h"

#include <cctype>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace xlhost {

namespace {

using Kind = Value::Kind;

int toNumber(const Value& v, double& out)
{
    // Empty values read as 0 and text as a parsed number, so "abc" fails; errors, references and
    // arrays fail.
    switch (v.kind()) {
    case Kind::Num: out = v.number(); return XLRET_SUCCESS;
    case Kind::Int: out = v.integer(); return XLRET_SUCCESS;
    case Kind::Bool: out = v.flag() ? 1 : 0; return XLRET_SUCCESS;
    case Kind::Nil:
    case Kind::Missing: out = 0; return XLRET_SUCCESS;
    case Kind::Str: return parseNumber(v.text(), out) ? XLRET_SUCCESS : XLRET_FAILED;
    default: return XLRET_FAILED;
    }
}

int scalar(const Value& v, uint32_t target, Value& out)
{
    switch (target) {
    case XLT_NUM: {
        double d;
        int code = toNumber(v, d);
        if (code == XLRET_SUCCESS)
            out = Value(d);
        return code;
    }
    case XLT_INT: {
        double d;
        int code = toNumber(v, d);
        if (code != XLRET_SUCCESS)
            return code;
        // Truncation goes toward zero, so 32767.9 becomes 32767 and -2.5 becomes -2. The negated
        // test also refuses NaN.
        double t = std::trunc(d);
        if (!(t >= -32768 && t <= 32767))
            return XLRET_FAILED;
        out = Value::integer(static_cast<int16_t>(t));
        return XLRET_SUCCESS;
    }
    case XLT_STR:
        switch (v.kind()) {
        case Kind::Str: out = v; return XLRET_SUCCESS;
        case Kind::Num: {
            std::string text;
            // The text form of a number comes from NumberText, which may refuse the value.
            if (!xlw::NumberText(v.number(), text))
                return XLRET_FAILED;
            out = Value(std::move(text));
            return XLRET_SUCCESS;
        }
        case Kind::Int: out = Value(std::to_string(v.integer())); return XLRET_SUCCESS;
        case Kind::Bool: out = Value(xlw::BooleanText(v.flag())); return XLRET_SUCCESS;
        case Kind::Nil:
        case Kind::Missing: out = Value(""); return XLRET_SUCCESS;
        default: return XLRET_FAILED;
        }
    case XLT_BOOL:
        switch (v.kind()) {
        case Kind::Bool: out = v; return XLRET_SUCCESS;
        case Kind::Num: out = Value(v.number() != 0); return XLRET_SUCCESS;
        case Kind::Int: out = Value(v.integer() != 0); return XLRET_SUCCESS;
        case Kind::Nil:
        case Kind::Missing: out = Value(false); return XLRET_SUCCESS;
        case Kind::Str:
            // Only the words TRUE and FALSE, in any case, convert; "1" or "yes" fail.
            if (sameNoCase(v.text(), "TRUE") || sameNoCase(v.text(), "FALSE")) {
                out = Value(sameNoCase(v.text(), "TRUE"));
                return XLRET_SUCCESS;
            }
            return XLRET_FAILED;
        default: return XLRET_FAILED;
        }
    case XLT_ERR:
        // An error converts only to itself; no other kind becomes an error.
        if (!v.is(Kind::Err))
            return XLRET_FAILED;
        out = v;
        return XLRET_SUCCESS;
    default: return XLRET_INVALID_VALUE;
    }
}

} // namespace

int coerce(const Value& in, uint32_t target, const Workbook& book, Value& out)
{
    // Only the seven single-kind bits pass. Combined bits, such as number plus text, are refused
    // as invalid rather than as unconvertible.
    switch (target) {
    case XLT_NUM:
    case XLT_STR:
    case XLT_BOOL:
    case XLT_REF:
    case XLT_ERR:
    case XLT_MULTI:
    case XLT_INT: break;
    default: return XLRET_INVALID_VALUE;
    }
    if (in.is(Kind::Null))
        return XLRET_INVALID_VALUE;
    // A reference is returned as it is and never read; any other kind cannot become one.
    if (target == XLT_REF) {
        if (!in.is(Kind::Ref))
            return XLRET_FAILED;
        out = in;
        return XLRET_SUCCESS;
    }
    Value v = in;
    if (in.is(Kind::Ref)) {
        // When the book gives no values for the reference, the coercion fails.
        auto values = book.valuesOf(in.ref());
        if (!values)
            return XLRET_FAILED;
        v = std::move(*values);
    }
    // An array target keeps an array unchanged and wraps a scalar in a 1x1 array, turning a
    // missing value into nil.
    if (target == XLT_MULTI) {
        if (v.is(Kind::Multi))
            out = std::move(v);
        else if (v.is(Kind::Missing))
            out = Value::array(1, 1, {Value::nil()});
        else
            out = Value::array(1, 1, {v});
        return XLRET_SUCCESS;
    }
    // A scalar target takes an array's top-left item; an empty array fails.
    if (v.is(Kind::Multi)) {
        if (v.rows() == 0 || v.cols() == 0)
            return XLRET_FAILED;
        Value topLeft = v.at(0, 0);
        v = std::move(topLeft);
    }
    return scalar(v, target, out);
}

} // namespace xlhost
