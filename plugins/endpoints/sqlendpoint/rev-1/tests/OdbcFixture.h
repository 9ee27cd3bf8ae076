#pragma once
// The test process's data source (made before its first ODBC call), an end point with its protected
// operations opened, a protocol that records what the end point hands it, and table helpers.
#include <functional>
#include <string>
#include <vector>

#include "include/LibraryFactory.h"
#include "plugins/endpoints/sqlendpoint/rev-1/SQLEndPoint.h"
#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"

namespace VX::odbctest {

struct OpenEndPoint : SQLEndPoint {
  explicit OpenEndPoint(Str const& arena = Str("Arena"), Str const& root = Str("VxTest")) {
    setRoot(arena, root).ignore();
  }
  using SQLEndPoint::arena;
  using SQLEndPoint::connect;
  using SQLEndPoint::createSink;
  using SQLEndPoint::disconnect;
  using SQLEndPoint::getLatestEdition;
  using SQLEndPoint::query;
};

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
                                             Ptr<Vendor<Protocol>>(makePtr<RecordingVendor>()))
        .ignore();
  }
  ~RecordingRegistered() { LibraryFactory<Protocol>::unregisterVendor(Str("Recording"), 1).ignore(); }
};

}  // namespace VX::odbctest
