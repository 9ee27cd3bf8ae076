/*
 * Destruction, the workbook shortcut and the gathering of rule violations for AddinHost;
 * violations pile up during a call and throwViolations reports them at once, joined by "; ", then
 * clears the list so the next call starts empty.
 */
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/AddinHostInternal.h"

namespace xlhost {

AddinHost::AddinHost() = default;

AddinHost::~AddinHost()
{
    // unload can throw ProtocolError; a destructor must not, so it is swallowed.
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

uint64_t AddinHost::sheetIdOf(const Caller& caller) { return book_.sheet(caller.sheet).id; }

void AddinHost::violation(const std::string& what) { violations_.push_back(what); }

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

} // namespace xlhost
