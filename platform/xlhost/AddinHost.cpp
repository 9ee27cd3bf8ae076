#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/NoCase.h"

#include "platform/xlhost/Address.h"
#include "platform/xlhost/Coerce.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace xlhost {

HostError::HostError(const std::string& what) : std::runtime_error(what) {}
HostError::~HostError() = default;

ProtocolError::ProtocolError(const std::string& what) : std::runtime_error(what) {}
ProtocolError::~ProtocolError() = default;

namespace {

constexpr size_t kMaxResultCells = size_t(1) << 24;
constexpr int kMaxArity = 8;

AddinHost* g_active = nullptr; // the host whose callback is installed; calls come one at a time

int trampoline(int fn, XLValue* result, int argc, const XLValue* const* argv)
{
    if (!g_active)
        return XLRET_FAILED;
    try {
        return g_active->answer(fn, result, argc, argv);
    } catch (...) {
        return XLRET_FAILED;
    }
}

// A text argument of the callback; a missing one is empty.
bool textArg(const XLValue* v, std::string& out)
{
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
    switch (v->type & XLT_KIND_MASK) {
    case XLT_NUM: out = v->v.num; return true;
    case XLT_INT: out = v->v.w; return true;
    case XLT_BOOL: out = v->v.boolean ? 1 : 0; return true;
    default: return false;
    }
}

std::vector<std::string> splitNames(const std::string& text)
{
    std::vector<std::string> names;
    if (text.empty())
        return names;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        names.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return names;
}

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
    case XLT_MISSING: return Value::nil();
    default: throw ProtocolError("an array element of type " + std::to_string(e.type));
    }
}

} // namespace

// ---- values -------------------------------------------------------------------------------------------

Value readValue(const XLValue& v)
{
    uint32_t marks = v.type & ~static_cast<uint32_t>(XLT_KIND_MASK);
    if (marks & ~static_cast<uint32_t>(XLBIT_HOSTFREE | XLBIT_ADDINFREE))
        throw ProtocolError("unknown type bits " + std::to_string(v.type));
    switch (v.type & XLT_KIND_MASK) {
    case XLT_NUM: return Value(v.v.num);
    case XLT_STR:
        if (v.v.str.len && !v.v.str.bytes)
            throw ProtocolError("a text without bytes");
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
        size_t n = size_t(rows) * size_t(cols);
        if (n > kMaxResultCells)
            throw ProtocolError("an array too large");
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
    out = XLValue {};
    switch (value.kind()) {
    case Value::Kind::Nil: out.type = XLT_NIL; break;
    case Value::Kind::Missing:
    case Value::Kind::Null: out.type = XLT_MISSING; break;
    case Value::Kind::Num:
        out.type = XLT_NUM;
        out.v.num = value.number();
        break;
    case Value::Kind::Str: {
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
        std::vector<XLValue>& items = arrays.emplace_back(value.items().size());
        for (size_t i = 0; i < items.size(); ++i) {
            const Value& e = value.items()[i];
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

ValueBlock::ValueBlock(const std::vector<Value>& values) : records_(values.size()), pointers_(values.size())
{
    for (size_t i = 0; i < values.size(); ++i) {
        build(values[i], records_[i], texts_, arrays_);
        pointers_[i] = &records_[i];
    }
}

ValueBlock::~ValueBlock() = default;

// ---- callers ------------------------------------------------------------------------------------------

Caller Caller::cell(const std::string& sheet, const std::string& range)
{
    Caller c;
    c.mode = Mode::Cell;
    c.sheet = sheet;
    if (!parseArea(range, c.area))
        throw HostError("not a range: " + range);
    if (size_t(c.area.rows()) * size_t(c.area.cols()) > kMaxCallingCells)
        throw HostError("a calling range of more than " + std::to_string(kMaxCallingCells) + " cells");
    return c;
}

Caller Caller::macro() { return Caller(); }

Caller Caller::callerError()
{
    Caller c;
    c.mode = Mode::CallerError;
    return c;
}

Caller Caller::notReference()
{
    Caller c;
    c.mode = Mode::NotReference;
    return c;
}

// ---- the host -----------------------------------------------------------------------------------------

struct AddinHost::Lease {
    uint32_t type = 0;
    std::deque<std::string> texts;
    std::deque<std::vector<XLValue>> arrays;
};

AddinHost::AddinHost() = default;

AddinHost::~AddinHost()
{
    try {
        unload();
    } catch (...) {
    }
    detach();
}

void AddinHost::put(const std::string& sheet, const std::string& cell, const std::vector<std::vector<Value>>& rows)
{
    book_.put(sheet, cell, rows);
}

void AddinHost::install()
{
    if (g_active && g_active != this)
        throw HostError("another host is serving an add-in in this process");
    void* where = module_ ? module_ : RTLD_DEFAULT;
    auto installer = reinterpret_cast<void (*)(XLHostCall)>(dlsym(where, "XLHost_Install"));
    if (!installer)
        throw HostError("no XLHost_Install: not an add-in of this kit");
    g_active = this;
    installer(&trampoline);
}

void AddinHost::uninstall()
{
    void* where = module_ ? module_ : RTLD_DEFAULT;
    if (auto installer = reinterpret_cast<void (*)(XLHostCall)>(dlsym(where, "XLHost_Install")))
        installer(nullptr); // a kit that outlives the file must not call back into a gone host
    if (g_active == this)
        g_active = nullptr;
}

bool AddinHost::load(const std::string& path, const LoadOptions& options)
{
    loadError_.clear();
    if (module_ || inProcess_) {
        loadError_ = "an add-in is already loaded";
        return false;
    }
    if (g_active) {
        loadError_ = "another host is serving an add-in in this process";
        return false;
    }
    for (const auto& [name, value] : options.environment)
        setenv(name.c_str(), value.c_str(), 1);
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loadError_ = why ? why : ("cannot load " + path);
        return false;
    }
    module_ = handle;
    path_ = path;
    try {
        install();
    } catch (const HostError& e) {
        loadError_ = path + ": " + e.what();
        uninstall();
        dlclose(module_);
        module_ = nullptr;
        return false;
    }
    auto open = reinterpret_cast<int (*)()>(dlsym(module_, "xlAutoOpen"));
    int opened = 0;
    context_ = Context {};
    context_.function = "xlAutoOpen";
    if (!open) {
        loadError_ = path + ": no xlAutoOpen";
    } else {
        try {
            opened = open();
        } catch (...) {
            violation("xlAutoOpen let an exception escape");
        }
        if (!opened && loadError_.empty())
            loadError_ = path + ": xlAutoOpen failed";
    }
    checkLeases("xlAutoOpen");
    context_ = Context {};
    if (!opened || !violations_.empty()) {
        functions_.clear();
        uninstall();
        dlclose(module_);
        module_ = nullptr;
        if (!violations_.empty()) {
            if (loadError_.empty())
                loadError_ = path + ": broke the host's rules while opening";
            throwViolations();
        }
        return false;
    }
    return true;
}

void AddinHost::unload(bool remove)
{
    if (inProcess_) {
        detach();
        return;
    }
    if (!module_)
        return;
    context_ = Context {};
    if (remove) {
        if (auto r = reinterpret_cast<int (*)()>(dlsym(module_, "xlAutoRemove"))) {
            context_.function = "xlAutoRemove";
            try {
                r();
            } catch (...) {
                violation("xlAutoRemove let an exception escape");
            }
        }
    }
    if (auto c = reinterpret_cast<int (*)()>(dlsym(module_, "xlAutoClose"))) {
        context_.function = "xlAutoClose";
        try {
            c();
        } catch (...) {
            violation("xlAutoClose let an exception escape");
        }
    }
    context_ = Context {};
    functions_.clear(); // whatever xlAutoClose did: the file is going
    uninstall();
    dlclose(module_);
    module_ = nullptr;
    checkLeases("the add-in");
    throwViolations();
}

void AddinHost::attachInProcess()
{
    if (module_ || inProcess_)
        throw HostError("an add-in is already loaded");
    install();
    inProcess_ = true;
}

void AddinHost::detach()
{
    if (!inProcess_)
        return;
    uninstall();
    inProcess_ = false;
    functions_.clear();
    leases_.clear();
    handedBack_.clear();
    violations_.clear();
}

const Registration* AddinHost::function(const std::string& name) const
{
    for (const Registration& r : functions_)
        if (sameNoCase(r.excelName, name))
            return &r;
    return nullptr;
}

uint64_t AddinHost::sheetIdOf(const Caller& caller) { return book_.sheet(caller.sheet).id; }

Value AddinHost::call(const std::string& name, const std::vector<Value>& args, const Caller& caller, bool wizard)
{
    const Registration* r = function(name);
    if (!r)
        throw HostError("unknown function " + name);
    if (static_cast<int>(args.size()) > r->arity)
        throw HostError(r->excelName + " takes " + std::to_string(r->arity) + " argument" + (r->arity == 1 ? "" : "s")
            + ", " + std::to_string(args.size()) + " given");
    std::string excelName = r->excelName;
    Value result = invoke(r->symbol, r->arity, excelName, args, caller, wizard);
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
    void* f = dlsym(module_ ? module_ : RTLD_DEFAULT, symbol.c_str());
    if (!f)
        throw HostError("no exported function " + symbol);
    return invoke(f, static_cast<int>(args.size()), symbol, args, caller, wizard);
}

Value AddinHost::invoke(
    void* symbol, int arity, const std::string& name, const std::vector<Value>& args, const Caller& caller, bool wizard)
{
    std::vector<Value> padded = args;
    padded.resize(size_t(arity), Value::missing()); // what the formula left out arrives as missing
    ValueBlock block(padded);
    beginCall(caller, wizard);
    context_.function = name;
    XLValue* r = nullptr;
    try {
        r = callByArity(symbol, arity, block.pointers());
    } catch (...) {
        violation(name + " let an exception escape");
    }
    Value result = Value::null();
    if (r) {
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
    checkLeases("an earlier call");
}

void AddinHost::endCall()
{
    checkLeases(context_.function);
    context_ = Context {};
    throwViolations();
}

void AddinHost::violation(const std::string& what) { violations_.push_back(what); }

void AddinHost::checkLeases(const std::string& when)
{
    handedBack_.clear();
    if (leases_.empty())
        return;
    size_t n = leases_.size();
    violation(when + " did not hand back " + std::to_string(n) + " value" + (n == 1 ? "" : "s") + " lent by the host");
    leases_.clear();
}

void AddinHost::throwViolations()
{
    if (violations_.empty())
        return;
    std::string all;
    for (const std::string& v : violations_)
        all += (all.empty() ? "" : "; ") + v;
    violations_.clear();
    throw ProtocolError(all);
}

void AddinHost::lend(const Value& value, XLValue& out)
{
    uint32_t id = nextLease_++;
    if (nextLease_ == 0)
        nextLease_ = 1;
    auto lease = std::make_unique<Lease>();
    ValueBlock::build(value, out, lease->texts, lease->arrays);
    out.type |= XLBIT_HOSTFREE;
    out.lease = id;
    lease->type = out.type;
    leases_[id] = std::move(lease);
}

bool AddinHost::refersToHandedBack(const XLValue* result) const
{
    if (handedBack_.empty())
        return false;
    std::vector<std::pair<uintptr_t, uintptr_t>> spans; // [begin, end) of every byte handed back
    auto span = [&](const void* begin, size_t bytes) {
        auto b = reinterpret_cast<uintptr_t>(begin);
        spans.emplace_back(b, b + bytes);
    };
    for (const auto& lease : handedBack_) {
        for (const std::string& t : lease->texts)
            span(t.data(), t.size() + 1);
        for (const std::vector<XLValue>& a : lease->arrays)
            if (!a.empty())
                span(a.data(), a.size() * sizeof(XLValue));
    }
    std::sort(spans.begin(), spans.end());
    auto inside = [&](const void* p) {
        auto at = reinterpret_cast<uintptr_t>(p);
        auto it = std::upper_bound(spans.begin(), spans.end(), std::make_pair(at, UINTPTR_MAX));
        return it != spans.begin() && at < std::prev(it)->second;
    };
    auto textInside = [&](const XLValue& v) { return (v.type & XLT_KIND_MASK) == XLT_STR && inside(v.v.str.bytes); };
    if (inside(result) || textInside(*result))
        return true;
    if ((result->type & XLT_KIND_MASK) != XLT_MULTI || result->v.multi.rows <= 0 || result->v.multi.cols <= 0
        || !result->v.multi.items)
        return false;
    if (inside(result->v.multi.items))
        return true;
    size_t n = size_t(result->v.multi.rows) * size_t(result->v.multi.cols);
    if (n > kMaxResultCells)
        return false; // refused as too large when read
    for (size_t i = 0; i < n; ++i)
        if (textInside(result->v.multi.items[i]))
            return true;
    return false;
}

// ---- the callback -------------------------------------------------------------------------------------

int AddinHost::answer(int fn, XLValue* result, int argc, const XLValue* const* argv)
{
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
        result->v.boolean = context_.active && context_.wizard ? 1 : 0;
        return XLRET_SUCCESS;
    default: return XLRET_INVALID_FUNCTION;
    }
}

int AddinHost::doCaller(XLValue* result, int argc)
{
    if (argc != 0 || !result)
        return XLRET_INVALID_COUNT;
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
    if (!numberArg(argv[0], what) || what != 4)
        return XLRET_FAILED;
    // The cell test: the query is refused for a call from a worksheet cell.
    bool fromCell = context_.active && context_.caller.mode != Caller::Mode::Macro;
    if (fromCell)
        return XLRET_FAILED;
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
    if (!numberArg(argv[1], target) || target < 0 || target > 0xffff)
        return XLRET_INVALID_VALUE;
    Value in;
    try {
        in = readValue(*argv[0]);
    } catch (const ProtocolError& e) {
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

int AddinHost::doFree(int argc, const XLValue* const* argv)
{
    for (int i = 0; i < argc; ++i) {
        const XLValue& v = *argv[i];
        if (!(v.type & XLBIT_HOSTFREE)) {
            violation(context_.function + " handed back a value the host did not lend");
            continue;
        }
        auto it = leases_.find(v.lease);
        if (it == leases_.end() || it->second->type != v.type) {
            violation(context_.function + " handed back a value twice or one the host never lent");
            continue;
        }
        handedBack_.push_back(std::move(it->second));
        leases_.erase(it);
    }
    return XLRET_SUCCESS;
}

int AddinHost::doRegister(XLValue* result, int argc, const XLValue* const* argv)
{
    if (argc < 3)
        return XLRET_INVALID_COUNT;
    if (!module_ && !inProcess_)
        return XLRET_FAILED; // nothing is being opened
    Registration r;
    std::string names;
    double macroType = 1;
    if (!textArg(argv[0], r.procedure) || !textArg(argv[1], r.typeText) || !textArg(argv[2], r.excelName))
        return XLRET_INVALID_VALUE;
    if (argc > 3 && !textArg(argv[3], names))
        return XLRET_INVALID_VALUE;
    if (argc > 4 && !(argv[4]->type & XLT_MISSING) && !numberArg(argv[4], macroType))
        return XLRET_INVALID_VALUE;
    std::string* texts[] = {&r.category, &r.shortcut, &r.helpTopic, &r.description};
    for (int i = 5; i < argc && i < 9; ++i)
        if (!textArg(argv[i], *texts[i - 5]))
            return XLRET_INVALID_VALUE;
    for (int i = 9; i < argc; ++i) {
        std::string d;
        if (!textArg(argv[i], d))
            return XLRET_INVALID_VALUE;
        r.argumentDescriptions.push_back(d);
    }
    if (r.procedure.empty())
        return XLRET_INVALID_VALUE;
    if (r.excelName.empty())
        r.excelName = r.procedure;
    if (macroType != 1)
        return XLRET_FAILED; // worksheet functions only: the host runs no commands
    // Type text: 'R' for the result and each argument (any value, references as references), then
    // '!' volatile and '$' thread-safe.
    size_t i = 0;
    int letters = 0;
    while (i < r.typeText.size() && r.typeText[i] == 'R') {
        ++letters;
        ++i;
    }
    for (; i < r.typeText.size(); ++i) {
        if (r.typeText[i] == '!' && !r.isVolatile)
            r.isVolatile = true;
        else if (r.typeText[i] == '$' && !r.threadSafe)
            r.threadSafe = true;
        else
            return XLRET_INVALID_VALUE;
    }
    if (letters < 1)
        return XLRET_INVALID_VALUE;
    r.arity = letters - 1;
    if (r.arity > kMaxArity)
        return XLRET_FAILED;
    r.argumentNames = splitNames(names);
    if (!r.argumentNames.empty() && static_cast<int>(r.argumentNames.size()) != r.arity)
        return XLRET_INVALID_VALUE;
    if (static_cast<int>(r.argumentDescriptions.size()) > r.arity)
        return XLRET_INVALID_VALUE;
    r.symbol = dlsym(module_ ? module_ : RTLD_DEFAULT, r.procedure.c_str());
    if (!r.symbol)
        return XLRET_FAILED;
    // A name already registered is replaced and keeps its id.
    Registration* existing = nullptr;
    for (Registration& f : functions_)
        if (sameNoCase(f.excelName, r.excelName))
            existing = &f;
    if (existing) {
        r.id = existing->id;
        *existing = r;
    } else {
        r.id = nextId_++;
        functions_.push_back(r);
    }
    if (result) {
        *result = XLValue {};
        result->type = XLT_NUM;
        result->v.num = r.id;
    }
    return XLRET_SUCCESS;
}

int AddinHost::doUnregister(XLValue* result, int argc, const XLValue* const* argv)
{
    double id;
    if (argc != 1)
        return XLRET_INVALID_COUNT;
    if (!numberArg(argv[0], id))
        return XLRET_INVALID_VALUE;
    bool found = false;
    for (auto it = functions_.begin(); it != functions_.end(); ++it)
        if (it->id == id) {
            functions_.erase(it);
            found = true;
            break;
        }
    if (result) {
        *result = XLValue {};
        result->type = XLT_BOOL;
        result->v.boolean = found ? 1 : 0;
    }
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
    if (show != 0) {
        if (argc != 2 || !textArg(argv[1], text))
            return XLRET_INVALID_VALUE;
    }
    status_ = text;
    statusHistory_.push_back(text);
    if (statusListener_)
        statusListener_(text);
    return XLRET_SUCCESS;
}

} // namespace xlhost
