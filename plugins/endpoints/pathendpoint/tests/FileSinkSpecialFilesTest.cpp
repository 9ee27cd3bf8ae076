// A stored table is read from a regular file only: a pipe or a device put where a table file belongs
// must fail the read at once, not wait for a writer or read without end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "plugins/endpoints/pathendpoint/FileSink.h"

using namespace VX;

namespace {

class NamedSink : public FileSink {
public:
  explicit NamedSink(std::string const& path) { setName(Str(path)); }
};

std::string freshFolder() {
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  std::string pattern = std::string(sandbox && *sandbox ? sandbox : "/tmp") + "/special.XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

TEST(FileSinkSpecialFiles, PipesAndDevicesAreNotRead) {
  std::string const folder = freshFolder();
  ASSERT_FALSE(folder.empty());
  std::string const pipe = folder + "/Rates.tbl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string const device = folder + "/Zero.tbl";
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);

  // A read that waits or runs on ends the test program instead of hanging it.
  ::alarm(30);
  for (std::string const& path : {pipe, device}) {
    NamedSink sink(path);
    std::istream* in = nullptr;
    Status status = sink.read(in);
    EXPECT_EQ(status.state, Status::error) << path;
    EXPECT_EQ(status.text, Str("Unable to open file ") + Str(path));
    EXPECT_EQ(in, nullptr);
  }
  ::alarm(0);
}
