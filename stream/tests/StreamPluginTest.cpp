// The stream's roads through the loader: the test end point and protocols are plug-in files in this test's
// plug-in folder, loaded on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Fakes.h"
#include "environment/testing/LoadedPlugins.h"
#include "stream/Stream.h"
#include "table/Except.h"

using namespace VX;
using namespace VX::test;

namespace {

std::string pluginFile(char const* name) {
  return std::string(std::getenv("VX_PROBE_PLUGINS")) + "/" + name + "." + VX_PLUGIN_SUFFIX;
}

bool loaded(char const* name) { return VX::testing::isLoaded(pluginFile(name)); }

Stream probe(char const* protocol = "Probe") {
  return Stream(Str("Probes"), Str("/nowhere"), Str(protocol), Str("Probe"), 1, 1);
}

Ptr<Table> categories(std::vector<char const*> const& names) {
  Ptr<Table> table = makePtr<Table>(Str("Categories"));
  table->at(0, 0) = Cell(Str("Categories"));
  for (char const* name : names) table->at(Str("Categories"), npos) = Cell(Str(name));
  return table;
}

Ptr<Table> tree(char const* genre, char const* name, std::vector<char const*> const& path, char const* type = "Dravels",
                bool audit = false) {
  Ptr<Table> attributes;
  EXPECT_TRUE(Stream::setupPersistenceAttributes(categories(path), attributes, Str("Curves"), Str(genre), Str(name),
                                                 Str(type), -1, -1, audit)
                  .ok());
  return attributes;
}

// The persistence table a loaded table carries in its attributes.
Ptr<Table> storedPersistence(Ptr<Table> const& table) {
  Cell cell;
  table->getAttribute(Str("Persistence"), cell).ignore();
  Ptr<Table> persistence;
  cell.get(persistence).ignore();
  return persistence;
}

std::vector<std::string> results(Ptr<Table> const& listing) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < listing->items(); ++i) names.push_back(text(item(listing, "Results", i)).str());
  return names;
}

std::string failure(std::function<void()> const& action) {
  try {
    action();
  } catch (Except const& e) {
    return e.report.text.str();
  }
  return "no exception";
}

}  // namespace

TEST(StreamPlugins, ProtocolChoiceLoadsEveryProtocolPlugin) {
  LogCapture log("VX", 5);
  Stream stream = probe();
  EXPECT_TRUE(loaded("ProbeEndPoint.1"));
  EXPECT_TRUE(loaded("ProbeProtocol.1"));
  EXPECT_TRUE(loaded("OtherProtocol.1"));  // loaded to be asked, and not chosen
  // The file that is no library is reported and passed over.
  EXPECT_EQ(log.count("VX-Level 5: Failed to load library : BrokenProtocol"), 1) << log.text();

  Ptr<Table> properties;
  ASSERT_TRUE(stream.arenaProperties(properties).ok());
  Ptr<Table> classes;
  ASSERT_TRUE(item(properties, "Protocol Classes").get(classes).ok());
  EXPECT_EQ(classes->indices(), 1u);
  EXPECT_EQ(text(item(classes, "Protocols", 1)), Str("Probe"));
  EXPECT_EQ(classes->items(), 2u);

  EXPECT_EQ(failure([] { probe("Other"); }), "Protocol Other not supported by EndPoint Probe");
  // A protocol whose plug-in the loader refused is left out of the list like any other it cannot use.
  EXPECT_EQ(failure([] { probe("Guarded"); }), "Protocol Guarded not supported by EndPoint Probe");
  std::string unknown = failure([] { Stream(Str("A"), Str("/r"), Str("Probe"), Str("Missing"), 1, 1); });
  EXPECT_EQ(unknown.rfind("Unable to create EndPoint Failed to load library : MissingEndPoint", 0), 0u) << unknown;
}

TEST(StreamPlugins, SavesAndLoadsThroughThePlugins) {
  Stream stream = probe();
  Ptr<Table> data = makePtr<Table>(Str("Closing Prices"));
  data->at(Str("Day"), npos) = Cell(Str("Mon"));
  data->at(Str("Day"), npos) = Cell(Str("Tue"));
  data->at(Str("Close"), npos) = Cell(0.1);
  data->at(Str("Close"), npos) = Cell(2.25);
  Ptr<Table> attributes = tree("Prices", "Today", {"Daily", "Europe"});
  ASSERT_TRUE(stream.save(data, attributes).ok());
  // The protocol put the persistence table into the saved table's attributes; not audited, no edition.
  EXPECT_FALSE(hasKey(storedPersistence(data), "Edition"));

  Ptr<Table> loaded;
  Ptr<Table> request = tree("Prices", "Today", {"Daily", "Europe"});
  ASSERT_TRUE(stream.load(request, loaded).ok());
  EXPECT_EQ(loaded->name(), Str("Closing Prices"));
  EXPECT_EQ(text(item(loaded, "Day", 2)), Str("Tue"));
  double close = 0;
  ASSERT_TRUE(item(loaded, "Close", 1).get(close).ok());
  EXPECT_EQ(close, 0.1);
  EXPECT_EQ(text(item(storedPersistence(loaded), "Name")), Str("Today"));

  Ptr<Table> listing;
  ASSERT_TRUE(stream.listObjects(Str(), {}, {}, Ptr<Table const>(request), listing, Str()).ok());
  EXPECT_EQ(results(listing), std::vector<std::string>{"Today"});

  LogCapture log("VX", 6);
  Ptr<Table> missing = tree("Prices", "Tomorrow", {"Daily", "Europe"});
  Ptr<Table> nothing;
  EXPECT_FALSE(stream.load(missing, nothing).ok());
  EXPECT_TRUE(nothing.isNull());
  EXPECT_EQ(log.count("VX-Level 6: Probe: nothing at Prices/Daily/Europe/Tomorrow.tbl"), 1) << log.text();
}

TEST(StreamPlugins, AuditedSynchronisedGenreNumbersEditions) {
  Stream stream = probe();
  // The genre's own attribute object asks for audits and synchronised saves.
  Ptr<Table> genreAttributes = tree("Ledger", "Ledger", {}, "Attributes", true);
  persistenceOf(genreAttributes)->atXPath(Str("Genre/Synchronised"), true, '/') = Cell(Str("TRUE"));
  Ptr<Table> settings = makePtr<Table>(Str("Ledger Settings"));
  ASSERT_TRUE(stream.save(settings, genreAttributes).ok());

  // The first save of an entry gets edition 1 and its creation stamps.
  Ptr<Table> entries = makePtr<Table>(Str("Entries"));
  entries->at(Str("Amount"), npos) = Cell(10.0);
  ASSERT_TRUE(stream.save(entries, tree("Ledger", "Entries", {"2026"})).ok());
  Ptr<Table> first;
  Ptr<Table> firstRequest = tree("Ledger", "Entries", {"2026"});
  ASSERT_TRUE(stream.load(firstRequest, first).ok());
  Ptr<Table> stamps = storedPersistence(first);
  EXPECT_EQ(text(item(stamps, "Edition")), Str("1"));
  EXPECT_FALSE(text(item(stamps, "Last Saved")).empty());
  EXPECT_EQ(text(item(stamps, "Created")), text(item(stamps, "Last Saved")));
  EXPECT_EQ(text(item(stamps, "Creator")), text(item(stamps, "Updater")));

  // Saved again, by a new stream as each request makes one, carrying the edition it was loaded at: the
  // genre's attributes are still found, so the save is checked and numbered.
  Ptr<Table> again = tree("Ledger", "Entries", {"2026"});
  persistenceOf(again)->at(Str("Edition"), 1) = Cell(1.0);
  ASSERT_TRUE(probe().save(first, again).ok());
  Ptr<Table> stale = tree("Ledger", "Entries", {"2026"});
  persistenceOf(stale)->at(Str("Edition"), 1) = Cell(1.0);
  EXPECT_EQ(failure([&] { probe().save(entries, stale).ignore(); }), "Attempting to save edition 1 over 2");
  Ptr<Table> unnumbered = tree("Ledger", "Entries", {"2026"});
  EXPECT_EQ(failure([&] { probe().save(entries, unnumbered).ignore(); }), "Unable to establish valid edition number");

  Ptr<Table> listing;
  Ptr<Table> query = tree("Ledger", "Entries", {"2026"});
  ASSERT_TRUE(stream.listObjects(Str(), {}, {}, Ptr<Table const>(query), listing, Str("Editions")).ok());
  EXPECT_EQ(results(listing), (std::vector<std::string>{"1", "2"}));

  // Edition 1 is still there to load.
  Ptr<Table> old;
  Ptr<Table> oldRequest;
  ASSERT_TRUE(Stream::setupPersistenceAttributes(categories({"2026"}), oldRequest, Str("Curves"), Str("Ledger"),
                                                 Str("Entries"), Str("Dravels"), -1, 1, false)
                  .ok());
  ASSERT_TRUE(stream.load(oldRequest, old).ok());
  EXPECT_EQ(text(item(storedPersistence(old), "Edition")), Str("1"));
  Ptr<Table> current;
  Ptr<Table> currentRequest = tree("Ledger", "Entries", {"2026"});
  ASSERT_TRUE(stream.load(currentRequest, current).ok());
  EXPECT_EQ(text(item(storedPersistence(current), "Edition")), Str("2"));

  // Saving an edition is refused by the end point.
  Ptr<Table> edition;
  Ptr<Table> cats = categories({"2026"});
  ASSERT_TRUE(Stream::setupPersistenceAttributes(cats, edition, Str("Curves"), Str("Ledger"), Str("Entries"),
                                                 Str("Dravels"), -1, 3, false)
                  .ok());
  EXPECT_EQ(failure([&] { stream.save(entries, edition).ignore(); }), "Updates to editions not permitted");
}
