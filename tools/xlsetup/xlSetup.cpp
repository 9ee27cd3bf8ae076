// xlSetup: puts an add-in into the current user's Excel start-up list (/A FILE), or takes it off (/R).
#include <iostream>

#include "environment/Environment.h"
#include "environment/Logs.h"
#include "tools/xlsetup/Installer.h"

namespace {

// Before the main flow, the log "XS" goes to xlSetup.log in the maker's folder of local application data, at
// level 6. A failure here must not stop the program: it runs with the log's defaults.
struct LogSetup {
  LogSetup() {
    try {
      using VX::Environment;
      VX::Str const folder = Environment::getUserMachineAppDataLocation() + "/" + Environment::CompanyName() + "/Logs";
      VX::Logs::setStream("XS", folder, "xlSetup").ignore();
      VX::Logs::setLevel("XS", 6).ignore();
    } catch (...) {
    }
  }
} const logSetup;

}  // namespace

int main(int argc, char** argv) {
  VX::Status const status = VX::XlSetup::runInstaller(argc, argv);
  std::cout << "Exit code is " << status;
  if (!status.text.empty()) std::cout << '\n';
  std::cout.flush();
  return VX::XlSetup::exitCode(status);
}
