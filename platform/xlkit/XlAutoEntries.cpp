// The four entry points every add-in file exports; they come from the kit's static library, so each add-in
// answers them with its own catalogue.
#include "include/Export.h"
#include "platform/xlkit/TempMemory.h"
#include "platform/xlkit/XLRegistration.h"
#include "platform/xlkit/XlfExcel.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

bool g_removing = false;

// Puts the add-in's own folder in front of PATH, where a Windows host would look for its companions.
void addOwnFolderToPath()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&addOwnFolderToPath), &info) || !info.dli_fname)
        return;
    std::string file = info.dli_fname;
    size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string folder = file.substr(0, slash);
    const char* path = std::getenv("PATH");
    if (path && (std::string(path) == folder || std::string(path).rfind(folder + ":", 0) == 0))
        return; // already in front: a second load does not grow PATH
    std::string value = folder;
    if (path && *path)
        value += std::string(":") + path;
    setenv("PATH", value.c_str(), 1);
}

} // namespace

extern "C" VX_EXPORT int xlAutoOpen(void)
{
    try {
        using namespace xlw;
        XlfExcel& excel = XlfExcel::Instance();
        TempMemory::Release();
        g_removing = false;
        addOwnFolderToPath();
        excel.StatusBar("Registering library...");
        bool ok = XLRegistration::ExcelFunctionRegistrationRegistry::Instance().DoTheRegistrations();
        excel.ClearStatusBar();
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" VX_EXPORT int xlAutoRemove(void)
{
    g_removing = true;
    return 1;
}

extern "C" VX_EXPORT int xlAutoClose(void)
{
    try {
        if (g_removing)
            xlw::XLRegistration::ExcelFunctionRegistrationRegistry::Instance().DoTheDeRegistrations();
        g_removing = false;
        xlw::TempMemory::Release();
    } catch (...) {
    }
    return 1;
}

extern "C" VX_EXPORT void xlwGenDoc(void) {}
