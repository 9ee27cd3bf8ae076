#pragma once
// The add-in's line to its host: every request goes through the one callback the host installed.
#include "include/Export.h"
#include "platform/xlkit/XlfOper.h"
#include "platform/xlkit/xlvalue.h"

#include <initializer_list>
#include <string>

namespace xlw {

class VX_EXPORT XlfExcel {
public:
    static XlfExcel& Instance();

    bool HasHost() const;
    // One host function; result may be null. Returns the host's code (0 = success). What the host answers with
    // XLBIT_HOSTFREE belongs to the caller until handed back with Free.
    int Call(int fn, XLValue* result, std::initializer_list<const XLValue*> args) const;
    int Call(int fn, XLValue* result, int argc, const XLValue* const* argv) const;
    // Hands a lent value back; values without the mark are left alone.
    void Free(XLValue& value) const;

    // The calling range as a reference, or an error value outside a cell; a copy in temporary memory, so the
    // caller owns nothing of the host's.
    XlfOper Caller() const;
    // The host's cell test: its function 186 fails for a call from a worksheet cell.
    bool IsCalledFromCell() const;
    bool IsCalledByFuncWiz() const;
    void StatusBar(const std::string& text) const;
    void ClearStatusBar() const;

private:
    XlfExcel() = default;
};

} // namespace xlw
