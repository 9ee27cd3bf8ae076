#pragma once
// Where the hive files live, and how they are read and replaced. Readers take no lock: a hive is only ever
// replaced whole by rename, so a reader sees the old file or the new one. Writers serialise on a lock file beside
// the hive and re-read it under the lock, so concurrent writers of different values lose nothing.
#include "platform/registry/HiveText.h"
#include "platform/registry/Registry.h"

#include <functional>
#include <string>

namespace VX::Reg::detail {

std::string hivePath(Hive hive);

// A missing file is an empty hive. A folder in the file's place, or a path through a file, is AccessDenied.
int loadHive(std::string const& file, HiveData& hive);

// AccessDenied when the hive file (after symbolic links) or its folder could not be replaced.
int checkReplaceable(std::string const& file);

// Under the hive's lock: re-reads the hive, lets `change` alter it, and when it reports a change writes a temporary
// file beside the hive (the old file's mode kept) and renames it over the hive. Creates the hive's folder if needed.
using Change = std::function<int(HiveData& hive, bool& changed)>;
int updateHive(std::string const& file, Change const& change);

}  // namespace VX::Reg::detail
