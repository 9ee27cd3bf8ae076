#pragma once
// The hidden name a commit gives the file it writes until the file is in place, in the folder of the file it will
// replace: ".vx-commit-" LEAF "-" HOST "-" PID "-" RANDOM, LEAF and HOST 16 hexadecimal digits of the file's own
// name and of the host's, PID the writer's process id and RANDOM 16 random hexadecimal digits. Its length depends
// on neither name, so any file a save names has one. No user or other program chooses such a name, no listing
// matches it, and the leaf, the host and the process id tell whose it is.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "include/Export.h"
#include "plugins/endpoints/pathendpoint/PathNames.h"

namespace VX::CommitName {

// The longest such name: a process id takes at most 10 digits.
inline constexpr std::size_t LongestBytes = 11 + 16 + 1 + 16 + 1 + 10 + 1 + 16;
static_assert(LongestBytes <= PathNames::FileNameBytes, "a commit's name fits a file name, whatever the file's name");

// 16 lowercase hexadecimal digits of a 64-bit hash of text, every byte of which counts: names that differ only in
// a punctuation mark are told apart.
VX_EXPORT std::string digest(std::string_view text);
// A new name, with its folder, for a commit of the file named leaf in folder, made by this process on this host.
VX_EXPORT std::string make(std::string const& folder, std::string const& leaf);
// What every such name made on this host for a file named leaf begins with. Two names of one digest (a chance in
// 2^64) share it: a sweep for the one may then take the other's dead leftovers too, never a live commit's file.
VX_EXPORT std::string head(std::string const& leaf);
// The process id in entry when it is such a name that begins with head (see head()); 0 for any other name, the
// forms earlier builds gave their commits' names (".LEAF.vx-commit-...", ".LEAF.PID.N") included.
VX_EXPORT pid_t owner(std::string const& entry, std::string const& head);

}  // namespace VX::CommitName
