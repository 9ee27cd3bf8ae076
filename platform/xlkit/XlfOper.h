#pragma once
// A view over one value record. Values it makes live in the kit's temporary memory; conversions of another
// kind go through the host's coercion.
#include "include/Export.h"
#include "platform/xlkit/CellMatrix.h"
#include "platform/xlkit/XlfRef.h"
#include "platform/xlkit/xlvalue.h"

#include <string>

namespace xlw {

class VX_EXPORT XlfOper {
public:
    // A new missing value in temporary memory.
    XlfOper();
    // A view over an existing record (not copied); a null pointer gives a new missing value.
    XlfOper(XLValue* value);
    explicit XlfOper(double number);
    explicit XlfOper(const std::string& text);
    explicit XlfOper(const char* text);
    explicit XlfOper(bool flag);
    explicit XlfOper(const CellMatrix& matrix);

    XLValue* get() const { return value_; }
    operator XLValue*() const { return value_; }
    uint32_t type() const { return value_->type; }

    bool IsNumber() const { return value_->type & XLT_NUM; }
    bool IsString() const { return (value_->type & XLT_KIND_MASK) == XLT_STR; }
    bool IsBool() const { return value_->type & XLT_BOOL; }
    bool IsRef() const { return value_->type & XLT_REF; }
    bool IsError() const { return value_->type & XLT_ERR; }
    bool IsMulti() const { return value_->type & XLT_MULTI; }
    bool IsMissing() const { return value_->type & XLT_MISSING; }
    bool IsNil() const { return value_->type & XLT_NIL; }
    bool IsInt() const { return value_->type & XLT_INT; }
    bool IsHostOwned() const { return value_->type & XLBIT_HOSTFREE; }

    // Conversions. With a code slot a refusal leaves the host's non-zero code there and yields the default
    // (empty, 0, false); without one it throws XlfException. A missing value converts to an empty text.
    std::string AsString(int* code = nullptr) const;
    double AsDouble(int* code = nullptr) const;
    int AsInt(int* code = nullptr) const; // through a number, truncated toward zero
    bool AsBool(int* code = nullptr) const;
    XlfRef AsRef(int* code = nullptr) const;
    CellMatrix AsCellMatrix(int* code = nullptr) const;
    int AsErrorCode(int* code = nullptr) const;
    // The same, naming the value in the exception's message ("data", "caller", ...).
    std::string AsString(const std::string& identifier, int* code = nullptr) const;
    double AsDouble(const std::string& identifier, int* code = nullptr) const;
    int AsInt(const std::string& identifier, int* code = nullptr) const;
    bool AsBool(const std::string& identifier, int* code = nullptr) const;
    XlfRef AsRef(const std::string& identifier, int* code = nullptr) const;
    CellMatrix AsCellMatrix(const std::string& identifier, int* code = nullptr) const;
    int AsErrorCode(const std::string& identifier, int* code = nullptr) const;

    // Makers: the record is overwritten (a lent value is handed back first); texts and arrays are copied into
    // temporary memory.
    XlfOper& Set(double number);
    XlfOper& Set(const std::string& text);
    XlfOper& Set(const char* text);
    XlfOper& Set(bool flag);
    XlfOper& Set(const CellMatrix& matrix);
    XlfOper& Set(const XlfRef& ref);
    XlfOper& SetInt(int number); // the host's integer holds 16 bits
    XlfOper& SetError(int code);
    XlfOper& SetMissing();

    // Hands a value that carries XLBIT_HOSTFREE back to the host; the record becomes missing.
    void FreeIfHostOwned();
    // A deep copy in temporary memory without the host's mark.
    XlfOper CopyToTemp() const;

private:
    void reset(uint32_t type);

    XLValue* value_;
};

} // namespace xlw
