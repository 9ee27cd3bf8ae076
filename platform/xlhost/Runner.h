#pragma once
// Runs a workbook file on a host, top to bottom, once, printing each call and its result.
#include "include/Export.h"
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/WorkbookFile.h"

#include <ostream>
#include <string>

namespace xlhost {

struct VX_EXPORT RunOptions {
    bool maskTimes = false; // every hh:mm:ss printed as "hh:mm:ss"
};

enum RunResult { RunComplete = 0, RunSyntaxError = 1, RunLoadFailed = 2, RunProtocolViolation = 3 };

// Checks every line before the first call: an unknown function, a call with more arguments than its function
// takes or a sheet whose id the host's workbook gives another sheet runs nothing and returns RunSyntaxError.
// Returns RunComplete, RunSyntaxError, or RunProtocolViolation when the add-in broke the host's rules; the
// message ("file:line: ...") goes to err.
VX_EXPORT int runWorkbook(
    AddinHost& host, const WorkbookFile& file, std::ostream& out, std::ostream& err, const RunOptions& options = {});

// Prints a result as the run shows it: "  -> value", or "  -> {RxC}" and one line of tab-separated elements
// per row.
VX_EXPORT void printResult(std::ostream& out, const Workbook& book, const Value& value, bool maskTimes = false);
// Prints the registered functions: name, arguments, category, description and the argument descriptions.
VX_EXPORT void printFunctions(std::ostream& out, const AddinHost& host);
// Every hh:mm:ss replaced by the text "hh:mm:ss".
VX_EXPORT std::string maskTimes(const std::string& text);

} // namespace xlhost
