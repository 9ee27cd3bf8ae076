// The installer's command line and main flow.
#include "tools/xlsetup/Installer.h"

#include <iostream>
#include <string>

#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "table/Cell.h"
#include "table/CellType.h"
#include "table/Except.h"
#include "table/Table.h"
#include "tools/xlsetup/ExcelProperties.h"

namespace VX::XlSetup {

namespace {

// Exit code of a failure that carries no code of its own: scripts must still see it fail.
constexpr int UncodedFailure = 3;

// The start-up list holds the add-in between double quotes on one line: a quote would end it early, and a
// control character or a line end (also U+0085, U+2028 and U+2029 in UTF-8) would break the entry.
bool fitsAStartUpEntry(std::string const& name) {
  for (std::size_t k = 0; k < name.size(); ++k) {
    unsigned char const c = static_cast<unsigned char>(name[k]);
    if (c == '"' || c < 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && k + 1 < name.size() && static_cast<unsigned char>(name[k + 1]) == 0x85) return false;
    if (c == 0xE2 && k + 2 < name.size() && static_cast<unsigned char>(name[k + 1]) == 0x80 &&
        (static_cast<unsigned char>(name[k + 2]) == 0xA8 || static_cast<unsigned char>(name[k + 2]) == 0xA9))
      return false;
  }
  return true;
}

}  // namespace

Status setUpLog() {
  Status status;
  try {
    Str const folder = Environment::getUserMachineAppDataLocation() + "/" + Environment::CompanyName() + "/Logs";
    status = Logs::setStream("XS", folder, "xlSetup");
  } catch (Except const& failure) {
    status = Status(failure.report);
  } catch (...) {
    status = Status::makeError("Unable to open log file xlSetup.log");
  }
  // Standard output holds the program's one line: without its file the log goes to standard error, and
  // says why first.
  if (!status.ok()) Logs::setStream("XS", &std::cerr, false).ignore();
  Logs::setLevel("XS", 6).ignore();
  if (!status.ok()) Logs::send("XS", status.text, 1).ignore();
  return status;
}

Status parseCommandLine(int argc, char** argv, Ptr<Table> arguments) {
  for (int i = 1; i < argc; ++i) {
    Str const argument = argv[i];
    if (argument.str().empty() || argument.str()[0] != '/') continue;
    Str value;
    if (i + 1 < argc && argv[i + 1][0] != '/') value = argv[++i];
    arguments->at(argument, 1, Cell(value));
    Logs::send("XS",
               Report(Status(Str("Processing command line argument ") + argument + " " + value, Status::OK, 0),
                      __FILE__, __LINE__),
               5)
        .ignore();
  }
  return Status();
}

Status runInstaller(int argc, char** argv) {
  Ptr<Table> arguments = makePtr<Table>(Str("Command Line arguments"));
  Status status = parseCommandLine(argc, argv, arguments);
  Str addin = arguments->get(Str("/A"), 1).text();
  Str const perUserFlag = arguments->get(Str("/U"), 1).text();
  if (addin.empty()) addin = DefaultAddin;

  // "/A" names a file; a folder in it would be written after the add-in folder and never be found again.
  if (status.ok() && addin.str().find_first_of("/\\") != std::string::npos)
    status << "The add-in " << addin << " must be a file name without a folder";
  if (status.ok() && !fitsAStartUpEntry(addin.str()))
    status << "The add-in name must hold no double quote, control character or line end";
  if (status.ok()) {
    ExcelProperties properties(perUserFlag, addin);
    status = properties.readExcelVersion("Excel.Application");
    if (status.ok()) {
      // Only an absent "/R" or the value "[Empty]" make an empty cell; "/R" without a value is an empty text.
      bool const remove = arguments->get(Str("/R"), 1).isA() != EmptyCell;
      Str const action = remove ? "Removing addin " : "Registering addin ";
      Logs::send("XS", Report(Status(action + addin, Status::OK, 0), __FILE__, __LINE__), 5).ignore();
      status = remove ? properties.removeAddin() : properties.registerAddin();
    }
  }
  Logs::send("XS", Report(status, __FILE__, __LINE__), 6).ignore();
  return status;
}

int exitCode(Status const& status) {
  if (status.ok()) return 0;
  return status.code != 0 ? -status.code : UncodedFailure;
}

}  // namespace VX::XlSetup
