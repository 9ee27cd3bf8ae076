/*
 * Converts between host values and the kit's XLValue records. readValue checks a record from the
 * add-in and copies it into a Value that owns its data, throwing ProtocolError on anything
 * malformed. It checks the type bits, the text and array pointers and the array size. Array
 * elements go through readElement, which accepts only scalar kinds. ValueBlock::build goes the
 * other way and points records at copies kept in deques owned by the caller. Adding to a deque at
 * its end never moves its existing elements, so earlier pointers stay valid as more texts and
 * arrays are added.
 */
#include "platform/xlhost/ValueRecords.h"
#include "platform/xlhost/AddinHostInternal.h"

#include <utility>

namespace xlhost {

namespace {

// An element may carry no ownership bits at all, unlike a top-level value.
Value readElement(const XLValue& e)
{
    if (e.type & ~static_cast<uint32_t>(XLT_KIND_MASK))
        throw ProtocolError("an array element carries an ownership mark");
    switch (e.type) {
    case XLT_NUM:
    case XLT_STR:
    case XLT_BOOL:
    case XLT_ERR:
    case XLT_NIL:
    case XLT_INT: return readValue(e);
    // A missing element is read as empty, not as missing.
    case XLT_MISSING: return Value::nil();
    // References and nested arrays are refused inside an array.
    default: throw ProtocolError("an array element of type " + std::to_string(e.type));
    }
}

} // namespace

Value readValue(const XLValue& v)
{
    uint32_t marks = v.type & ~static_cast<uint32_t>(XLT_KIND_MASK);
    // Only the XLBIT_HOSTFREE and XLBIT_ADDINFREE marks may sit outside the kind bits; any other
    // bit is a protocol fault.
    if (marks & ~static_cast<uint32_t>(XLBIT_HOSTFREE | XLBIT_ADDINFREE))
        throw ProtocolError("unknown type bits " + std::to_string(v.type));
    // The marks are masked off here, and whether they are allowed is left to the caller.
    switch (v.type & XLT_KIND_MASK) {
    case XLT_NUM: return Value(v.v.num);
    case XLT_STR:
        // A null bytes pointer is accepted only with length 0, and it reads as an empty text.
        if (v.v.str.len && !v.v.str.bytes)
            throw ProtocolError("a text without bytes");
        // The length decides how much is copied, so the text may contain zero bytes and needs no
        // terminator.
        return Value(std::string(v.v.str.bytes ? v.v.str.bytes : "", v.v.str.len));
    case XLT_BOOL: return Value(v.v.boolean != 0);
    case XLT_ERR: return Value::error(v.v.err);
    case XLT_INT: return Value::integer(v.v.w);
    case XLT_MISSING: return Value::missing();
    case XLT_NIL: return Value::nil();
    case XLT_REF: {
        Ref r;
        r.sheetId = v.v.ref.sheetId;
        r.area = Area {v.v.ref.rowFirst, v.v.ref.rowEnd, v.v.ref.colFirst, v.v.ref.colEnd};
        return Value::reference(r);
    }
    case XLT_MULTI: {
        int rows = v.v.multi.rows, cols = v.v.multi.cols;
        if (rows < 0 || cols < 0)
            throw ProtocolError("an array of negative size");
        // The multiplication is done in size_t, so two large int sizes cannot overflow before the
        // limit check; 65536 by 65536 is counted in full.
        size_t n = size_t(rows) * size_t(cols);
        // The size is checked before reserve, so an oversized array is refused before anything is
        // allocated.
        if (n > kMaxResultCells)
            throw ProtocolError("an array too large");
        // items may be null only for an empty array.
        if (n && !v.v.multi.items)
            throw ProtocolError("an array without elements");
        std::vector<Value> items;
        items.reserve(n);
        for (size_t i = 0; i < n; ++i)
            items.push_back(readElement(v.v.multi.items[i]));
        return Value::array(rows, cols, std::move(items));
    }
    default: throw ProtocolError("a value of type " + std::to_string(v.type));
    }
}

void ValueBlock::build(
    const Value& value, XLValue& out, std::deque<std::string>& texts, std::deque<std::vector<XLValue>>& arrays)
{
    // out is reset first, so no fields from an earlier use of it remain.
    out = XLValue {};
    switch (value.kind()) {
    case Value::Kind::Nil: out.type = XLT_NIL; break;
    case Value::Kind::Missing:
    // Missing and Null both become missing records.
    case Value::Kind::Null: out.type = XLT_MISSING; break;
    case Value::Kind::Num:
        out.type = XLT_NUM;
        out.v.num = value.number();
        break;
    case Value::Kind::Str: {
        // The text is copied into the deque, and the record points at that copy.
        const std::string& t = texts.emplace_back(value.text());
        out.type = XLT_STR;
        out.v.str.bytes = t.c_str();
        out.v.str.len = static_cast<uint32_t>(t.size());
        break;
    }
    case Value::Kind::Bool:
        out.type = XLT_BOOL;
        out.v.boolean = value.flag() ? 1 : 0;
        break;
    case Value::Kind::Err:
        out.type = XLT_ERR;
        out.v.err = value.errorCode();
        break;
    case Value::Kind::Int:
        out.type = XLT_INT;
        out.v.w = value.integer();
        break;
    case Value::Kind::Ref:
        out.type = XLT_REF;
        out.v.ref.sheetId = value.ref().sheetId;
        out.v.ref.rowFirst = value.ref().area.rowFirst;
        out.v.ref.rowEnd = value.ref().area.rowEnd;
        out.v.ref.colFirst = value.ref().area.colFirst;
        out.v.ref.colEnd = value.ref().area.colEnd;
        break;
    case Value::Kind::Multi: {
        // The array's records live in arrays, sized to the items, so out's pointer stays valid as
        // long as that deque.
        std::vector<XLValue>& items = arrays.emplace_back(value.items().size());
        for (size_t i = 0; i < items.size(); ++i) {
            const Value& e = value.items()[i];
            // A nested array or reference becomes an XLERR_VALUE error record, and missing or null
            // elements become empty records.
            if (e.is(Value::Kind::Multi) || e.is(Value::Kind::Ref))
                build(Value::error(XLERR_VALUE), items[i], texts, arrays);
            else if (e.is(Value::Kind::Missing) || e.is(Value::Kind::Null))
                items[i].type = XLT_NIL;
            else
                build(e, items[i], texts, arrays);
        }
        out.type = XLT_MULTI;
        out.v.multi.items = items.data();
        out.v.multi.rows = value.rows();
        out.v.multi.cols = value.cols();
        break;
    }
    }
}

// records_ and pointers_ are sized once and never grow, so the addresses in pointers_ stay valid
// for the block's whole life.
ValueBlock::ValueBlock(const std::vector<Value>& values) : records_(values.size()), pointers_(values.size())
{
    for (size_t i = 0; i < values.size(); ++i) {
        build(values[i], records_[i], texts_, arrays_);
        pointers_[i] = &records_[i];
    }
}

ValueBlock::~ValueBlock() = default;

} // namespace xlhost
