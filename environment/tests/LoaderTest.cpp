// The loader behind a factory miss: real plug-in files in the folder the test's registry names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "environment/Environment.h"
#include "environment/testing/Processes.h"
#include "environment/tests/LoaderSupport.h"
#include "table/Except.h"

using namespace loader_test;
using VX::Gadget;
using VX::Inventory;
using VX::LibraryFactory;
using VX::Ptr;

namespace {

class Loader : public ::testing::Test {
protected:
  void TearDown() override { Inventory::unload("", 0).ignore(); }
};

bool contains(std::string const& text, std::string const& part) { return text.find(part) != std::string::npos; }

// Gadgets named name (every gadget when empty) load from location from now on.
void loadGadgetsFrom(char const* name, std::string const& location) {
  Ptr<VX::Table> locations = VX::makePtr<VX::Table>(Str("File Location"));
  locations->at(Str("Type"), 1) = VX::Cell(Str("Gadget"));
  locations->at(Str("Name"), 1) = VX::Cell(Str(name));
  locations->at(Str("Revision"), 1) = VX::Cell(Str(""));
  locations->at(Str("Location"), 1) = VX::Cell(Str(location));
  VX::Environment::setLoadLibraryLocation(Ptr<VX::Table const>(locations)).ignore();
}

}  // namespace

TEST(LoaderSetUp, PluginFolderComesFromTheRegistry) {
  EXPECT_EQ(VX::Environment::getPluginLocation(), Str(pluginDir()));
}

TEST_F(Loader, MissLoadsRegistersCreatesAndUnloadsForReal) {
  std::string file = pluginFile("WheelGadget.1.so");
  ASSERT_FALSE(isLoaded(file));
  LogCapture log;
  {
    Ptr<Gadget> first = LibraryFactory<Gadget>::create("Wheel", 1);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->what(), Str("Wheel"));
    EXPECT_EQ(first->version(), 1.0);
    EXPECT_TRUE(isLoaded(file));
    EXPECT_TRUE(hasKey(gadgetKeys(), "Wheel/1"));
    Ptr<Gadget> second = LibraryFactory<Gadget>::create("Wheel", 1);  // no second load
    EXPECT_NE(first.get(), second.get());
  }  // the plug-in's objects go before the plug-in
  std::vector<std::string> progress = log.lines(3);
  ASSERT_EQ(progress.size(), 1u) << log.text();
  EXPECT_EQ(progress[0].rfind("Plugin " + file + " loaded from " + pluginDir() + " => ", 0), 0u) << progress[0];
  EXPECT_TRUE(log.lines(2).empty());

  // Another revision does not match; the name matches without case.
  Inventory::unload("wheelgadget", 2).ignore();
  EXPECT_TRUE(isLoaded(file));
  Inventory::unload("WHEELGADGET", 1).ignore();
  EXPECT_FALSE(isLoaded(file));                   // dlclose really unloaded it
  EXPECT_FALSE(hasKey(gadgetKeys(), "Wheel/1"));  // its registration object unregistered on the way out
  EXPECT_TRUE(contains(log.text(), "Library WheelGadget unloaded "));

  // The next request loads the file again and its registration runs afresh.
  EXPECT_EQ(LibraryFactory<Gadget>::create("Wheel", 1)->what(), Str("Wheel"));
  EXPECT_TRUE(isLoaded(file));
  EXPECT_TRUE(hasKey(gadgetKeys(), "Wheel/1"));
}

TEST_F(Loader, MissingFileIsRefusedWithTwoLinesInOrder) {
  LogCapture log;
  std::string const expected = "Unable to load library MissingGadget.1.so from " + pluginDir() + ". GetLastError=2";
  EXPECT_EQ(failure([] { LibraryFactory<Gadget>::create("Missing", 1); }),
            "Failed to load library : MissingGadget - " + expected);
  std::vector<std::string> failures = log.lines(2);
  ASSERT_EQ(failures.size(), 2u) << log.text();
  EXPECT_TRUE(contains(failures[0], expected)) << failures[0];
  EXPECT_TRUE(contains(failures[1], "Failed to load library : MissingGadget - " + expected)) << failures[1];
  // The failed entry is gone from the inventory, so the next request starts afresh.
  EXPECT_EQ(inventoryItem(*inventory(), "MissingGadget"), VX::npos);
  EXPECT_TRUE(contains(failure([] { LibraryFactory<Gadget>::create("Missing", 1); }), "GetLastError=2"));
}

TEST_F(Loader, RevisionsNameTheFile) {
  // Revision 0: the key has no revision, the file has ".0", the message leaves it out.
  EXPECT_EQ(failure([] { LibraryFactory<Gadget>::create("Missing", 0); }),
            "Failed to load library : MissingGadget - Unable to load library MissingGadget.so from " + pluginDir() +
                ". GetLastError=2");
  Ptr<Gadget> zero = LibraryFactory<Gadget>::create("Zero", 0);
  EXPECT_EQ(zero->what(), Str("Zero"));
  EXPECT_TRUE(isLoaded(pluginFile("ZeroGadget.0.so")));
  EXPECT_TRUE(hasKey(gadgetKeys(), "Zero"));
  // Revision -1: no revision in the file name.
  EXPECT_EQ(LibraryFactory<Gadget>::create("Plain", -1)->what(), Str("Plain"));
  EXPECT_TRUE(isLoaded(pluginFile("PlainGadget.so")));
  zero.reset();
}

TEST_F(Loader, PluginRegisteringAnotherNameIsUnloaded) {
  LogCapture log;
  EXPECT_EQ(failure([] { LibraryFactory<Gadget>::create("WrongName", 1); }),
            "Failed to load library : WrongNameGadget - Library WrongNameGadget loaded but not registered. Check "
            "Library name matches dll name. Unloading ... ");
  EXPECT_FALSE(isLoaded(pluginFile("WrongNameGadget.1.so")));
  EXPECT_FALSE(hasKey(gadgetKeys(), "Cog/1"));  // registered while loaded, unregistered while unloading
  // Its inventory entry stays, unloaded, so the next request loads the file again.
  EXPECT_NE(inventoryItem(*inventory(), "WrongNameGadget"), VX::npos);
  EXPECT_TRUE(contains(failure([] { LibraryFactory<Gadget>::create("WrongName", 1); }), "loaded but not registered"));
}

TEST_F(Loader, ClearedVendorOfALoadedPluginIsNotRegisteredAgain) {
  LibraryFactory<Gadget>::create("Wheel", 1);
  LibraryFactory<Gadget>::clear("");  // the vendors go, the library stays loaded
  EXPECT_TRUE(isLoaded(pluginFile("WheelGadget.1.so")));
  // Loading a loaded library runs no registration; the refusal unloads it for real, so the next request loads
  // and registers afresh.
  EXPECT_TRUE(contains(failure([] { LibraryFactory<Gadget>::create("Wheel", 1); }), "loaded but not registered"));
  EXPECT_FALSE(isLoaded(pluginFile("WheelGadget.1.so")));
  EXPECT_EQ(LibraryFactory<Gadget>::create("Wheel", 1)->what(), Str("Wheel"));
}

TEST_F(Loader, NamesThatAreNotPlainAreRefusedBeforeAnyPath) {
  for (char const* name : {"../WheelGadget", "a/b", "Wheel.1", "x y",
                           "Wh\xC3\xA9"
                           "el",
                           "Wheel\\1"}) {
    LogCapture log;
    std::string message = failure([&] { LibraryFactory<Gadget>::create(name, 1); });
    EXPECT_EQ(message.rfind(std::string("Failed to load library : ") + name + "Gadget - ", 0), 0u) << message;
    EXPECT_FALSE(contains(log.text(), "Unable to load library")) << name;
    EXPECT_EQ(inventoryItem(*inventory(), std::string(name) + "Gadget"), VX::npos) << name;
  }
}

TEST_F(Loader, ACoreLibraryIsNeverTakenOverByARequest) {
  // A core library whose name is a plug-in's file name: a request for that plug-in (from a data file, say) must
  // neither load a file into the core entry nor drop the entry when the load fails.
  ASSERT_TRUE(Inventory::set("Varnelt", -1, "BUILD_DATE", VX::Environment::getLibrary("PlainGadget")).ok());
  ASSERT_TRUE(Inventory::set("Varnelt", -1, "BUILD_DATE", VX::Environment::getLibrary("CoreGadget")).ok());
  for (char const* name : {"Plain", "Core"}) {
    LogCapture log;
    std::string library = std::string(name) + "Gadget";
    std::string message = failure([&] { LibraryFactory<Gadget>::create(name, -1); });
    EXPECT_EQ(message, "Failed to load library : " + library + " - a core library is not loaded as a plug-in");
    EXPECT_TRUE(contains(log.text(), message)) << log.text();
    std::size_t item = inventoryItem(*inventory(), library);
    ASSERT_NE(item, VX::npos) << library;
    EXPECT_EQ(text(inventory()->at(Str("Type"), item)), "Varnelt");
  }
  EXPECT_FALSE(isLoaded(pluginFile("PlainGadget.so")));
  EXPECT_FALSE(hasKey(gadgetKeys(), "Plain"));
  Inventory::clear("PlainGadget", -1);
  Inventory::clear("CoreGadget", -1);
  EXPECT_EQ(LibraryFactory<Gadget>::create("Plain", -1)->what(), Str("Plain"));
}

TEST_F(Loader, PluginWithoutVersionRecordIsAccepted) {
  Ptr<Gadget> bare = LibraryFactory<Gadget>::create("Bare", 1);
  EXPECT_EQ(bare->version(), 1.0);
  Ptr<VX::Library> library = Inventory::create("", "BareGadget", 1);
  EXPECT_TRUE(library->isLoaded());
  EXPECT_EQ(library->revision(), 0);  // from the (missing) version record, not from the request
  EXPECT_EQ(library->type(), Str("Gadget"));
}

TEST_F(Loader, LocationTableChoosesTheFolderAtRunTime) {
  // Gadgets named Wheel come from an empty folder; every other kind keeps the plug-in folder.
  std::string empty = std::string(std::getenv("VX_TEST_SANDBOX")) + "/no_plugins";
  Ptr<VX::Table> locations = VX::makePtr<VX::Table>(Str("File Location"));
  auto row = [&](char const* type, char const* name, char const* location) {
    locations->at(Str("Type"), VX::npos) = VX::Cell(Str(type));
    locations->at(Str("Name"), VX::npos) = VX::Cell(Str(name));
    locations->at(Str("Revision"), VX::npos) = VX::Cell(Str(""));
    locations->at(Str("Location"), VX::npos) = VX::Cell(Str(location));
  };
  row("Gadget", "WheelGadget", empty.c_str());
  row("EndPoint", "", "/elsewhere");
  VX::Environment::setLoadLibraryLocation(Ptr<VX::Table const>(locations)).ignore();
  std::string message = failure([] { LibraryFactory<Gadget>::create("Wheel", 1); });
  EXPECT_EQ(message, "Failed to load library : WheelGadget - Unable to load library WheelGadget.1.so from " + empty +
                         ". GetLastError=2");
  EXPECT_EQ(LibraryFactory<Gadget>::create("Plain", -1)->what(), Str("Plain"));
  VX::Environment::setLoadLibraryLocation(Ptr<VX::Table const>()).ignore();
  EXPECT_EQ(LibraryFactory<Gadget>::create("Wheel", 1)->what(), Str("Wheel"));
}

// The folder a location table (a workbook's properties) chooses is used, but a plug-in is loaded only from a
// file and a folder that nobody but this user or root may have changed; a link is judged where it leads too.
TEST_F(Loader, PluginsLoadOnlyFromPlacesNobodyElseMayWrite) {
  std::string base = std::string(std::getenv("VX_TEST_SANDBOX")) + "/places.XXXXXX";
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  std::string const folder = base + "/chosen", open = base + "/open", linked = base + "/linked";
  std::string const file = folder + "/WheelGadget.1.so";
  for (std::string const& made : {folder, open, linked}) {
    ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(made.c_str(), 0755), 0);
  }
  std::filesystem::copy_file(pluginFile("WheelGadget.1.so"), file);
  ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
  auto chooseFolder = [](std::string const& location) { loadGadgetsFrom("WheelGadget", location); };
  auto refusal = [](std::string const& path, std::string const& reason) {
    return "Failed to load library : WheelGadget - Unable to load library " + path + " : " + reason;
  };
  chooseFolder(folder);
  EXPECT_EQ(LibraryFactory<Gadget>::create("Wheel", 1)->what(), Str("Wheel"));
  EXPECT_TRUE(isLoaded(file));
  Inventory::unload("WheelGadget", 1).ignore();

  struct Case {
    mode_t fileMode, folderMode;
    std::string reason;
  } const cases[] = {
      {0775, 0755, "the file " + file + " may be written by group or others"},
      {0757, 0755, "the file " + file + " may be written by group or others"},
      {0755, 0775, "the folder " + folder + " may be written by group or others"},
      {0755, 01777, "the folder " + folder + " may be written by group or others"},
  };
  for (Case const& c : cases) {
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    EXPECT_EQ(failure([] { LibraryFactory<Gadget>::create("Wheel", 1); }), refusal(file, c.reason));
    EXPECT_FALSE(isLoaded(file));
  }
  ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);

  // A link in a sound folder to a file in a folder others may write.
  std::string const exposed = open + "/WheelGadget.1.so";
  std::filesystem::copy_file(file, exposed);
  ASSERT_EQ(::chmod(exposed.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(::symlink(exposed.c_str(), (linked + "/WheelGadget.1.so").c_str()), 0);
  chooseFolder(linked);
  EXPECT_EQ(failure([] { LibraryFactory<Gadget>::create("Wheel", 1); }),
            refusal(linked + "/WheelGadget.1.so", "the folder " + open + " may be written by group or others"));

  // Another user's file, where this process may give one away.
  chooseFolder(folder);
  if (::geteuid() == 0 && ::chown(file.c_str(), 65534, static_cast<gid_t>(-1)) == 0) {
    EXPECT_EQ(failure([] { LibraryFactory<Gadget>::create("Wheel", 1); }),
              refusal(file, "the file " + file + " belongs to user 65534, neither this user nor root"));
    ASSERT_EQ(::chown(file.c_str(), 0, static_cast<gid_t>(-1)), 0);
  }
  EXPECT_EQ(LibraryFactory<Gadget>::create("Wheel", 1)->what(), Str("Wheel"));
  VX::Environment::setLoadLibraryLocation(Ptr<VX::Table const>()).ignore();
}

TEST_F(Loader, EnumerateListsFilesThenRegisteredVendorsOnce) {
  LibraryFactory<Gadget>::create("Wheel", 1);
  Ptr<VX::Table> listing;
  ASSERT_TRUE(LibraryFactory<Gadget>::enumerate("Gadget", "", listing).ok());
  EXPECT_EQ(listing->name(), Str(" and Files"));
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::size_t item = 1; item < listing->items(); ++item)
    rows.emplace_back(text(listing->at(Str("File"), item)), text(listing->at(Str("Version"), item)));
  // Files in path order, then the registered vendor, whose row equals a file's and is dropped.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"BareGadget", "1"}, {"PlainGadget", ""}, {"WheelGadget", "1"}, {"WrongNameGadget", "1"}, {"ZeroGadget", "0"}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(listing->at(Str("Version"), 1).isA(), VX::NumericCell);

  // A pattern narrows the files; a vendor registered without a file is listed after them.
  LibraryFactory<Gadget>::registerVendor("Local", 4, "", VX::makePtr<VX::DerivedVendor<Gadget, Gadget>>()).ignore();
  ASSERT_TRUE(LibraryFactory<Gadget>::enumerate("Gadget", "Wh", listing).ok());
  rows.clear();
  for (std::size_t item = 1; item < listing->items(); ++item)
    rows.emplace_back(text(listing->at(Str("File"), item)), text(listing->at(Str("Version"), item)));
  expected = {{"WheelGadget", "1"}, {"LocalGadget", "4"}};
  EXPECT_EQ(rows, expected);
  LibraryFactory<Gadget>::unregisterVendor("Local", 4).ignore();
}

namespace {

// The files of a listing, in its order.
std::vector<std::string> listedFiles(char const* pattern = "") {
  Ptr<VX::Table> listing;
  EXPECT_TRUE(LibraryFactory<Gadget>::enumerate("Gadget", pattern, listing).ok());
  std::vector<std::string> files;
  for (std::size_t item = 1; item < listing->items(); ++item) files.push_back(text(listing->at(Str("File"), item)));
  return files;
}

void copyFile(std::string const& from, std::string const& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream(to, std::ios::binary) << in.rdbuf();
}

}  // namespace

TEST_F(Loader, AListingIsKeptUntilThePluginsOrTheirLocationsChange) {
  std::string const folder = std::string(std::getenv("VX_TEST_SANDBOX")) + "/listed_" + std::to_string(::getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  copyFile(pluginFile("WheelGadget.1.so"), folder + "/WheelGadget.1.so");
  loadGadgetsFrom("", folder);
  using Files = std::vector<std::string>;
  EXPECT_EQ(listedFiles(), Files{"WheelGadget"});

  // A file put there is seen after the next change: a request to unload (the add-in's Flush), a load or unload.
  copyFile(pluginFile("BareGadget.1.so"), folder + "/BareGadget.1.so");
  EXPECT_EQ(listedFiles(), Files{"WheelGadget"});
  Inventory::unload("", 0).ignore();
  EXPECT_EQ(listedFiles(), (Files{"BareGadget", "WheelGadget"}));

  copyFile(pluginFile("ZeroGadget.0.so"), folder + "/ZeroGadget.0.so");
  EXPECT_EQ(LibraryFactory<Gadget>::create("Wheel", 1)->what(), Str("Wheel"));
  EXPECT_TRUE(isLoaded(folder + "/WheelGadget.1.so"));
  EXPECT_EQ(listedFiles(), (Files{"BareGadget", "WheelGadget", "ZeroGadget"}));
  std::filesystem::remove(folder + "/ZeroGadget.0.so");
  Inventory::unload("WheelGadget", 1).ignore();
  EXPECT_EQ(listedFiles(), (Files{"BareGadget", "WheelGadget"}));

  // A vendor registered or withdrawn is listed at once; so is another pattern.
  LibraryFactory<Gadget>::registerVendor("Local", 4, "", VX::makePtr<VX::DerivedVendor<Gadget, Gadget>>()).ignore();
  EXPECT_EQ(listedFiles(), (Files{"BareGadget", "WheelGadget", "LocalGadget"}));
  LibraryFactory<Gadget>::unregisterVendor("Local", 4).ignore();
  EXPECT_EQ(listedFiles(), (Files{"BareGadget", "WheelGadget"}));
  EXPECT_EQ(listedFiles("Wh"), Files{"WheelGadget"});

  // Other locations: the plug-in folder again.
  VX::Environment::setLoadLibraryLocation(Ptr<VX::Table const>()).ignore();
  EXPECT_EQ(listedFiles(), (Files{"BareGadget", "PlainGadget", "WheelGadget", "WrongNameGadget", "ZeroGadget"}));
  std::filesystem::remove_all(folder);
}

// A failed load touches nothing but its own request: a plug-in loaded under a name the failed one matches
// without case stays loaded, with its objects. In a process of its own, since a fault here is a crash.
TEST_F(Loader, AFailedLoadLeavesAPluginNamedInAnotherCaseLoaded) {
  std::string const folder = std::string(std::getenv("VX_TEST_SANDBOX")) + "/cased_" + std::to_string(::getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  std::string const wheel = folder + "/WheelGadget.1.so";
  copyFile(pluginFile("WheelGadget.1.so"), wheel);
  copyFile(pluginFile("WrongNameGadget.1.so"), folder + "/WHEELGadget.1.so");  // registers another name
  std::ofstream(folder + "/wheelGadget.1.so") << "not a library\n";
  // A link under another case, as where file names ignore case: the same module, loaded once.
  std::filesystem::create_symlink(wheel, folder + "/WheeLGadget.1.so");
  for (char const* file : {"/WheelGadget.1.so", "/WHEELGadget.1.so", "/wheelGadget.1.so"})
    std::filesystem::permissions(folder + file, std::filesystem::perms(0755));

  struct Case {
    char const* name;
    std::string message;
  } const cases[] = {
      {"wHeel", "Unable to load library wHeelGadget.1.so from " + folder + ". GetLastError=2"},  // no such file
      {"wheel", "Unable to load library wheelGadget.1.so from " + folder + ". GetLastError=126"},
      {"WHEEL", "Library WHEELGadget loaded but not registered. Check Library name matches dll name. Unloading ... "},
      {"WheeL", "Library WheeLGadget loaded but not registered. Check Library name matches dll name. Unloading ... "},
  };
  VX::testing::inProcesses(1, [&](int) {
    loadGadgetsFrom("", folder);
    Ptr<Gadget> held = LibraryFactory<Gadget>::create("Wheel", 1);
    bool sound = !held.isNull() && isLoaded(wheel);
    for (Case const& c : cases) {
      std::string message = failure([&] { LibraryFactory<Gadget>::create(c.name, 1); });
      std::string expected = "Failed to load library : " + std::string(c.name) + "Gadget - " + c.message;
      if (message != expected) std::cerr << c.name << ": " << message << "\n";
      sound = sound && message == expected && isLoaded(wheel) && held->what() == Str("Wheel");
    }
    held.reset();  // the plug-in's deleter, in the plug-in's code
    // The vendor is still registered: no second load, which would refuse the loaded file.
    sound = sound && hasKey(gadgetKeys(), "Wheel/1") && LibraryFactory<Gadget>::create("Wheel", 1)->what() == "Wheel";
    return sound;
  });
  std::filesystem::remove_all(folder);
}
