/*
 * Routes every request of the add-in through one host callback, kept in a file-level pointer that
 * the exported XLHost_Install sets, and wraps a few host functions on top of it. The singleton's
 * Call overloads return XLRET_FAILED while no callback is installed, and otherwise pass the host's
 * code through. Values the host answers with and marks XLBIT_HOSTFREE must go back through Free
 * once; Caller and IsCalledByFuncWiz read or copy such answers before handing them back.
 */
#include "platform/xlkit/XlfExcel.h"

#include <vector>

namespace {

XLHostCall g_host = nullptr; // installed by the host before it calls anything of the add-in

} // namespace

extern "C" VX_EXPORT void XLHost_Install(XLHostCall call) { g_host = call; }

namespace xlw {

XlfExcel& XlfExcel::Instance()
{
    static XlfExcel instance;
    return instance;
}

bool XlfExcel::HasHost() const { return g_host != nullptr; }

int XlfExcel::Call(int fn, XLValue* result, std::initializer_list<const XLValue*> args) const
{
    return Call(fn, result, static_cast<int>(args.size()), args.begin());
}

int XlfExcel::Call(int fn, XLValue* result, int argc, const XLValue* const* argv) const
{
    if (!g_host)
        return XLRET_FAILED;
    return g_host(fn, result, argc, argv);
}

void XlfExcel::Free(XLValue& value) const
{
    // Only marked values go back to the host. After the free the record is reset to missing, so
    // freeing it a second time does nothing.
    if (!(value.type & XLBIT_HOSTFREE))
        return;
    const XLValue* arg = &value;
    Call(XLFN_FREE, nullptr, 1, &arg);
    value = XLValue {};
    value.type = XLT_MISSING;
}

XlfOper XlfExcel::Caller() const
{
    XLValue answer {};
    XlfOper out;
    if (Call(XLFN_CALLER, &answer, 0, nullptr) != XLRET_SUCCESS) {
        out.SetError(XLERR_REF);
        return out;
    }
    try {
        // The copy lives in temporary memory and carries no mark, so it stays valid after the
        // host's answer is freed below. If copying throws, the answer is still handed back before
        // the exception is rethrown.
        XlfOper copy = XlfOper(&answer).CopyToTemp();
        Free(answer);
        return copy;
    } catch (...) {
        Free(answer);
        throw;
    }
}

bool XlfExcel::IsCalledFromCell() const
{
    XLValue four {};
    four.type = XLT_INT;
    four.v.w = 4;
    return Call(XLFN_GET_WORKSPACE, nullptr, {&four}) != XLRET_SUCCESS;
}

bool XlfExcel::IsCalledByFuncWiz() const
{
    XLValue answer {};
    if (Call(XLFN_FUNC_WIZARD, &answer, 0, nullptr) != XLRET_SUCCESS)
        return false;
    // The flag is read before the answer is freed, because the free clears the record.
    bool wizard = (answer.type & XLT_KIND_MASK) == XLT_BOOL && answer.v.boolean != 0;
    XLValue copy = answer;
    Free(copy);
    return wizard;
}

void XlfExcel::StatusBar(const std::string& text) const
{
    XLValue show {};
    show.type = XLT_BOOL;
    show.v.boolean = 1;
    XLValue message {};
    message.type = XLT_STR;
    message.v.str.bytes = text.c_str();
    message.v.str.len = static_cast<uint32_t>(text.size());
    Call(XLFN_MESSAGE, nullptr, {&show, &message});
}

void XlfExcel::ClearStatusBar() const
{
    XLValue show {};
    show.type = XLT_BOOL;
    show.v.boolean = 0;
    Call(XLFN_MESSAGE, nullptr, {&show});
}

} // namespace xlw
