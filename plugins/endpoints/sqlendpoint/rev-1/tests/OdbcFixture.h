#pragma once
// The test process's data source (made before its first ODBC call), an end point with its protected
// operations opened, a protocol that records what the end point hands it, and table helpers.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "include/LibraryFactory.h"
#include "platform/odbc/testing/OdbcTestSource.h"
#include "plugins/endpoints/sqlendpoint/rev-1/SQLEndPoint.h"
#include "stream/Stream.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX::odbctest {

// The data source "VxTest" with the database Arena, and "NoFolder", which the driver refuses.
inline OdbcTestSource& source() {
  static OdbcTestSource made("VxTest");
  static bool ready = [] {
    std::ofstream(std::getenv("ODBCINI"), std::ios::app)
        << "[NoFolder]\nDriver = " << OdbcTestSource::driverName() << "\n";
    made.createDatabase("Arena");
    return true;
  }();
  (void)ready;
  return made;
}

struct OpenEndPoint : SQLEndPoint {
  explicit OpenEndPoint(Str const& arena = Str("Arena"), Str const& root = Str("VxTest")) { setRoot(arena, root); }
  using SQLEndPoint::arena;
  using SQLEndPoint::connect;
  using SQLEndPoint::createSink;
  using SQLEndPoint::disconnect;
  using SQLEndPoint::getLatestEdition;
  using SQLEndPoint::query;
};

inline Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0);
  return out;
}

inline Cell const& at(Ptr<Table> const& t, char const* key, std::size_t item = 1) {
  return static_cast<Table const&>(*t).at(Str(key), item);
}

// One index per list: its key first, then items 1 and up.
inline Ptr<Table> table(std::initializer_list<std::vector<Cell>> indices, char const* name = "T") {
  Ptr<Table> t = makePtr<Table>(Str(name));
  std::size_t j = 0;
  for (auto const& index : indices) {
    for (std::size_t i = 0; i < index.size(); ++i) t->at(j, i, index[i]);
    ++j;
  }
  return t;
}

// The category filter: "XPath" and "Categories" with the pairs as items 1 and up.
inline Ptr<Table> categories(std::vector<std::pair<char const*, Cell>> const& pairs) {
  Ptr<Table> t = makePtr<Table>(Str("Categories"));
  t->at(Str("XPath"), 0);
  t->at(Str("Categories"), 0);
  std::size_t k = 1;
  for (auto const& p : pairs) {
    t->at(Str("XPath"), k) = Cell(Str(p.first));
    t->at(Str("Categories"), k) = p.second;
    ++k;
  }
  return t;
}

// The persistence table of a save or load of name in genre.
inline Ptr<Table> persistence(Ptr<Table> const& filter, char const* genre, char const* name, bool audit = false,
                              int edition = -1) {
  Ptr<Table> attributes;
  Stream::setupPersistenceAttributes(filter, attributes, Str("Class"), Str(genre), Str(name), Str("Dravels"), -1,
                                     edition, audit);
  Ptr<Table> persistence;
  at(attributes, "Persistence").get(persistence);
  return persistence;
}

// What the recording protocol was handed, for the test to read.
struct Recorded {
  std::vector<std::string> calls;  // "setAttributes:<Type>[:<Edition>]", "write", "read"
  std::function<Status(Ptr<Sink> const&, Ptr<Table> const&)> write;
  void clear() {
    calls.clear();
    write = nullptr;
  }
};
inline Recorded recorded;

// A protocol for the ODBC end point that records the calls and writes through recorded.write.
class RecordingProtocol : public Protocol {
public:
  RecordingProtocol() { name(Str("Recording")); }
  Status setAttributes(Ptr<Table> attributes) override {
    std::string call = "setAttributes:" + text(at(attributes, "Type")).str();
    Cell const& edition = at(attributes, "Edition");
    if (edition.isA() != EmptyCell) call += ":" + text(edition).str();
    recorded.calls.push_back(call);
    return Status();
  }
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& data) const override {
    recorded.calls.push_back("write");
    return recorded.write ? recorded.write(sink, data) : Status();
  }
  Status getProtocolStream(Ptr<Sink>, Ptr<Table> const&, Ptr<Table>&, bool) const override {
    recorded.calls.push_back("read");
    return Status(Str("Nothing stored"), Status::error, -1);
  }
  Status properties(Ptr<Table>& result) const override {
    result = makePtr<Table>(Str("Protocol Properties"));
    Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
    endPoints->at(Str("EndPoint"), 1) = Cell(Str("Odbc"));
    result->at(Str("EndPoints"), 1) = Cell(endPoints);
    return Status();
  }
};

class RecordingVendor : public Vendor<Protocol> {
public:
  Ptr<Protocol> create() override { return Ptr<Protocol>(makePtr<RecordingProtocol>()); }
};

// Registers the recording protocol for the life of the object.
struct RecordingRegistered {
  RecordingRegistered() {
    LibraryFactory<Protocol>::registerVendor(Str("Recording"), 1, Str("2020/01/01 00:00:00"),
                                             Ptr<Vendor<Protocol>>(makePtr<RecordingVendor>()));
  }
  ~RecordingRegistered() { LibraryFactory<Protocol>::unregisterVendor(Str("Recording"), 1); }
};

}  // namespace VX::odbctest
