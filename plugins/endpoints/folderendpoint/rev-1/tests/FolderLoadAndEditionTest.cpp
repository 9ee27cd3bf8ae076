// Loads and edition numbers on real folders, through the loaded folder end point and the plain-text and SQL
// protocol plug-ins: a file that holds no table is never answered with the caller's own table, a file naming
// a database protocol says so, and edition files with numbers no save gives do not break the numbering.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "environment/Environment.h"
#include "environment/testing/Processes.h"
#include "stream/EndPoint.h"
#include "stream/Stream.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;

namespace {

std::string freshFolder() {
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  std::string pattern = std::string(sandbox && *sandbox ? sandbox : "/tmp") + "/arena.XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void writeBytes(std::string const& path, std::string const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool exists(std::string const& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

class FolderLoads : public ::testing::Test {
protected:
  void SetUp() override { root = freshFolder(); }

  Ptr<Table> attributes(Str const& name, bool audit = false) {
    Ptr<Table> categories = makePtr<Table>(Str("Categories"));
    categories->at(Str("Categories"), 0);
    Ptr<Table> result;
    EXPECT_TRUE(Stream::setupPersistenceAttributes(categories, result, Str("Dravel"), Str("Curves"), name,
                                                   Str("Dravels"), -1, -1, audit)
                    .ok());
    return result;
  }
  Stream stream() { return Stream(Str("Test"), Str(root), Str("PlainText"), Str("Folder"), 1, 2); }

  std::string root;
};

Ptr<Table> rates() {
  Ptr<Table> table = makePtr<Table>(Str("Rates"));
  table->at(size_t(0), 0) = Cell("Tenor");
  table->at(size_t(0), 1) = Cell("1Y");
  return table;
}

}  // namespace

TEST_F(FolderLoads, AFileWithoutATableIsNotAnsweredWithTheCallersTable) {
  Stream on = stream();
  Ptr<Table> table = rates();
  ASSERT_TRUE(on.save(table, attributes(Str("Rates"))).ok());
  Ptr<Table> first;
  Ptr<Table> request = attributes(Str("Rates"));
  ASSERT_TRUE(on.load(request, first).ok());
  ASSERT_FALSE(first.isNull());

  // A file of the protocol's header and an empty attribute section: no table in it.
  writeBytes(root + "/Curves/Empty.tbl", "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\n");
  Ptr<Table> kept = first;
  request = attributes(Str("Empty"));
  Status status = on.load(request, kept);
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.text, Str("Dravel not created using Protocol PlainText:2"));
  EXPECT_EQ(kept.get(), first.get());  // untouched, and not reported as loaded
}

TEST_F(FolderLoads, AFileNamingADatabaseProtocolSaysTheProtocolCannotReadFiles) {
  Stream on = stream();
  Ptr<Table> table = rates();
  ASSERT_TRUE(on.save(table, attributes(Str("Rates"))).ok());
  for (char const* protocol : {"SQLFlat", "SQLDravel"}) {
    writeBytes(root + "/Curves/Sql.tbl", std::string("TableProtocol ") + protocol + " 1\r\nAttributes\r\n");
    Ptr<Table> loaded;
    Ptr<Table> request = attributes(Str("Sql"));
    Status status = on.load(request, loaded);
    EXPECT_EQ(status.state, Status::error) << protocol;
    EXPECT_EQ(status.text, Str("Protocol ") + protocol + " cannot read files");
  }
}

// A file may name a protocol that has no plug-in, such as one that does in another case: the load is refused
// and the stream, its end point and the protocol it writes with live on. In a process of its own, since a
// fault here is a crash.
TEST_F(FolderLoads, AFileNamingAProtocolWithoutAPluginIsRefusedAndTheStreamLivesOn) {
  VX::testing::inProcesses(1, [&](int) {
    bool sound = true;
    {
      Stream on = stream();
      Ptr<Table> table = rates();
      sound = on.save(table, attributes(Str("Rates"))).ok();
      // The saved table under a header that names another protocol.
      std::string bytes;
      {
        std::ifstream in(root + "/Curves/Rates.tbl", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      std::string const header = "TableProtocol PlainText 2";
      sound = sound && bytes.rfind(header, 0) == 0;
      // As it was, the file loads: only the protocol's name stands in the way.
      writeBytes(root + "/Curves/Other.tbl", bytes);
      Ptr<Table> other;
      Ptr<Table> named = attributes(Str("Other"));
      sound = sound && on.load(named, other).ok() && !other.isNull();
      for (char const* protocol : {"plainText", "PLAINTEXT", "Nonesuch"}) {
        writeBytes(root + "/Curves/Other.tbl",
                   std::string("TableProtocol ") + protocol + " 2" + bytes.substr(header.size()));
        std::string const expected = std::string("Failed to load library : ") + protocol +
                                     "Protocol - Unable to load library " + protocol + "Protocol.2.so from " +
                                     Environment::getPluginLocation().str() + ". GetLastError=2";
        std::string message = "no exception";
        try {
          Ptr<Table> loaded;
          Ptr<Table> request = attributes(Str("Other"));
          on.load(request, loaded).ignore();
        } catch (Except const& error) {
          message = error.report.text.str();
        }
        if (message != expected) std::cerr << protocol << ": " << message << "\n";
        sound = sound && message == expected;
        // The protocol the stream holds still reads and writes.
        Ptr<Table> loaded;
        Ptr<Table> request = attributes(Str("Rates"));
        sound =
            sound && on.load(request, loaded).ok() && !loaded.isNull() && on.save(table, attributes(Str("Rates"))).ok();
      }
    }  // the end point and its protocol go, each by its plug-in's code
    return sound;
  });
}

TEST_F(FolderLoads, EditionNumbersNoSaveGivesDoNotBreakTheNumbering) {
  Stream on = stream();
  Ptr<Table> table = rates();
  ASSERT_TRUE(on.save(table, attributes(Str("Rates"), true)).ok());
  std::string const editions = root + "/Curves/Rates";
  ASSERT_TRUE(exists(editions + "/Rates.1.edt"));

  // Only a stray numbered below 1 left: the next audited save still writes its edition, as number 1.
  ::unlink((editions + "/Rates.1.edt").c_str());
  writeBytes(editions + "/Rates.-1.edt", "stray");
  ASSERT_TRUE(on.save(table, attributes(Str("Rates"), true)).ok());
  EXPECT_TRUE(exists(editions + "/Rates.1.edt"));
  EXPECT_FALSE(exists(editions + "/Rates.0.edt"));

  // The last number an edition can have: a further save is refused and writes nothing.
  writeBytes(editions + "/Rates.2147483647.edt", "last");
  Status status = on.save(table, attributes(Str("Rates"), true));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.text, Str("No edition number follows edition 2147483647"));
  EXPECT_FALSE(exists(editions + "/Rates.-2147483648.edt"));
}
