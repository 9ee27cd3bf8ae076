// Reads Excel's start-up list from the registry store, as Excel does when it starts.
#include "platform/xlhost/StartupList.h"

#include "platform/registry/Registry.h"
#include "platform/xlhost/NoCase.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace xlhost {

namespace {

namespace Reg = VX::Reg;

// The default value of this key names the version, and its text after the last dot is read as the
// major version.
const char* const kCurVer = "Excel.Application\\CurVer";
// OPEN101 and any higher slot are ignored.
constexpr int kLastSlot = 100;

// The slot of an entry name: 0 for "OPEN", n for "OPEN" and n from 1 to 100 written without a leading zero,
// -1 for any other name. Value names compare without case.
int slotOf(const std::string& name)
{
    if (name.size() < 4 || !sameNoCase(std::string_view(name).substr(0, 4), "OPEN"))
        return -1;
    std::string digits = name.substr(4);
    if (digits.empty())
        return 0;
    // More than three digits, a leading zero or a non-digit gives -1. For example, "open7" gives
    // 7, "OPEN100" gives 100, and "OPEN07", "OPEN101" and "OPEN1000" give -1.
    if (digits.size() > 3 || digits[0] == '0'
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    // stoi cannot overflow here, because at most three digits reach it.
    int slot = std::stoi(digits);
    return slot <= kLastSlot ? slot : -1;
}

bool isXll(const std::string& file)
{
    // Only the extension after the last dot counts, compared without case: "a.XLL" matches, while
    // "xll" with no dot does not.
    size_t dot = file.rfind('.');
    return dot != std::string::npos && sameNoCase(std::string_view(file).substr(dot + 1), "xll");
}

} // namespace

std::string startupEntryFile(const std::string& entry)
{
    std::string file = entry;
    // Only the exact form slash, R in any case, then one space is dropped; for example, /R
    // "my.xll" gives my.xll.
    if (file.size() >= 3 && sameNoCase(std::string_view(file).substr(0, 3), "/R "))
        file.erase(0, 3);
    // Quotes come off only when they open and close the whole remainder. The size check leaves a
    // lone quote character as it is.
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = file.substr(1, file.size() - 2);
    return file;
}

StartupList readStartupList()
{
    StartupList list;
    Reg::Key curVer;
    std::string version;
    // A missing key and a missing default value both report as no installed Excel.
    if (Reg::openKey(Reg::Hive::Classes, kCurVer, Reg::Access::Read, curVer) != Reg::Ok
        || Reg::queryValue(curVer, "", version) != Reg::Ok) {
        list.error = std::string("no installed Excel: the classes root has no ") + kCurVer + " version";
        return list;
    }
    size_t dot = version.rfind('.');
    std::string major = dot == std::string::npos ? std::string() : version.substr(dot + 1);
    // At most nine digits are allowed, so the major version stays a short plain decimal; "A.B.9"
    // gives the key Software\Microsoft\Office\9.0\Excel\Options.
    if (major.empty() || major.size() > 9
        || !std::all_of(major.begin(), major.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        list.error = std::string("the version \"") + version + "\" in " + kCurVer + " names no major version";
        return list;
    }
    list.optionsKey = "Software\\Microsoft\\Office\\" + major + ".0\\Excel\\Options";

    Reg::Key options;
    std::vector<std::pair<std::string, std::string>> values;
    // A failure to open and a failure to enumerate share one message, which includes the
    // registry's name for the code.
    int rc = Reg::openKey(Reg::Hive::User, list.optionsKey, Reg::Access::Read, options);
    if (rc == Reg::Ok)
        rc = Reg::enumValues(options, values);
    if (rc != Reg::Ok) {
        list.error = "the current user has no start-up list: HKCU\\" + list.optionsKey + " cannot be read ("
            + Reg::codeName(rc) + ")";
        return list;
    }
    std::vector<std::pair<int, std::string>> entries;
    for (auto& [name, value] : values) {
        int slot = slotOf(name);
        // Entries with a name that is not a slot, or with an empty value, go into neither list.
        if (slot >= 0 && !value.empty())
            entries.emplace_back(slot, std::move(value));
    }
    // Entries are put in slot order, so OPEN comes before OPEN1, and OPEN2 before OPEN10.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [slot, value] : entries) {
        // The .xll test uses the name with /R and quotes removed, but a skipped entry keeps its
        // raw text.
        std::string file = startupEntryFile(value);
        if (isXll(file))
            list.addins.push_back(std::move(file));
        else
            list.skipped.push_back(std::move(value));
    }
    return list;
}

} // namespace xlhost
