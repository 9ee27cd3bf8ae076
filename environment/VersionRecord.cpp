/*
 * Reads the version section out of an ELF file on disk without loading the file, and finds the
 * path of a library already loaded in the process by its file name. read checks the identification
 * bytes for the ELF magic, this machine's byte order and a 32- or 64-bit class, then hands the
 * open stream to findSection with the matching header types. findSection walks the section headers
 * through readAt, which seeks and asks for an exact byte count. loadedFile walks the process's
 * loaded objects with dl_iterate_phdr, and visit matches each base name against the two candidates
 * held in a Search.
 */
#include "environment/VersionRecord.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace VX::VersionRecord {

namespace {

// A version record is a few hundred bytes; anything far larger is not ours.
constexpr std::uint64_t MaxSize = 64 * 1024;

bool readAt(std::ifstream& file, std::uint64_t offset, void* buffer, std::uint64_t size) {
  // A short earlier read leaves the stream in a failed state, and every later seek and read would
  // then do nothing; clearing first lets each call start fresh.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
  return static_cast<std::uint64_t>(file.gcount()) == size;
}

// Finds the section by name through the section headers, whose names live in the section-name table.
template <class Ehdr, class Shdr>
bool findSection(std::ifstream& file, std::string& block, int& error) {
  Ehdr header;
  // Requiring e_shentsize to equal sizeof(Shdr) makes the table read below line up with the struct
  // layout; an e_shoff of 0 means the file has no section headers.
  if (!readAt(file, 0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr) || header.e_shoff == 0) {
    error = BadFormat;
    return false;
  }
  std::uint64_t count = header.e_shnum;
  std::uint64_t names = header.e_shstrndx;
  // Under the ELF rules, a count too large for e_shnum leaves it 0, and a name-table index too
  // large leaves SHN_XINDEX; the real values are then sh_size and sh_link of header 0.
  if (count == 0 || names == SHN_XINDEX) {  // the real values sit in section header 0
    Shdr first;
    if (!readAt(file, header.e_shoff, &first, sizeof first)) {
      error = BadFormat;
      return false;
    }
    if (count == 0) count = first.sh_size;
    if (names == SHN_XINDEX) names = first.sh_link;
  }
  if (count == 0 || count > 65536 || names >= count) {
    error = BadFormat;
    return false;
  }
  std::vector<Shdr> sections(count);
  if (!readAt(file, header.e_shoff, sections.data(), count * sizeof(Shdr))) {
    error = BadFormat;
    return false;
  }
  Shdr const& nameTable = sections[names];
  if (nameTable.sh_size > 16 * MaxSize) {
    error = BadFormat;
    return false;
  }
  std::string nameBytes(nameTable.sh_size, '\0');
  if (!readAt(file, nameTable.sh_offset, nameBytes.data(), nameBytes.size())) {
    error = BadFormat;
    return false;
  }
  // The search stops at the first section with the wanted name. An empty (SHT_NOBITS) section, or
  // one under the 12-byte header or over MaxSize, breaks out and is reported as NotFound rather
  // than BadFormat.
  for (Shdr const& section : sections) {
    if (section.sh_name >= nameBytes.size()) continue;
    // std::string keeps a terminating zero after its bytes, so strcmp stops at the end of
    // nameBytes even when the last name has no terminator of its own.
    if (std::strcmp(nameBytes.c_str() + section.sh_name, Section) != 0) continue;
    if (section.sh_type == SHT_NOBITS || section.sh_size < HeaderSize || section.sh_size > MaxSize) break;
    block.assign(section.sh_size, '\0');
    if (!readAt(file, section.sh_offset, block.data(), block.size())) {
      block.clear();
      error = BadFormat;
      return false;
    }
    return true;
  }
  error = NotFound;
  return false;
}

struct Search {
  std::string wanted[2];
  std::string found;
};

int visit(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  // Objects with no name cannot match, so they are skipped; returning 1 ends dl_iterate_phdr at
  // the first match.
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  char const* slash = std::strrchr(info->dlpi_name, '/');
  char const* base = slash ? slash + 1 : info->dlpi_name;
  for (std::string const& wanted : search->wanted) {
    if (wanted == base) {
      search->found = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

bool read(std::string const& path, std::string& block, int& error) {
  block.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = FileNotFound;
    return false;
  }
  unsigned char ident[EI_NIDENT];
  if (!readAt(file, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    error = BadFormat;
    return false;
  }
  // Only files of this machine's byte order are read: the record is written in it.
  bool native = ident[EI_DATA] == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB);
  if (!native) {
    error = BadFormat;
    return false;
  }
  if (ident[EI_CLASS] == ELFCLASS64) return findSection<Elf64_Ehdr, Elf64_Shdr>(file, block, error);
  if (ident[EI_CLASS] == ELFCLASS32) return findSection<Elf32_Ehdr, Elf32_Shdr>(file, block, error);
  error = BadFormat;
  return false;
}

std::string loadedFile(std::string const& name, std::string const& suffix) {
  // For example, name "core" and suffix "so" are sought as "libcore.so" and then "core.so",
  // compared against the part of each path after its last '/'.
  Search search{{"lib" + name + "." + suffix, name + "." + suffix}, {}};
  dl_iterate_phdr(&visit, &search);
  return search.found;
}

}  // namespace VX::VersionRecord
