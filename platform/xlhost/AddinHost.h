#pragma once
// The headless host: loads an add-in file, answers its calls through the one callback, keeps its registered
// functions, calls them with values or references into its workbook, and checks that every value it lent was
// handed back.
#include "include/Export.h"
#include "platform/xlhost/Caller.h"
#include "platform/xlhost/HostErrors.h"
#include "platform/xlhost/Registration.h"
#include "platform/xlhost/Value.h"
#include "platform/xlhost/ValueRecords.h"
#include "platform/xlhost/Workbook.h"
#include "platform/xlkit/xlvalue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xlhost {

struct VX_EXPORT LoadOptions {
    // Set in the process environment before the file is opened: its static set-up reads them while it loads.
    std::vector<std::pair<std::string, std::string>> environment;
};

class VX_EXPORT AddinHost {
public:
    AddinHost();
    ~AddinHost(); // unloads, reporting nothing
    AddinHost(const AddinHost&) = delete;
    AddinHost& operator=(const AddinHost&) = delete;

    Workbook& workbook() { return book_; }
    const Workbook& workbook() const { return book_; }
    // Shortcuts to the workbook.
    void put(const std::string& sheet, const std::string& cell, const std::vector<std::vector<Value>>& rows);
    Value cell(const std::string& sheet, const std::string& cell) const { return book_.cell(sheet, cell); }

    // Opens the add-in file and its xlAutoOpen. False, with loadError(), when the file does not load, is no
    // add-in, or its xlAutoOpen fails; throws ProtocolError when it breaks the rules while opening.
    bool load(const std::string& path, const LoadOptions& options = {});
    // xlAutoRemove when asked, xlAutoClose, then the file is closed; every record of the add-in is dropped
    // whatever it did. Throws ProtocolError when lent values were not handed back.
    void unload(bool remove = false);
    bool loaded() const { return module_ != nullptr; }
    const std::string& loadError() const { return loadError_; }
    const std::string& path() const { return path_; }

    // Serves a kit linked into this process (no add-in file): installs the callback there; functions are
    // registered against the process's own symbols.
    void attachInProcess();
    void detach();

    const std::vector<Registration>& functions() const { return functions_; }
    const Registration* function(const std::string& name) const;
    // Why a call of `name` with that many arguments cannot be made ("unknown function F", "F takes 2 arguments,
    // 3 given"), or empty when it can.
    std::string callFault(const std::string& name, size_t arguments) const;

    // Calls a registered function (any case of its name). Missing arguments are padded; more than it takes
    // throws HostError. A call from a cell that is not the wizard's writes its result over the calling area.
    // Throws ProtocolError when the add-in broke the rules during the call.
    Value call(const std::string& name, const std::vector<Value>& args, const Caller& caller, bool wizard = false);
    // Calls an exported symbol that was not registered, with the given number of arguments.
    Value callExport(
        const std::string& symbol, const std::vector<Value>& args, const Caller& caller, bool wizard = false);

    // For code that calls the kit directly: the call context by hand. endCall throws ProtocolError when lent
    // values were not handed back (they are dropped all the same).
    void beginCall(const Caller& caller, bool wizard = false);
    void endCall();

    const std::string& statusText() const { return status_; }
    // Every status-bar change in order; a cleared bar is an empty text.
    const std::vector<std::string>& statusHistory() const { return statusHistory_; }
    void onStatus(std::function<void(const std::string&)> listener) { statusListener_ = std::move(listener); }

    // Values lent and not yet handed back.
    size_t outstanding() const { return leases_.size(); }

    // The callback's work; public for the static trampoline only.
    int answer(int fn, XLValue* result, int argc, const XLValue* const* argv);

private:
    struct Lease;
    struct Context {
        bool active = false;
        Caller caller;
        bool wizard = false;
        std::string function;
    };

    Value invoke(void* symbol, int arity, const std::string& name, const std::vector<Value>& args, const Caller& caller,
        bool wizard);
    void install();
    void uninstall();
    void lend(const Value& value, XLValue& out);
    void violation(const std::string& what);
    void checkLeases(const std::string& when);
    bool refersToHandedBack(const XLValue* result) const;
    void throwViolations();
    uint64_t sheetIdOf(const Caller& caller);

    int doCaller(XLValue* result, int argc);
    int doWorkspace(XLValue* result, int argc, const XLValue* const* argv);
    int doCoerce(XLValue* result, int argc, const XLValue* const* argv);
    int doFree(int argc, const XLValue* const* argv);
    int doRegister(XLValue* result, int argc, const XLValue* const* argv);
    int doUnregister(XLValue* result, int argc, const XLValue* const* argv);
    int doMessage(int argc, const XLValue* const* argv);

    Workbook book_;
    void* module_ = nullptr; // the add-in file; registered procedures are looked up there (in process: globally)
    bool inProcess_ = false;
    std::string path_;
    std::string loadError_;
    std::vector<Registration> functions_;
    double nextId_ = 1;
    Context context_;
    std::map<uint32_t, std::unique_ptr<Lease>> leases_;
    // Values handed back during the current call: kept until the call's result is read, so that a result
    // still pointing into one is caught instead of read from freed memory.
    std::vector<std::unique_ptr<Lease>> handedBack_;
    uint32_t nextLease_ = 1;
    std::vector<std::string> violations_;
    std::string status_;
    std::vector<std::string> statusHistory_;
    std::function<void(const std::string&)> statusListener_;
};

} // namespace xlhost
