// The identities of files read: what tells a kept result that a file under it changed.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "environment/FileReads.h"

using VX::FileReads;
using VX::Str;

namespace {

class FileReadsTest : public ::testing::Test {
protected:
  // A "kept" file left over from an earlier run is removed, so each test starts with no file at
  // that path.
  void SetUp() override {
    folder = std::string(std::getenv("VX_TEST_SANDBOX")) + "/file_reads";
    std::remove((folder + "/kept").c_str());
    ::mkdir(folder.c_str(), 0700);
    path = folder + "/kept";
  }
  // Writes the bytes in place (the inode stays) and sets the modification time within one fixed second.
  static void write(std::string const& file, std::string const& bytes, long nanoseconds) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // Both the access time and the modification time are set to the same fixed second. Two writes
    // then differ only in nanoseconds, such as 100 and 200, or not at all.
    timespec const times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  // The file noted as the file sinks note it: its state when opened, or none.
  void read(std::string const& file) {
    struct stat info;
    // When stat fails, null is passed, and the file is noted as absent;
    // AFileNotFoundIsWatchedUntilItAppears relies on this.
    FileReads::opened(Str(file), ::stat(file.c_str(), &info) == 0 ? &info : nullptr);
  }

  std::string folder;
  std::string path;
};

}  // namespace

// Each block notes the file afresh and then changes one property of it: the nanoseconds, the
// inode, the size, or whether it exists at all.
TEST_F(FileReadsTest, EachChangeToAFileReadIsSeen) {
  FileReads reads;
  write(path, "first", 100);
  {
    FileReads::Scope scope(reads);
    read(path);
  }
  EXPECT_TRUE(reads.unchanged());
  read(path);  // no scope open: noted nowhere
  write(path, "again", 100);
  EXPECT_TRUE(reads.unchanged()) << "same inode, size and time: nothing to see";
  write(path, "other", 200);
  EXPECT_FALSE(reads.unchanged()) << "the same second, other nanoseconds";

  reads.clear();
  {
    FileReads::Scope scope(reads);
    read(path);
  }
  std::string const next = folder + "/next";
  write(next, "fifth", 200);
  // rename puts a file with another inode at the same path, even though its size and time match
  // the earlier note.
  ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
  EXPECT_FALSE(reads.unchanged()) << "replaced by a rename: another inode";

  reads.clear();
  {
    FileReads::Scope scope(reads);
    read(path);
  }
  write(path, "longer text", 200);
  EXPECT_FALSE(reads.unchanged()) << "another size";
  reads.clear();
  {
    FileReads::Scope scope(reads);
    read(path);
  }
  std::remove(path.c_str());
  EXPECT_FALSE(reads.unchanged()) << "gone";
}

TEST_F(FileReadsTest, AFileNotFoundIsWatchedUntilItAppears) {
  FileReads reads;
  {
    FileReads::Scope scope(reads);
    read(path);
  }
  EXPECT_FALSE(reads.empty());
  EXPECT_TRUE(reads.unchanged());
  ::mkdir(path.c_str(), 0700);
  EXPECT_TRUE(reads.unchanged()) << "a folder holds no file to read";
  ::rmdir(path.c_str());
  write(path, "here", 0);
  EXPECT_FALSE(reads.unchanged());
}

// The inner Scope notes the file read inside it, "other", in inner. A change to "kept", which was
// read only in the outer Scope, shows in outer and not in inner.
TEST_F(FileReadsTest, NestedScopesEachNoteWhatIsReadInside) {
  FileReads outer, inner;
  std::string const other = folder + "/other";
  write(path, "outer", 0);
  write(other, "inner", 0);
  {
    FileReads::Scope outside(outer);
    read(path);
    {
      FileReads::Scope inside(inner);
      read(other);
    }
  }
  write(path, "OUTER", 1);
  EXPECT_FALSE(outer.unchanged());
  EXPECT_TRUE(inner.unchanged());
  write(other, "INNER", 1);
  EXPECT_FALSE(inner.unchanged());
}
