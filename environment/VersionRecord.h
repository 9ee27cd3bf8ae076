#pragma once
// The version record every library and plug-in of the project carries in its ELF section ".vxversion",
// written at build time (cmake/VersionRecord.cpp.in) and read from the file without loading it:
//   u32 signature 0xFEEF04BD, u32 release << 16 | revision, u32 build, then "Entry\0text\0" pairs and a final "\0".
#include <cstddef>
#include <cstdint>
#include <string>

namespace VX::VersionRecord {

inline constexpr char const* Section = ".vxversion";
inline constexpr std::uint32_t Signature = 0xFEEF04BDu;
inline constexpr std::size_t HeaderSize = 12;

// Platform error codes of the lookup, as the version functions report them.
inline constexpr int FileNotFound = 2;
inline constexpr int NotFound = 1813;  // the file has no version record
inline constexpr int BadFormat = 193;  // not an ELF file of this machine

// The bytes of the file's version section; false with the code when there is none.
bool read(std::string const& path, std::string& block, int& error);

// The file of a library already loaded in the process whose name is lib<name>.<suffix> or <name>.<suffix>;
// empty when none is.
std::string loadedFile(std::string const& name, std::string const& suffix);

}  // namespace VX::VersionRecord
