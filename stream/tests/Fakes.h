#pragma once
// In-process stand-ins for end points and protocols, registered with the real factories.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "environment/Logs.h"
#include "include/LibraryFactory.h"
#include "stream/EndPoint.h"
#include "stream/Protocol.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX::test {

inline Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out;
}

// Item i of key, read without changing the table.
inline Cell item(Ptr<Table> const& table, char const* key, std::size_t i = 1) {
  return static_cast<Table const&>(*table).at(Str(key), i);
}

// The persistence table inside a persistence tree.
inline Ptr<Table> persistenceOf(Ptr<Table> const& attributes) {
  Ptr<Table> persistence;
  item(attributes, "Persistence").get(persistence).ignore();
  return persistence;
}

inline bool hasKey(Ptr<Table> const& table, char const* key) { return item(table, key, 0).isA() != EmptyCell; }

inline Status refusal(char const* message) { return Status(Str(message), Status::error, -1); }

// A vendor whose objects come from a function of the test.
template <class T>
class FunctionVendor : public Vendor<T> {
public:
  explicit FunctionVendor(std::function<Ptr<T>()> make) : make(std::move(make)) {}
  Ptr<T> create() override { return make(); }

private:
  std::function<Ptr<T>()> make;
};

// Registers a vendor for the life of the object.
template <class T>
class Registered {
public:
  Registered(char const* name, int revision, std::function<Ptr<T>()> make) : name(name), revision(revision) {
    LibraryFactory<T>::registerVendor(this->name, revision, Str("2020/01/01 00:00:00"),
                                      Ptr<Vendor<T>>(makePtr<FunctionVendor<T>>(std::move(make))))
        .ignore();
  }
  ~Registered() { LibraryFactory<T>::unregisterVendor(name, revision).ignore(); }
  Registered(Registered const&) = delete;
  Registered& operator=(Registered const&) = delete;

private:
  Str name;
  int revision;
};

// A protocol whose properties list the given end points (or refuse when refuse is set).
class ListingProtocol : public Protocol {
public:
  ListingProtocol(char const* name, std::vector<std::string> endPoints, bool refuse = false)
      : endPoints(std::move(endPoints)), refuse(refuse) {
    this->name(Str(name));
  }
  Status properties(Ptr<Table>& result) const override {
    if (refuse) return Protocol::properties(result);
    result = makePtr<Table>(Str("Properties"));
    Ptr<Table> names = makePtr<Table>(Str("EndPoints"));
    for (auto const& e : endPoints) names->at(Str("EndPoint"), npos) = Cell(Str(e));
    result->at(Str("EndPoints"), 1) = Cell(names);
    return Status();
  }

private:
  std::vector<std::string> endPoints;
  bool refuse;
};

inline Ptr<Protocol> listing(char const* name, std::vector<std::string> endPoints, bool refuse = false) {
  return Ptr<Protocol>(makePtr<ListingProtocol>(name, std::move(endPoints), refuse));
}

// Captures what a named log writes at up to the given level, for the life of the object.
class LogCapture {
public:
  // The level changes while the log still writes elsewhere, so the capture holds only what was sent.
  LogCapture(char const* log, int level) : log(log) {
    Logs::setLevel(this->log, level).ignore();
    Logs::setStream(this->log, &lines, false).ignore();
  }
  ~LogCapture() {
    Logs::setStream(log, &std::cout, false).ignore();
    Logs::setLevel(log, 4).ignore();
  }
  std::string text() const { return lines.str(); }
  // The lines that hold the text.
  int count(std::string const& what) const {
    std::istringstream in(lines.str());
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos;
    return n;
  }

private:
  Str log;
  std::ostringstream lines;
};

// Exposes the protected operations of the base.
class OpenEndPoint : public EndPoint {
public:
  explicit OpenEndPoint(char const* name = "Open") : EndPoint(1) { this->name(Str(name)); }
  using EndPoint::arena;
  using EndPoint::genreAttributesLocation;
  using EndPoint::getLatestEdition;
  using EndPoint::getProtocol;
  using EndPoint::getReadProtocol;
  using EndPoint::getWriteProtocol;
  using EndPoint::loadGenreAttributes;
  using EndPoint::processAudit;
  using EndPoint::readGenreAttributes;
  using EndPoint::validateAttributes;
};

}  // namespace VX::test
