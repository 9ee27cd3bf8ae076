// An end point plug-in for the tests: keeps encoded tables in memory, laid out as a folder end point would
// lay them out (genre and categories, name and suffix, editions in a folder named after the table).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "include/LibraryFactory.h"
#include "stream/EndPoint.h"
#include "stream/testing/MemorySink.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Table.h"

using namespace VX;

namespace {

// The stored texts by path, for as long as the plug-in is loaded.
std::map<std::string, std::string>& store() {
  // A function-local static, built on first use and shared by every StoredSink and ProbeEndPoint
  // until the plug-in's statics are destroyed.
  static std::map<std::string, std::string> texts;
  return texts;
}

// A sink over one stored text: loads read what was committed at its path, saves commit what was written.
class StoredSink : public testing::MemorySink {
public:
  using MemorySink::read;
  explicit StoredSink(std::string path) : path(std::move(path)) {}
  Status read(std::istream*& stream) override {
    auto found = store().find(path);
    // A path never committed gives an error status rather than an empty read, so loading something
    // never saved fails.
    if (found == store().end()) return Status(Str("Probe: nothing at ") + Str(path), Status::error, -1);
    // Fills the inherited text from the store, then lets MemorySink::read serve it as the stream.
    text = found->second;
    return MemorySink::read(stream);
  }
  // Only write calls this, and only after the protocol succeeds, so a failed save leaves the
  // stored text as it was.
  void commit() { store()[path] = text; }

private:
  std::string path;
};

// A cell that gives no text yields an empty text; the status is ignored.
Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out;
}

class ProbeEndPoint : public EndPoint {
public:
  // Passes 1 and the name Probe, the same name and number the registration below uses.
  ProbeEndPoint() : EndPoint(1) { name(Str("Probe")); }

  Status checkArena() override { return Status(); }
  Status open(bool) override { return Status(); }
  Status close() const override { return Status(); }

  Status save(Ptr<Table>& persistence, Ptr<Table>& table, Str const& type) const override {
    // A type that begins as Edition is refused by throwing; editions are written only below,
    // beside a main save.
    if (type.comparePrefix(Edition, true, 1) == 0) VX_THROW("Updates to editions not permitted");
    Status result;
    // Attribute saves skip the genre checks. Every other type first reads, then validates, the
    // genre attributes and returns at the first failure.
    if (type.comparePrefix(Attribute, true, 1) != 0) {
      result = readGenreAttributes(persistence);
      if (result.ok()) result = validateAttributes(persistence);
      if (!result.ok()) return result;
    }
    std::string folder = folderOf(*persistence);
    std::string name = text(static_cast<Table const&>(*persistence).at(Str("Name"), 1)).str();
    int edition = 0;
    // processAudit may set edition. If it does, the table is also written as an edition file
    // first: folder G, name T and edition 3 give G/T/T.3 plus the suffix.
    result = processAudit(Str(folder), persistence, type, edition);
    if (!result.ok()) return result;
    if (edition != 0) {
      result = write(folder + "/" + name + "/" + name + "." + std::to_string(edition), Edition, persistence, table);
      if (!result.ok()) return result;
    }
    // The main file: genre G, category C and name T give G/C/T plus the type's suffix.
    return write(folder + "/" + name, type, persistence, table);
  }

  Status load(Ptr<Table>& persistence, Ptr<Table>& result, Str const& type) const override {
    Table const& p = *persistence;
    std::string folder = folderOf(p);
    std::string name = text(p.at(Str("Name"), 1)).str();
    int edition = 0;
    // A positive Edition attribute reads from the edition folder instead: edition 2 of T under G
    // turns G/T into G/T/T.2.
    if (p.at(Str("Edition"), 1).get(edition).ok() && edition > 0) {
      folder += "/" + name;
      name += "." + std::to_string(edition);
    }
    Ptr<Sink> sink(makePtr<StoredSink>(folder + "/" + name + "." + suffix(type).str()));
    Ptr<Protocol const> protocol;
    // The read protocol is chosen from the sink; if none is found, the load fails with the probe's
    // own error.
    getReadProtocol(sink, protocol).ignore();
    if (protocol.isNull()) return Status(Str("Probe: no protocol"), Status::error, -1);
    return protocol->getProtocolStream(sink, persistence, result, true);
  }

  Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result, Str const&) const override {
    std::string folder = folderOfGenre(*query) + "/";
    std::string ending = "." + suffix(type).str();
    result = makePtr<Table>(Str("Objects"));
    for (auto const& entry : store()) {
      std::string const& path = entry.first;
      // Keeps only paths directly under the genre folder that end in the type's suffix. With
      // folder G/ and ending .tbl, G/T.tbl gives T, while G/T/T.2.tbl leaves T/T.2, which holds a
      // slash and is skipped.
      if (path.rfind(folder, 0) != 0 || path.size() < ending.size() ||
          path.compare(path.size() - ending.size(), ending.size(), ending) != 0)
        continue;
      std::string rest = path.substr(folder.size(), path.size() - folder.size() - ending.size());
      if (rest.find('/') == std::string::npos) result->at(Str("Results"), npos) = Cell(Str(rest));
    }
    return Status();
  }

  Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>& result) const override {
    result = makePtr<Table>(Str("Editions"));
    // The numbers come out ascending because editions sorts them.
    for (int edition : editions(folderOfGenre(*query), name.str()))
      result->at(Str("Results"), npos) = Cell(static_cast<double>(edition));
    return Status();
  }

protected:
  Status getLatestEdition(Str const& folder, Str const& name, Ptr<Protocol>, int& edition) const override {
    std::vector<int> found = editions(folder.str(), name.str());
    // The highest edition is the last, since editions sorts ascending; if none is stored, the
    // result is a Not found error.
    if (found.empty()) return Status(Str("Not found"), Status::error, -1);
    edition = found.back();
    return Status();
  }

private:
  // The genre, then each category, joined with "/".
  static std::string folderOf(Table const& persistence) {
    Ptr<Table> genre;
    // Genre must be a nested table in persistence, or the save or load throws.
    if (!persistence.at(Str("Genre"), 1).get(genre).ok()) VX_THROW("Genre details not found");
    return folderOfGenre(*genre);
  }
  static std::string folderOfGenre(Table const& genre) {
    std::string folder = text(genre.at(Str("Genre"), 1)).str();
    if (folder.empty()) VX_THROW("Genre name undefined in attributes");
    Ptr<Table> categories;
    if (genre.at(Str("Categories"), 1).get(categories).ok()) {
      Table const& c = *categories;
      // Item 0 holds the key and is skipped. Each category adds one folder level, so genre G with
      // categories A and B gives G/A/B.
      for (std::size_t i = 1; i < c.items(); ++i) folder += "/" + text(c.at(Str("Categories"), i)).str();
    }
    return folder;
  }

  std::vector<int> editions(std::string const& folder, std::string const& name) const {
    std::vector<int> found;
    std::string prefix = folder + "/" + name + "/" + name + ".";
    for (auto const& entry : store())
      if (entry.first.rfind(prefix, 0) == 0) found.push_back(std::atoi(entry.first.c_str() + prefix.size()));
    std::sort(found.begin(), found.end());
    return found;
  }

  Str suffix(Str const& type) const {
    // Attribute types always use att. Other types use the write protocol's type name, or tbl when
    // there is no write protocol.
    if (type.comparePrefix(Attribute, true, 1) == 0) return Str("att");
    return getWriteProtocol().isNull() ? Str("tbl") : getWriteProtocol()->getType(type);
  }

  Status write(std::string const& path, Str const& type, Ptr<Table>& persistence, Ptr<Table>& table) const {
    // The sink is kept as a StoredSink pointer so commit can be called once setProtocolStream has
    // written into it.
    Ptr<StoredSink> sink(makePtr<StoredSink>(path + "." + suffix(type).str()));
    if (getWriteProtocol().isNull()) return Status(Str("Probe: no protocol"), Status::error, -1);
    Status status = getWriteProtocol()->setProtocolStream(Ptr<Sink>(sink), persistence, table);
    if (status.ok()) sink->commit();
    return status;
  }
};

class ProbeEndPointRegistration : public Registration {
public:
  // Registers in the constructor of the namespace-scope object below and unregisters in its
  // destructor, so the end point lives exactly as long as the loaded library.
  ProbeEndPointRegistration() { registerVendor().ignore(); }
  ~ProbeEndPointRegistration() override { LibraryFactory<EndPoint>::unregisterVendor(name(), 1).ignore(); }
  Str type() override { return Str("EndPoint"); }
  Str name() override { return Str("Probe"); }
  Status registerVendor() {
    Ptr<Vendor<EndPoint>> vendor(makePtr<DerivedVendor<EndPoint, ProbeEndPoint>>());
    return LibraryFactory<EndPoint>::registerVendor(name(), 1, Str("2026/01/02 03:04:05"), vendor);
  }
};

ProbeEndPointRegistration registration;

}  // namespace
