/*
 * Loading and unloading of an add-in shared library, and the routing of its callback to one host.
 * A host installs the static trampoline through the library's XLHost_Install export and records
 * itself in g_active, which the trampoline forwards to, so only one host can serve per process.
 * load sets the environment, opens the file, installs, runs xlAutoOpen in a fresh call context and
 * checks leases, undoing everything on failure; unload runs the closing exports, uninstalls and
 * closes. attachInProcess and detach do the same installing for a kit linked into the process.
 */
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/AddinHostInternal.h"

#include <dlfcn.h>

#include <cstdlib>

namespace xlhost {

namespace {

AddinHost* g_active = nullptr; // the host whose callback is installed; calls come one at a time

// No exception may cross into the add-in's code, so any escaping one becomes XLRET_FAILED, as does
// a call while no host is installed.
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

} // namespace

void AddinHost::install()
{
    if (g_active && g_active != this)
        throw HostError("another host is serving an add-in in this process");
    // Without a loaded file, RTLD_DEFAULT makes dlsym find the process's own XLHost_Install.
    void* where = module_ ? module_ : RTLD_DEFAULT;
    auto installer = reinterpret_cast<void (*)(XLHostCall)>(dlsym(where, "XLHost_Install"));
    if (!installer)
        throw HostError("no XLHost_Install: not an add-in of this kit");
    // g_active is set before the installer runs, so the trampoline already finds this host.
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
    // Clears any earlier message, so the one read after dlopen belongs to it.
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
        // After a failed install nothing stays installed or open.
        uninstall();
        dlclose(module_);
        module_ = nullptr;
        return false;
    }
    auto open = reinterpret_cast<int (*)()>(dlsym(module_, "xlAutoOpen"));
    int opened = 0;
    // A fresh context named xlAutoOpen, so callbacks during opening are tied to it.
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
        // The generic message is set only when nothing during opening set loadError_.
        if (!opened && loadError_.empty())
            loadError_ = path + ": xlAutoOpen failed";
    }
    checkLeases("xlAutoOpen");
    context_ = Context {};
    // A failed open and a broken rule both close the file; violations are thrown, a plain failure
    // returns false.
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
    // An in-process host has no file to close; detach drops its records instead.
    if (inProcess_) {
        detach();
        return;
    }
    if (!module_)
        return;
    context_ = Context {};
    // Each closing export the add-in has, run as the host runs it: an escaping exception is a violation.
    auto closing = [this](std::string const& name) {
        auto hook = reinterpret_cast<int (*)()>(dlsym(module_, name.c_str()));
        if (!hook)
            return;
        context_.function = name;
        try {
            hook();
        } catch (...) {
            violation(name + " let an exception escape");
        }
    };
    if (remove)
        closing("xlAutoRemove");
    closing("xlAutoClose");
    context_ = Context {};
    functions_.clear(); // whatever xlAutoClose did: the file is going
    uninstall();
    dlclose(module_);
    module_ = nullptr;
    // Leases are checked after the file is closed, and violations from the closing hooks and the
    // lease check are thrown together at the end, so the file is closed even when this throws.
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
    // Lent and handed-back values and pending violations are dropped without being checked.
    leases_.clear();
    handedBack_.clear();
    violations_.clear();
}

} // namespace xlhost
