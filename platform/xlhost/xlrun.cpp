// xlrun: loads an add-in into the headless host and runs a workbook file against it.
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/Runner.h"
#include "platform/xlhost/StartupList.h"
#include "platform/xlhost/WorkbookFile.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

namespace {

// Printed to standard output for --help or -h, and to the error stream after every argument error.
const char* const kUsage
    = "usage: xlrun [--addin PATH | --startup] [--home DIR] [--mask-times] [--list] [--remove] [--verbose] FILE\n"
      "  --addin PATH   the add-in file (default: xlGrid.xll beside xlrun)\n"
      "  --startup      the .xll add-in of Excel's start-up list in the registry (a bare name: beside xlrun)\n"
      "  --home DIR     HOME, XDG_CONFIG_HOME and XDG_DATA_HOME for the add-in, set before it loads\n"
      "  --mask-times   print every hh:mm:ss as \"hh:mm:ss\"\n"
      "  --list         print the registered functions and stop\n"
      "  --remove       remove the add-in (xlAutoRemove) before closing it\n"
      "  --verbose      print status-bar texts to the error stream\n"
      "exit codes: 0 run complete, 1 syntax error, 2 add-in failed to load or open (or no single .xll in the\n"
      "  start-up list), 3 host rules broken\n";

std::string besideSelf(const std::string& file)
{
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the returned length, and
    // one byte of the buffer is left spare.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return file;
    std::string self(buf, static_cast<size_t>(n));
    size_t slash = self.rfind('/');
    return slash == std::string::npos ? file : self.substr(0, slash + 1) + file;
}

// The one .xll add-in that Excel's start-up list names, as Excel would open it when it starts; other entries
// are named on the error stream and skipped. Empty, with the reason on the error stream, when there is none or
// more than one: the host serves one add-in at a time.
std::string startupAddin()
{
    xlhost::StartupList list = xlhost::readStartupList();
    if (!list.error.empty()) {
        std::cerr << "xlrun: " << list.error << '\n';
        return std::string();
    }
    for (const std::string& entry : list.skipped)
        std::cerr << "xlrun: start-up entry skipped, not an .xll add-in: " << entry << '\n';
    if (list.addins.size() != 1) {
        std::cerr << "xlrun: the start-up list HKCU\\" << list.optionsKey << " names "
                  << (list.addins.empty() ? "no .xll add-in" : "more than one .xll add-in:");
        for (const std::string& addin : list.addins)
            std::cerr << ' ' << addin;
        std::cerr << '\n';
        return std::string();
    }
    const std::string& addin = list.addins.front();
    // A name with no slash is looked for beside xlrun; a name that has a slash is used exactly as
    // the list gives it.
    return addin.find('/') == std::string::npos ? besideSelf(addin) : addin;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace xlhost;
    std::string addin, home, file;
    bool mask = false, list = false, remove = false, verbose = false, startup = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // When --addin or --home is the last argument, it has no value, falls through to the final
        // branch and is reported as unexpected.
        if ((a == "--addin" || a == "--home") && i + 1 < argc)
            (a == "--addin" ? addin : home) = argv[++i];
        else if (a == "--startup")
            startup = true;
        else if (a == "--mask-times")
            mask = true;
        else if (a == "--list")
            list = true;
        else if (a == "--remove")
            remove = true;
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!a.empty() && a[0] != '-' && file.empty())
            file = a;
        else {
            // A second file name, an unknown flag, an empty argument and a trailing --addin or
            // --home all end here.
            std::cerr << "xlrun: unexpected argument '" << a << "'\n" << kUsage;
            return RunSyntaxError;
        }
    }
    // FILE may be left out only with --list, and --startup cannot be combined with an explicit
    // --addin.
    if ((file.empty() && !list) || (startup && !addin.empty())) {
        std::cerr << kUsage;
        return RunSyntaxError;
    }

    // The whole file is read before the add-in loads: a syntax error runs nothing.
    WorkbookFile book;
    // With --list, a FILE that was given is neither opened nor parsed.
    if (!file.empty() && !list) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "xlrun: cannot read " << file << '\n';
            return RunSyntaxError;
        }
        try {
            book = parseWorkbook(file, in);
        } catch (const SyntaxError& e) {
            std::cerr << e.what() << '\n';
            return RunSyntaxError;
        }
    }

    if (startup) {
        // An empty result means startupAddin has already written the reason to the error stream.
        addin = startupAddin();
        if (addin.empty())
            return RunLoadFailed;
    } else if (addin.empty()) {
        addin = besideSelf("xlGrid.xll");
    }

    LoadOptions options;
    if (!home.empty()) {
        // Each variable is derived from the one folder; for example, --home /tmp/h gives
        // XDG_CONFIG_HOME=/tmp/h/.config and XDG_DATA_HOME=/tmp/h/.local/share.
        options.environment
            = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_DATA_HOME", home + "/.local/share"}};
    }
    AddinHost host;
    // The handler is installed before load, so any status text posted while loading reaches it.
    if (verbose)
        host.onStatus([](const std::string& text) { std::cerr << "status: " << text << '\n'; });
    try {
        if (!host.load(addin, options)) {
            std::cerr << "xlrun: " << host.loadError() << '\n';
            return RunLoadFailed;
        }
    } catch (const ProtocolError& e) {
        std::cerr << "xlrun: " << addin << ": protocol violation while opening: " << e.what() << '\n';
        return RunProtocolViolation;
    }

    // --list always ends with a complete-run code unless closing breaks the host rules.
    int code = RunComplete;
    if (list)
        printFunctions(std::cout, host);
    else
        code = runWorkbook(host, book, std::cout, std::cerr, RunOptions {mask});
    // Output is flushed before the add-in closes, so results already printed are written even if
    // closing throws.
    std::cout.flush();
    try {
        host.unload(remove);
    } catch (const ProtocolError& e) {
        std::cerr << "xlrun: protocol violation while closing: " << e.what() << '\n';
        // A protocol violation while closing replaces only a complete result; an earlier failure
        // code from runWorkbook is kept.
        if (code == RunComplete)
            code = RunProtocolViolation;
    }
    return code;
}
