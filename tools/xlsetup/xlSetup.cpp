// xlSetup: puts an add-in into the current user's Excel start-up list (/A FILE), or takes it off (/R).
#include <iostream>

#include "tools/xlsetup/Installer.h"

namespace {

// Before the main flow, the log "XS" goes to its file (else to standard error, with the reason).
VX::Status const logSetUp = VX::XlSetup::setUpLog();

}  // namespace

int main(int argc, char** argv) {
  VX::Status const status = VX::XlSetup::runInstaller(argc, argv);
  std::cout << "Exit code is " << status;
  if (!status.text.empty()) std::cout << '\n';
  std::cout.flush();
  return VX::XlSetup::exitCode(status);
}
