#pragma once
// Excel's start-up list as the installer leaves it in the registry store: the classes root's
// Excel.Application\CurVer names the version, and the current user's Options key of that version holds the
// entries "OPEN", OPEN1 ... OPEN100, each naming one add-in file that is opened when the host starts.
#include "include/Export.h"

#include <string>
#include <vector>

namespace xlhost {

struct VX_EXPORT StartupList {
    std::string optionsKey; // the Options key read, under the current user's hive
    std::vector<std::string> addins; // the files of the .xll entries, in slot order
    std::vector<std::string> skipped; // every other entry as written, in slot order
    std::string error; // why the list could not be read; empty when it was
};

// Reads the list afresh from the registry store.
VX_EXPORT StartupList readStartupList();

// The file an entry names: a leading "/R " and the double quotes around the name dropped.
VX_EXPORT std::string startupEntryFile(const std::string& entry);

} // namespace xlhost
