/*
 * Wraps a pointer to one host value record, either one it allocates in temporary memory or one the
 * caller lends, and converts it to and from C++ types. A conversion reads the record directly when
 * its kind already matches, and otherwise asks the host to coerce it; the host's answer is held in
 * a HostAnswer so it is handed back on every path. Makers write through reset, which first hands
 * back a host-owned value, and they copy texts and arrays into temporary memory. A failure either
 * fills the caller's code slot or throws XlfException, and named adds the caller's label to the
 * message.
 */
#include "platform/xlkit/XlfOper.h"

#include "platform/xlkit/TempMemory.h"
#include "platform/xlkit/XlfException.h"
#include "platform/xlkit/XlfExcel.h"

#include <cmath>
#include <cstring>
#include <new>

namespace xlw {

namespace {

XLValue* newValue()
{
    // The record is zero-initialised in place in temporary memory, then marked missing so that an
    // unset value reads as an absent argument.
    XLValue* v = new (TempMemory::GetBytes(sizeof(XLValue))) XLValue {};
    v->type = XLT_MISSING;
    return v;
}

const char* copyText(const char* bytes, size_t len)
{
    // One extra byte holds the terminator, so a len of 0 still gives a valid empty C string.
    char* p = TempMemory::GetBytes(len + 1);
    if (len)
        std::memcpy(p, bytes, len);
    p[len] = '\0';
    return p;
}

// A value the host answered with; handed back whatever happens while it is read.
struct HostAnswer {
    XLValue value {};
    // Freeing in the destructor means every early return or throw still gives the answer back. A
    // record the host never filled stays zeroed and has no mark, so Free leaves it alone.
    ~HostAnswer() { XlfExcel::Instance().Free(value); }
};

// Asks the host for `in` as `target`; 0 on success with the answer in `out`.
int coerce(const XLValue* in, uint32_t target, HostAnswer& out)
{
    XLValue kind {};
    kind.type = XLT_INT;
    // The target kind travels to the host as a 16-bit host integer.
    kind.v.w = static_cast<int16_t>(target);
    int code = XlfExcel::Instance().Call(XLFN_COERCE, &out.value, {in, &kind});
    if (code == XLRET_SUCCESS && (out.value.type & XLT_KIND_MASK) != target)
        code = XLRET_FAILED; // an answer of another kind is no answer
    return code;
}

template <class T> T refuse(int* code, int why, const char* what, T fallback)
{
    if (code) {
        *code = why;
        return fallback;
    }
    // The message carries the refusal code; the naming test expects "Conversion to string failed :
    // code 32" after its label.
    throw XlfException(std::string("Conversion to ") + what + " failed : code " + std::to_string(why));
}

void succeed(int* code)
{
    if (code)
        *code = 0;
}

CellMatrix matrixOf(const XLValue& v)
{
    int rows = v.v.multi.rows, cols = v.v.multi.cols;
    if (rows < 0 || cols < 0 || (rows * cols > 0 && !v.v.multi.items))
        throw XlfException("malformed array value");
    CellMatrix m(static_cast<size_t>(rows), static_cast<size_t>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Items are row-major. In a 2 x 3 array, element (1, 2) is items[1 * 3 + 2], which is
            // items[5].
            const XLValue& e = v.v.multi.items[r * cols + c];
            CellValue& out = m(r, c);
            switch (e.type & XLT_KIND_MASK) {
            case XLT_NUM: out = CellValue(e.v.num); break;
            // Host integers become numbers, since CellValue has no integer kind of its own.
            case XLT_INT: out = CellValue(static_cast<double>(e.v.w)); break;
            case XLT_STR: out = CellValue(std::string(e.v.str.bytes ? e.v.str.bytes : "", e.v.str.len)); break;
            case XLT_BOOL: out = CellValue(e.v.boolean != 0); break;
            case XLT_ERR: out = CellValue::Error(e.v.err); break;
            default: break; // empty, missing: an empty element
            }
        }
    return m;
}

void copyInto(XLValue& to, const XLValue& from)
{
    // The whole record is copied first. The mark and lease are then cleared so the copy is never
    // handed back to the host, and the pointer members are replaced below.
    to = from;
    to.type &= ~static_cast<uint32_t>(XLBIT_HOSTFREE);
    to.lease = 0;
    switch (from.type & XLT_KIND_MASK) {
    case XLT_STR: to.v.str.bytes = copyText(from.v.str.bytes ? from.v.str.bytes : "", from.v.str.len); break;
    case XLT_MULTI: {
        if (from.v.multi.rows < 0 || from.v.multi.cols < 0)
            throw XlfException("malformed array value");
        // The count is computed in size_t from sizes already checked to be non-negative.
        size_t n = static_cast<size_t>(from.v.multi.rows) * static_cast<size_t>(from.v.multi.cols);
        if (n && !from.v.multi.items)
            throw XlfException("malformed array value");
        auto* items = reinterpret_cast<XLValue*>(TempMemory::GetBytes(n * sizeof(XLValue)));
        for (size_t i = 0; i < n; ++i) {
            // Arrays are copied only one level deep; a nested array is refused rather than copied.
            if ((from.v.multi.items[i].type & XLT_KIND_MASK) == XLT_MULTI)
                throw XlfException("malformed array value");
            copyInto(items[i], from.v.multi.items[i]);
        }
        to.v.multi.items = items;
        break;
    }
    default: break;
    }
}

// Adds the caller's name for the value to a conversion error.
template <class F> auto named(const std::string& identifier, F convert) -> decltype(convert())
{
    // Only throws get the label. With a code slot a refusal returns normally, though matrixOf can
    // still throw.
    try {
        return convert();
    } catch (const XlfException& e) {
        throw XlfException(identifier + ": " + e.what());
    }
}

} // namespace

XlfOper::XlfOper() : value_(newValue()) {}

XlfOper::XlfOper(XLValue* value) : value_(value ? value : newValue()) {}

XlfOper::XlfOper(double number) : value_(newValue()) { Set(number); }

XlfOper::XlfOper(const std::string& text) : value_(newValue()) { Set(text); }

XlfOper::XlfOper(const char* text) : value_(newValue()) { Set(text); }

XlfOper::XlfOper(bool flag) : value_(newValue()) { Set(flag); }

XlfOper::XlfOper(const CellMatrix& matrix) : value_(newValue()) { Set(matrix); }

std::string XlfOper::AsString(int* code) const
{
    if (IsString()) {
        succeed(code);
        return std::string(value_->v.str.bytes ? value_->v.str.bytes : "", value_->v.str.len);
    }
    if (IsMissing()) {
        succeed(code);
        return std::string();
    }
    HostAnswer answer;
    // Any other kind, references included, is coerced by the host. A non-zero code is the refusal.
    if (int why = coerce(value_, XLT_STR, answer))
        return refuse(code, why, "string", std::string());
    succeed(code);
    // The text is copied into the std::string before answer's destructor hands the host's bytes
    // back.
    return std::string(answer.value.v.str.bytes ? answer.value.v.str.bytes : "", answer.value.v.str.len);
}

double XlfOper::AsDouble(int* code) const
{
    if (IsNumber() || IsInt()) {
        succeed(code);
        // An integer record is widened from its 16-bit field.
        return IsNumber() ? value_->v.num : value_->v.w;
    }
    HostAnswer answer;
    if (int why = coerce(value_, XLT_NUM, answer))
        return refuse(code, why, "number", 0.0);
    succeed(code);
    return answer.value.v.num;
}

int XlfOper::AsInt(int* code) const
{
    int why = 0;
    // AsDouble always gets a slot here, so it never throws. Without the caller's slot, a failure
    // is rethrown below as an "integer" conversion rather than a "number" one.
    double d = AsDouble(code ? code : &why);
    if (code ? *code : why)
        return refuse(code, code ? *code : why, "integer", 0);
    // Truncation goes toward zero: 3.9 gives 3 and -3.9 gives -3. A value such as 3e10 lies beyond
    // the int range and is refused with XLRET_FAILED, as NaN is.
    double t = std::trunc(d);
    if (std::isnan(t) || t < -2147483648.0 || t > 2147483647.0)
        return refuse(code, static_cast<int>(XLRET_FAILED), "integer", 0);
    return static_cast<int>(t);
}

bool XlfOper::AsBool(int* code) const
{
    if (IsBool()) {
        succeed(code);
        return value_->v.boolean != 0;
    }
    HostAnswer answer;
    if (int why = coerce(value_, XLT_BOOL, answer))
        return refuse(code, why, "boolean", false);
    succeed(code);
    return answer.value.v.boolean != 0;
}

XlfRef XlfOper::AsRef(int* code) const
{
    // from points at the record itself and switches to the host's answer only after a coercion.
    // answer is declared outside the branch so that it outlives the read of its fields.
    const XLValue* from = value_;
    HostAnswer answer;
    if (!IsRef()) {
        if (int why = coerce(value_, XLT_REF, answer))
            return refuse(code, why, "reference", XlfRef());
        from = &answer.value;
    }
    succeed(code);
    const XLRef& r = from->v.ref;
    return XlfRef(r.rowFirst, r.colFirst, r.rowEnd, r.colEnd, r.sheetId);
}

CellMatrix XlfOper::AsCellMatrix(int* code) const
{
    if (IsMulti()) {
        succeed(code);
        return matrixOf(*value_);
    }
    HostAnswer answer;
    if (int why = coerce(value_, XLT_MULTI, answer))
        return refuse(code, why, "array", CellMatrix());
    succeed(code);
    // The array is converted while answer still holds the host's value; the answer is freed only
    // after the matrix is built.
    return matrixOf(answer.value);
}

int XlfOper::AsErrorCode(int* code) const
{
    if (IsError()) {
        succeed(code);
        return value_->v.err;
    }
    HostAnswer answer;
    if (int why = coerce(value_, XLT_ERR, answer))
        return refuse(code, why, "error", 0);
    succeed(code);
    return answer.value.v.err;
}

std::string XlfOper::AsString(const std::string& id, int* code) const
{
    return named(id, [&] { return AsString(code); });
}

double XlfOper::AsDouble(const std::string& id, int* code) const
{
    return named(id, [&] { return AsDouble(code); });
}

int XlfOper::AsInt(const std::string& id, int* code) const
{
    return named(id, [&] { return AsInt(code); });
}

bool XlfOper::AsBool(const std::string& id, int* code) const
{
    return named(id, [&] { return AsBool(code); });
}

XlfRef XlfOper::AsRef(const std::string& id, int* code) const
{
    return named(id, [&] { return AsRef(code); });
}

CellMatrix XlfOper::AsCellMatrix(const std::string& id, int* code) const
{
    return named(id, [&] { return AsCellMatrix(code); });
}

int XlfOper::AsErrorCode(const std::string& id, int* code) const
{
    return named(id, [&] { return AsErrorCode(code); });
}

void XlfOper::reset(uint32_t type)
{
    // The host-owned value must be handed back before the record is cleared, because clearing
    // drops the mark that Free looks for.
    FreeIfHostOwned();
    *value_ = XLValue {};
    value_->type = type;
}

XlfOper& XlfOper::Set(double number)
{
    reset(XLT_NUM);
    value_->v.num = number;
    return *this;
}

XlfOper& XlfOper::Set(const std::string& text)
{
    // The record's length is a uint32_t, so longer text is refused rather than truncated.
    if (text.size() > UINT32_MAX)
        throw XlfException("text too long for a value");
    // The copy is made before reset, so the old record is replaced only once the new bytes exist.
    const char* bytes = copyText(text.data(), text.size());
    reset(XLT_STR);
    value_->v.str.bytes = bytes;
    value_->v.str.len = static_cast<uint32_t>(text.size());
    return *this;
}

XlfOper& XlfOper::Set(const char* text) { return Set(std::string(text ? text : "")); }

XlfOper& XlfOper::Set(bool flag)
{
    reset(XLT_BOOL);
    value_->v.boolean = flag ? 1 : 0;
    return *this;
}

XlfOper& XlfOper::Set(const CellMatrix& matrix)
{
    size_t rows = matrix.RowsInStructure(), cols = matrix.ColumnsInStructure();
    // This guards the int32 row and column fields and their product. For example, with 2 columns,
    // 1,073,741,824 rows exceeds INT32_MAX / 2 = 1,073,741,823 and is refused.
    if (rows > INT32_MAX || cols > INT32_MAX || (cols && rows > INT32_MAX / cols))
        throw XlfException("array too large for a value");
    // All items are written before reset, as for text. Empty cells become XLT_NIL, which the
    // makers test reads back as nil.
    auto* items = reinterpret_cast<XLValue*>(TempMemory::GetBytes(rows * cols * sizeof(XLValue)));
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) {
            const CellValue& e = matrix(r, c);
            XLValue& out = items[r * cols + c];
            switch (e.GetKind()) {
            case CellValue::Kind::Empty: out.type = XLT_NIL; break;
            case CellValue::Kind::Number:
                out.type = XLT_NUM;
                out.v.num = e.NumericValue();
                break;
            case CellValue::Kind::String:
                out.type = XLT_STR;
                out.v.str.bytes = copyText(e.StringValue().data(), e.StringValue().size());
                out.v.str.len = static_cast<uint32_t>(e.StringValue().size());
                break;
            case CellValue::Kind::Boolean:
                out.type = XLT_BOOL;
                out.v.boolean = e.BooleanValue() ? 1 : 0;
                break;
            case CellValue::Kind::Error:
                out.type = XLT_ERR;
                out.v.err = e.ErrorValue();
                break;
            }
        }
    reset(XLT_MULTI);
    value_->v.multi.items = items;
    value_->v.multi.rows = static_cast<int32_t>(rows);
    value_->v.multi.cols = static_cast<int32_t>(cols);
    return *this;
}

XlfOper& XlfOper::Set(const XlfRef& ref)
{
    reset(XLT_REF);
    value_->v.ref.sheetId = ref.GetSheetId();
    value_->v.ref.rowFirst = ref.GetRowBegin();
    value_->v.ref.rowEnd = ref.GetRowEnd();
    value_->v.ref.colFirst = ref.GetColBegin();
    value_->v.ref.colEnd = ref.GetColEnd();
    return *this;
}

XlfOper& XlfOper::SetInt(int number)
{
    reset(XLT_INT);
    value_->v.w = static_cast<int16_t>(number); // the host's integer keeps the low 16 bits
    return *this;
}

XlfOper& XlfOper::SetError(int code)
{
    reset(XLT_ERR);
    value_->v.err = code;
    return *this;
}

XlfOper& XlfOper::SetMissing()
{
    reset(XLT_MISSING);
    return *this;
}

void XlfOper::FreeIfHostOwned() { XlfExcel::Instance().Free(*value_); }

XlfOper XlfOper::CopyToTemp() const
{
    XlfOper copy;
    // This is a deep copy into a fresh record. The source, host-owned or not, is left as it was
    // and still needs its own free.
    copyInto(*copy.value_, *value_);
    return copy;
}

} // namespace xlw
