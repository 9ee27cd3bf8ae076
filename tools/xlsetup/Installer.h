#pragma once
// The installer's main flow: parse the command line, find the installed Excel, then register the add-in named by
// "/A" in the current user's start-up list or, with "/R", remove it. The program prints the final Status.
#include "base/Status.h"
#include "table/Ptr.h"

namespace VX {
class Table;
}

namespace VX::XlSetup {

// The add-in used when "/A" is absent or empty.
inline constexpr char const* DefaultAddin = "Grid_xla.xlam";

// Records each switch (an argument starting with "/") in arguments under its exact text, item 1 being a Cell of
// its value: the next argument unless that starts with "/" (then, or at the end, the value is empty). A switch
// given twice keeps the later value; other arguments are skipped. Always OK.
Status parseCommandLine(int argc, char** argv, Ptr<Table> arguments);

// Sends log "XS" to xlSetup.log in the folder Logs of the maker's folder in the user's local application data,
// at level 6. When the file cannot be opened (or there is no such folder) the log goes to standard error instead,
// its first line the reason, which is also the answer: the run goes on, and standard output keeps its one line.
Status setUpLog();

// The whole run; the final Status is also reported to log "XS" at level 6.
Status runInstaller(int argc, char** argv);

// The process exit code of a final Status: 0 when OK, else minus its code, and 3 for a failure without a code.
int exitCode(Status const& status);

}  // namespace VX::XlSetup
