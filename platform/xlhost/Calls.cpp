/*
 * Runs add-in functions. call looks up a registered worksheet function by name, callExport looks
 * up any exported symbol, and both go through invoke. invoke turns the arguments into XLValue
 * records, opens a call context with beginCall, and calls through a function pointer typed by
 * arity. It reads the result back only if the result keeps the host's ownership rules, then closes
 * with endCall, which checks leases. For a cell caller outside the wizard, call also writes the
 * result into the book.
 */
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/AddinHostInternal.h"

#include "platform/xlhost/ValueRecords.h"

#include <dlfcn.h>

namespace xlhost {

namespace {

using F0 = XLValue* (*)();
using F1 = XLValue* (*)(XLValue*);
using F2 = XLValue* (*)(XLValue*, XLValue*);
using F3 = XLValue* (*)(XLValue*, XLValue*, XLValue*);
using F4 = XLValue* (*)(XLValue*, XLValue*, XLValue*, XLValue*);
using F5 = XLValue* (*)(XLValue*, XLValue*, XLValue*, XLValue*, XLValue*);
using F6 = XLValue* (*)(XLValue*, XLValue*, XLValue*, XLValue*, XLValue*, XLValue*);
using F7 = XLValue* (*)(XLValue*, XLValue*, XLValue*, XLValue*, XLValue*, XLValue*, XLValue*);
using F8 = XLValue* (*)(XLValue*, XLValue*, XLValue*, XLValue*, XLValue*, XLValue*, XLValue*, XLValue*);

XLValue* callByArity(void* symbol, int arity, XLValue** a)
{
    // The C signature has a fixed argument count, so each arity needs its own pointer type. Above
    // 8 nothing is called and the result is null.
    switch (arity) {
    case 0: return reinterpret_cast<F0>(symbol)();
    case 1: return reinterpret_cast<F1>(symbol)(a[0]);
    case 2: return reinterpret_cast<F2>(symbol)(a[0], a[1]);
    case 3: return reinterpret_cast<F3>(symbol)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<F4>(symbol)(a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<F5>(symbol)(a[0], a[1], a[2], a[3], a[4]);
    case 6: return reinterpret_cast<F6>(symbol)(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return reinterpret_cast<F7>(symbol)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8: return reinterpret_cast<F8>(symbol)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    default: return nullptr;
    }
}

} // namespace

std::string AddinHost::callFault(const std::string& name, size_t arguments) const
{
    const Registration* r = function(name);
    if (!r)
        return "unknown function " + name;
    // Fewer arguments than the arity are allowed and get padded as missing. Only extra ones are a
    // fault, for example "F takes 1 argument, 2 given".
    if (arguments > size_t(r->arity))
        return r->excelName + " takes " + std::to_string(r->arity) + " argument" + (r->arity == 1 ? "" : "s") + ", "
            + std::to_string(arguments) + " given";
    return std::string();
}

Value AddinHost::call(const std::string& name, const std::vector<Value>& args, const Caller& caller, bool wizard)
{
    std::string fault = callFault(name, args.size());
    if (!fault.empty())
        throw HostError(fault);
    const Registration* r = function(name);
    // The name is copied because the add-in may register or unregister functions during the call,
    // changing the list that r points into.
    std::string excelName = r->excelName;
    Value result = invoke(r->symbol, r->arity, excelName, args, caller, wizard);
    // A wizard call is only a preview, so no result is written.
    if (caller.mode == Caller::Mode::Cell && !wizard)
        book_.writeResult(sheetIdOf(caller), caller.area, result);
    return result;
}

Value AddinHost::callExport(
    const std::string& symbol, const std::vector<Value>& args, const Caller& caller, bool wizard)
{
    if (!module_ && !inProcess_)
        throw HostError("no add-in loaded");
    if (args.size() > size_t(kMaxArity))
        throw HostError("at most 8 arguments");
    // With no module loaded, the in-process case searches the global symbol scope through
    // RTLD_DEFAULT.
    void* f = dlsym(module_ ? module_ : RTLD_DEFAULT, symbol.c_str());
    if (!f)
        throw HostError("no exported function " + symbol);
    // The arity here is the argument count itself, so no argument is padded.
    return invoke(f, static_cast<int>(args.size()), symbol, args, caller, wizard);
}

Value AddinHost::invoke(
    void* symbol, int arity, const std::string& name, const std::vector<Value>& args, const Caller& caller, bool wizard)
{
    std::vector<Value> padded = args;
    padded.resize(size_t(arity), Value::missing()); // what the formula left out arrives as missing
    // block must outlive the call, since its pointers are what the add-in receives.
    ValueBlock block(padded);
    beginCall(caller, wizard);
    context_.function = name;
    XLValue* r = nullptr;
    try {
        r = callByArity(symbol, arity, block.pointers());
    } catch (...) {
        // An escaping exception is recorded rather than rethrown, so endCall still runs and checks
        // leases.
        violation(name + " let an exception escape");
    }
    Value result = Value::null();
    if (r) {
        // A result still flagged as lent by the host, or flagged for the host to give back, is not
        // the add-in's own value. Such a result is left unread and the answer stays null.
        if (r->type & XLBIT_HOSTFREE)
            violation(name + " returned a value lent by the host (0x1000)");
        else if (r->type & XLBIT_ADDINFREE)
            violation(name + " returned a value for the host to hand back (0x4000)");
        else if (refersToHandedBack(r))
            violation(name + " returned a value that points into one it handed back to the host");
        else {
            try {
                result = readValue(*r);
            } catch (const ProtocolError& e) {
                violation(name + " returned a malformed value: " + e.what());
            }
        }
    }
    endCall();
    return result;
}

void AddinHost::beginCall(const Caller& caller, bool wizard)
{
    context_ = Context {};
    context_.active = true;
    context_.caller = caller;
    context_.wizard = wizard;
    context_.function = "the call";
    if (caller.mode == Caller::Mode::Cell)
        sheetIdOf(caller);
    // Leases still open from before are reported against an earlier call, and handedBack_ is
    // emptied, so this call's checks start clean.
    checkLeases("an earlier call");
}

void AddinHost::endCall()
{
    // Leases are checked before the context is reset, so the message names the function just run.
    // throwViolations comes last, with the context already cleared.
    checkLeases(context_.function);
    context_ = Context {};
    throwViolations();
}

} // namespace xlhost
