// A plug-in folder holding, beside the plain-text protocol, a copy of it under another file name and a library
// that registers its name and revision: scanning the folder, as every process asking for the protocols does,
// loads them all, and the protocol the first library registered serves on. A process of its own: the plug-ins
// come from a folder of the test's making.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "environment/Environment.h"
#include "environment/Logs.h"
#include "environment/testing/LoadedPlugins.h"
#include "include/LibraryFactory.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "stream/Protocol.h"
#include "stream/Stream.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using namespace VX::testing;

namespace {

std::string plugin(std::string const& folder, char const* file) { return folder + "/" + file + "." + VX_PLUGIN_SUFFIX; }

void copyPlugin(std::string const& from, std::string const& to) {
  std::filesystem::copy_file(from, to);
  ASSERT_EQ(::chmod(to.c_str(), 0755), 0);  // the loader takes no file others may write
}

}  // namespace

TEST(PluginCopies, TheProtocolRegisteredFirstServesOn) {
  std::string const folder = freshFolder("plugins");
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  std::string const real = locatedPlugin("PlainTextProtocol.2");
  copyPlugin(real, plugin(folder, "PlainTextProtocol.2"));
  copyPlugin(real, plugin(folder, "ZPlainTextProtocol.2"));
  copyPlugin(SHADOW_PROTOCOL, plugin(folder, "ShadowProtocol.2"));
  Ptr<Table> locations = makePtr<Table>(Str("File Location"));
  locations->at(Str("Type"), 1) = Cell(Str("Protocol"));
  locations->at(Str("Name"), 1) = Cell(Str(""));
  locations->at(Str("Revision"), 1) = Cell(Str(""));
  locations->at(Str("Location"), 1) = Cell(Str(folder));
  ASSERT_TRUE(Environment::setLoadLibraryLocation(Ptr<Table const>(locations)).ok());
  std::ostringstream log;
  Logs::setStream("VX", &log, false).ignore();

  std::string const root = freshFolder("arena");
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("Categories"), 0);
  Ptr<Table> attributes;
  ASSERT_TRUE(Stream::setupPersistenceAttributes(categories, attributes, Str("Dravel"), Str("Curves"), Str("Rates"),
                                                 Str("Dravels"), -1, -1, false)
                  .ok());
  Ptr<Table> table = makePtr<Table>(Str("Rates"));
  table->at(Str("Tenor"), 1) = Cell("1Y");
  table->at(Str("Rate"), 1) = Cell(0.25);
  {
    // Asking for the protocols loads every file of the folder; both others are refused and unloaded.
    Stream saving(Str("Test"), Str(root), Str("PlainText"), Str("Folder"), 1, 2);
    Status saved = saving.save(table, attributes);
    ASSERT_TRUE(saved.ok()) << saved.message(false) << "\n" << log.str();
  }
  EXPECT_FALSE(isLoaded(plugin(folder, "ZPlainTextProtocol.2")));
  EXPECT_FALSE(isLoaded(plugin(folder, "ShadowProtocol.2")));
  EXPECT_NE(log.str().find("Library " + plugin(folder, "ZPlainTextProtocol.2") +
                           " registers Protocol PlainText/2, which another library registered first: refused"),
            std::string::npos)
      << log.str();

  Stream loading(Str("Test"), Str(root), Str("PlainText"), Str("Folder"), 1, 2);
  Ptr<Table> loaded;
  Ptr<Table> request = attributes;
  Status status = loading.load(request, loaded);
  ASSERT_TRUE(status.ok()) << status.message(false) << "\n" << log.str();
  ASSERT_FALSE(loaded.isNull());
  double rate = 0;
  EXPECT_TRUE(loaded->get(Str("Rate"), 1).get(rate).ok());
  EXPECT_EQ(rate, 0.25);
  Logs::setStream("VX", &std::cout, false).ignore();
  Environment::setLoadLibraryLocation(Ptr<Table const>()).ignore();
}
