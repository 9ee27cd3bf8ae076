/*
 * Answers the callbacks an add-in makes into the host while one of its functions runs. answer
 * checks the argument array, then dispatches on the function number to a handler. Each handler
 * reads the context beginCall set up, along with the book, the leases and the status. Values
 * handed out through lend become leases that the add-in must hand back through the free callback.
 * Plain scalar answers are written straight into the result record.
 */
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/AddinHostInternal.h"

#include "platform/xlhost/Coerce.h"
#include "platform/xlhost/ValueRecords.h"

namespace xlhost {

bool textArg(const XLValue* v, std::string& out)
{
    // A missing or nil argument counts as empty text, so optional text arguments may be left out.
    // A string with a nonzero length but null bytes is refused.
    uint32_t kind = v->type & XLT_KIND_MASK;
    if (kind == XLT_MISSING || kind == XLT_NIL) {
        out.clear();
        return true;
    }
    if (kind != XLT_STR || (v->v.str.len && !v->v.str.bytes))
        return false;
    out.assign(v->v.str.bytes ? v->v.str.bytes : "", v->v.str.len);
    return true;
}

bool numberArg(const XLValue* v, double& out)
{
    // Booleans count as 1 or 0, so a TRUE passed where a number is expected is accepted.
    switch (v->type & XLT_KIND_MASK) {
    case XLT_NUM: out = v->v.num; return true;
    case XLT_INT: out = v->v.w; return true;
    case XLT_BOOL: out = v->v.boolean ? 1 : 0; return true;
    default: return false;
    }
}

int AddinHost::answer(int fn, XLValue* result, int argc, const XLValue* const* argv)
{
    // Every pointer is checked here, so each handler can dereference argv[i] without its own null
    // test.
    if (argc < 0 || (argc > 0 && !argv))
        return XLRET_INVALID_COUNT;
    for (int i = 0; i < argc; ++i)
        if (!argv[i])
            return XLRET_INVALID_VALUE;
    switch (fn) {
    case XLFN_CALLER: return doCaller(result, argc);
    case XLFN_GET_WORKSPACE: return doWorkspace(result, argc, argv);
    case XLFN_COERCE: return doCoerce(result, argc, argv);
    case XLFN_FREE: return doFree(argc, argv);
    case XLFN_REGISTER: return doRegister(result, argc, argv);
    case XLFN_UNREGISTER: return doUnregister(result, argc, argv);
    case XLFN_MESSAGE: return doMessage(argc, argv);
    case XLFN_FUNC_WIZARD:
        if (argc != 0 || !result)
            return XLRET_INVALID_COUNT;
        *result = XLValue {};
        result->type = XLT_BOOL;
        // True only inside a call that beginCall started with the wizard flag; outside any call it
        // answers false.
        result->v.boolean = context_.active && context_.wizard ? 1 : 0;
        return XLRET_SUCCESS;
    default: return XLRET_INVALID_FUNCTION;
    }
}

int AddinHost::doCaller(XLValue* result, int argc)
{
    if (argc != 0 || !result)
        return XLRET_INVALID_COUNT;
    // Outside an active call the caller counts as a macro and gets #REF!. Only a cell caller
    // receives a reference, and that reference is lent, so it must be handed back.
    Caller::Mode mode = context_.active ? context_.caller.mode : Caller::Mode::Macro;
    switch (mode) {
    case Caller::Mode::Cell: {
        Ref r;
        r.sheetId = sheetIdOf(context_.caller);
        r.area = context_.caller.area;
        lend(Value::reference(r), *result);
        return XLRET_SUCCESS;
    }
    case Caller::Mode::NotReference: lend(Value("not a reference"), *result); return XLRET_SUCCESS;
    default:
        *result = XLValue {};
        result->type = XLT_ERR;
        result->v.err = XLERR_REF;
        return XLRET_SUCCESS;
    }
}

int AddinHost::doWorkspace(XLValue* result, int argc, const XLValue* const* argv)
{
    double what;
    if (argc != 1)
        return XLRET_INVALID_COUNT;
    // Only query 4 is answered; any other number, or a non-numeric argument, fails.
    if (!numberArg(argv[0], what) || what != 4)
        return XLRET_FAILED;
    // The cell test: the query is refused for a call from a worksheet cell.
    bool fromCell = context_.active && context_.caller.mode != Caller::Mode::Macro;
    // Every mode except Macro counts as a cell here, so the CallerError and NotReference test
    // modes also fail the test.
    if (fromCell)
        return XLRET_FAILED;
    // The answer is a zeroed boolean, which is false. A null result pointer still succeeds.
    if (result) {
        *result = XLValue {};
        result->type = XLT_BOOL;
    }
    return XLRET_SUCCESS;
}

int AddinHost::doCoerce(XLValue* result, int argc, const XLValue* const* argv)
{
    double target;
    if (argc != 2 || !result)
        return XLRET_INVALID_COUNT;
    // The range is checked before the cast, so a negative or huge target cannot wrap into some
    // other type bit.
    if (!numberArg(argv[1], target) || target < 0 || target > 0xffff)
        return XLRET_INVALID_VALUE;
    Value in;
    try {
        in = readValue(*argv[0]);
    } catch (const ProtocolError& e) {
        // A malformed input is recorded as a violation under the running function's name and
        // refused, rather than thrown through the add-in's frames.
        violation(context_.function + " asked to coerce a malformed value: " + e.what());
        return XLRET_INVALID_VALUE;
    }
    Value out;
    int code = coerce(in, static_cast<uint32_t>(target), book_, out);
    if (code != XLRET_SUCCESS)
        return code;
    lend(out, *result);
    return XLRET_SUCCESS;
}

int AddinHost::doMessage(int argc, const XLValue* const* argv)
{
    double show;
    if (argc < 1 || argc > 2)
        return XLRET_INVALID_COUNT;
    if (!numberArg(argv[0], show))
        return XLRET_INVALID_VALUE;
    std::string text;
    // A zero first argument clears the status to empty text and ignores any second argument; any
    // other value requires the text.
    if (show != 0) {
        if (argc != 2 || !textArg(argv[1], text))
            return XLRET_INVALID_VALUE;
    }
    status_ = text;
    // Every message, a clear included, goes into the history and to the listener.
    statusHistory_.push_back(text);
    if (statusListener_)
        statusListener_(text);
    return XLRET_SUCCESS;
}

} // namespace xlhost
