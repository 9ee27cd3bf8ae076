#pragma once
// FileDigest: what tells whether a file still holds the bytes it held, wherever it was copied and whatever was done
// to its mode, owner or links.
#include <string>

#include "base/Str.h"

namespace VX::FileDigest {

// A digest of the bytes of the regular file at path: 16 lowercase hexadecimal digits of a 64-bit hash that reads
// the bytes eight at a time, in the same order on every host, so a digest written down on one host is met again on
// another. Empty when the file cannot be read or is no regular file; reason is then the system's reason (an errno
// value) where opening or reading it failed, 0 where it is no regular file. Reads the whole file.
std::string of(Str const& path, int& reason);

}  // namespace VX::FileDigest
