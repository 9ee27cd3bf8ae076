#include "dataservices/propertyservice/PropertyFile.h"

#include <algorithm>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Report.h"
#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/PropertyMerge.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "stream/EndPoint.h"
#include "stream/Stream.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/TableCopy.h"
#include "table/TableImplementation.h"

namespace VX {

using service::tableAt;

namespace {

char const* const Source = "propertyfile";

void log(Status const& status, int line, Log::LogLevel level) {
  Logs::send(Str("VX"), Report(status, Str(Source), line), level).ignore();  // logging never fails
}

void note(Str const& text, int line, Log::LogLevel level) { log(Status(text, Status::OK, -1), line, level); }

// The property file's stream: the default end point and protocol, rooted at the location.
Stream propertyStream(Str const& location) {
  Str protocol, endPoint;
  int protocolRevision = 0, endPointRevision = 0;
  Environment::getDefaultStreamDetails(protocol, endPoint, protocolRevision, endPointRevision).ignore();  // always OK
  return Stream(Str(), location, protocol, endPoint, endPointRevision, protocolRevision);
}

// A copy of a property table, each set copied on its own (shared without deep) by one copier, so that a table
// many sets hold is copied once: a set whose copy cannot be made (more than memory holds) is logged, noted in
// leftOut and left out, and every other set is kept. location names the file.
Ptr<Table> copySets(Table const& properties, Str const& location, std::vector<LeftOutSet>* leftOut, bool deep = true) {
  Ptr<Table> out = makePtr<Table>(properties.name());
  Table& copy = *out;
  TableCopier copier;
  copy.setAttributes(deep ? copier.copy(properties.getAttributes()) : properties.getAttributes());
  // Why each set that failed did: a set held again fails alike without a second try.
  std::unordered_map<Table const*, Str> failed;
  for (std::size_t k = 0; k < properties.indices(); ++k) {
    std::size_t const length = properties.storage()->length(k);
    for (std::size_t j = 0; j < length; ++j) {
      Cell const& cell = properties.at(k, j);
      if (cell.empty()) continue;
      Ptr<Table> set;
      if (!deep || cell.isA() != TableCell || !cell.get(set).ok() || set.isNull()) {
        copy.store(k, j, cell);
        continue;
      }
      Str why;
      if (auto known = failed.find(set.get()); known != failed.end()) {
        why = known->second;
      } else {
        try {
          copy.store(k, j, Cell(copier.copy(set)));
          continue;
        } catch (Except const& e) {
          why = e.report.message(false);
        } catch (std::bad_alloc const&) {
          why = Str("out of memory");
        } catch (std::length_error const&) {
          why = Str("out of memory");
        }
        failed.emplace(set.get(), why);
      }
      LeftOutSet const missing{properties.at(k, 0).text(), location, why};
      log(Status::makeError(missing.text()), __LINE__, 4);
      if (leftOut) leftOut->push_back(missing);
    }
  }
  return out;
}

// Clears the merging mark however the merge ends.
struct MergingMark {
  explicit MergingMark(bool& mark) : mark(mark) { mark = true; }
  ~MergingMark() { mark = false; }
  bool& mark;
};

// The sets left out named: the first, and how many more.
Status leftOutStatus(std::vector<LeftOutSet> const& leftOut) {
  Str text = leftOut.front().text();
  if (leftOut.size() > 1)
    text = text + ", and " + Str::asString(double(leftOut.size() - 1)) + " more sets are left out";
  return Status::makeError(text);
}

}  // namespace

Str LeftOutSet::text() const { return Str("Property set '") + set + "' of " + location + " is left out: " + why; }

PropertyFile::PropertyFile(Str const& location) : m_location(location) {}

PropertyFile::~PropertyFile() = default;

Str PropertyFile::defaultLocation() {
  return Environment::getUserAppDataLocation() + Str(std::string(1, Environment::PathSeparator)) +
         Environment::CompanyName();
}

Status PropertyFile::defaults(Ptr<Table>& out, Str const& propertySet, Str const& location) {
  Str const separator(std::string(1, Environment::PathSeparator));
  auto configuration = [&] {
    Ptr<Table> table = makePtr<Table>(Str("File Location"));
    table->at(Str("Location"), 1) = Cell(location);
    return table;
  };
  auto library = [] {
    Ptr<Table> table = makePtr<Table>(Str("Plugins"));
    table->at(Str("Type"), 1) = Cell();
    table->at(Str("Name"), 1) = Cell();
    table->at(Str("Location"), 1) = Cell(Environment::getPluginLocation());
    table->at(Str("Revision"), 1) = Cell();
    table->at(Str("Domain"), 1) = Cell(Str("Primary"));
    return table;
  };
  auto stream = [&] {
    Str protocol, endPoint;
    int protocolRevision = 0, endPointRevision = 0;
    Environment::getDefaultStreamDetails(protocol, endPoint, protocolRevision, endPointRevision).ignore();  // always OK
    Ptr<Table> table = makePtr<Table>(Str("Stream"));
    table->at(Str("Arena"), 1) = Cell(Str("Local"));
    table->at(Str("Base"), 1) = Cell(defaultLocation() + separator + "Dravels" + separator + "DataStore");
    table->at(Str("Protocol"), 1) = Cell(protocol);
    table->at(Str("EndPoint"), 1) = Cell(endPoint);
    table->at(Str("Protocol Revision"), 1) = Cell(static_cast<double>(protocolRevision));
    table->at(Str("EndPoint Revision"), 1) = Cell(static_cast<double>(endPointRevision));
    table->at(Str("Selection"), 1) = Cell(Str("Selected"));
    table->at(Str("Fallback Arena"), 1) = Cell();
    return table;
  };

  if (propertySet == "Configuration") {
    out = configuration();
  } else if (propertySet == "Library") {
    out = library();
  } else if (propertySet == "Stream") {
    out = stream();
  } else {
    out = makePtr<Table>(Str("Defaults"));
    if (propertySet.empty()) {
      out->at(Str("Configuration"), 1) = Cell(configuration());
      out->at(Str("Library"), 1) = Cell(library());
      out->at(Str("Stream"), 1) = Cell(stream());
    }
  }
  return Status();
}

Status PropertyFile::makeAttributes(Ptr<Table>& attributes, bool audit) const {
  return Stream::setupPersistenceAttributes(makePtr<Table>(Str("Categories")), attributes, Str("Properties"),
                                            Str("XLGrid"), Str("XLGridProperties"), EndPoint::Object, -1, -1, audit);
}

Status PropertyFile::get(Ptr<Table>& out, Str const& propertySet, bool local) {
  Status result;
  bool const cycle = m_merging;
  if (cycle) {
    // Reached again through the references it is merging: answer the own table, as if it had none.
    note(Str("Property file reference cycle at ") + m_location, __LINE__, 4);
  } else if (m_merged.isNull()) {
    // The selection marks of one read are shared by the own table and every referenced one.
    m_selectedSeen = m_dictionarySeen = false;
    m_dictionaryArena = Str();
    if (m_own.isNull() && m_unreadable) {
      result = m_readFailure;  // tried once for this object: Properties renews it when the file changes
    } else if (m_own.isNull()) {
      result = load();
      m_unreadable = !result.ok();
      if (m_unreadable) m_readFailure = result;
    } else {
      markSelections(m_own).ignore();  // always OK
    }
    if (result.ok()) result = readReferences();
    if (result.ok() && !m_merged.isNull()) {
      if (Ptr<Table> library = tableAt(*m_merged, Str("Library"))) {
        Environment::setLoadLibraryLocation(Ptr<Table const>(VX::deepCopy(*library)))
            .ignore();  // the plug-in locations are advice; loading falls back to the plug-in folder
      }
    }
  }

  // Only the set asked for is copied: another set, however large, costs nothing here.
  bool const merged = !local && !cycle;
  Ptr<Table> const& source = merged ? m_merged : m_own;
  // A set the read needs but that is not to be had is named, never replaced by a built-in one: the set asked for
  // of each file read and, where references are followed, each file's "Configuration", which names them.
  std::vector<LeftOutSet> missing;
  for (LeftOutSet const& set : merged ? m_mergedLeftOut : m_leftOut)
    if (propertySet.empty() || set.set == propertySet || (merged && set.set == "Configuration")) missing.push_back(set);
  bool leftOut = false;
  if (source.isNull()) {
    result << "No property file found";
  } else if (propertySet.empty()) {
    Ptr<Table> copy = copySets(*source, m_location, &missing);
    leftOut = !missing.empty();
    if (leftOut)
      result = leftOutStatus(missing);
    else
      out = copy;
  } else if (result.ok()) {
    leftOut = !missing.empty();
    Ptr<Table> set = leftOut ? Ptr<Table>() : tableAt(*source, propertySet);
    if (leftOut)
      result = leftOutStatus(missing);
    else if (set.isNull())
      result = Status::makeError(Str("Attributes not extracted for ") + propertySet);
    else
      out = VX::deepCopy(*set);
  }
  if (!result.ok() && !leftOut && m_location == defaultLocation()) {
    Status builtIn = defaults(out, propertySet, m_location);
    result = builtIn;
  }
  return result;
}

Status PropertyFile::load() {
  Stream stream = propertyStream(m_location);
  Ptr<Table> attributes;
  Status built = makeAttributes(attributes, false);
  note(Str("Searching for Property File in ") + m_location, __LINE__, 5);
  if (!built.ok()) return built;

  Ptr<Table> loaded;
  Status status = stream.load(attributes, loaded);
  if (status.ok() && loaded.isNull()) status = Status::makeError(Str("No property file found"));
  if (status.ok()) {
    note(Str("Loaded Property File from ") + m_location, __LINE__, 3);
    // A copy of our own: the loaded table belongs to the protocol plug-in.
    m_leftOut.clear();
    m_own = copySets(*loaded, m_location, &m_leftOut);
    markSelections(m_own).ignore();  // always OK
  }
  return status;
}

Status PropertyFile::setDefaults(Ptr<Table> const& properties, Str const& propertySet, Ptr<Table>& out) {
  if (m_own.isNull()) {
    load().ignore();  // a file that cannot be read is replaced by the one written now
  }
  Status builtIn;
  if (m_own.isNull()) builtIn = defaults(m_own, Str(), m_location);
  // The sets this write replaces: all for a reset of the whole file.
  bool const whole = propertySet.empty() && (properties.isNull() || properties->items() < 2);
  auto const replaced = [&](LeftOutSet const& set) {
    if (whole) return true;
    if (!propertySet.empty()) return set.set == propertySet;
    return !tableAt(*properties, set.set).isNull();
  };
  auto const lost = std::find_if_not(m_leftOut.begin(), m_leftOut.end(), replaced);
  if (lost != m_leftOut.end()) {
    out = copySets(*m_own, m_location, nullptr);
    return Status::makeError(lost->text() + ", and writing the file would lose it");
  }
  m_leftOut.clear();
  if (properties.isNull() || properties->items() < 2) {
    // Nothing to store: the set (or, for the empty name, the whole file) goes back to its built-in default.
    if (propertySet.empty()) {
      builtIn = defaults(m_own, Str(), m_location);
    } else {
      Ptr<Table> set;
      builtIn = defaults(set, propertySet, m_location);
      m_own->at(propertySet, 1) = Cell(set);
    }
  } else if (propertySet.empty()) {
    Table const& given = *properties;
    TableCopier copier;  // a table many sets hold is copied once
    for (std::size_t k = 0; k < given.indices(); ++k) {
      Ptr<Table> set;
      if (!given.at(k, 1).get(set).ok() || set.isNull()) continue;
      m_own->at(given.at(k, 0).text(), 1) = Cell(copier.copy(set));
    }
  } else {
    m_own->at(propertySet, 1) = Cell(VX::deepCopy(*properties));
  }
  Status result = save();
  out = copySets(*m_own, m_location, nullptr);
  return result;
}

Status PropertyFile::save() {
  Stream stream = propertyStream(m_location);
  Ptr<Table> attributes;
  Status built = makeAttributes(attributes, true);
  if (!built.ok()) return built;
  // The protocol gives the table it saves its attributes: it gets a table of its own, so nothing of it reaches the
  // cache. The sets are shared, not copied: the save only reads them.
  Ptr<Table> copy = copySets(*m_own, m_location, nullptr, false);
  return stream.save(copy, attributes);
}

Status PropertyFile::own(Ptr<Table>& out, std::vector<LeftOutSet>& leftOut) {
  Status result;
  if (m_own.isNull()) {
    m_selectedSeen = m_dictionarySeen = false;
    m_dictionaryArena = Str();
    result = load();
  }
  if (result.ok()) {
    leftOut.insert(leftOut.end(), m_leftOut.begin(), m_leftOut.end());
    out = copySets(*m_own, m_location, &leftOut);
  } else if (m_location == defaultLocation())
    result = defaults(out, Str(), m_location);
  return result;
}

// The files are read from a list of the files on the way down rather than one call per file, and each only once,
// so that a long chain of references neither overflows the stack nor costs more than its files' rows.
Status PropertyFile::readReferences() {
  if (m_own.isNull()) return Status();
  MergingMark merging(m_merging);
  struct Reading {
    Str location;
    Ptr<Table> configuration;
    std::size_t next;
  };
  std::vector<Reading> path{{m_location, tableAt(*m_own, Str("Configuration")), 1}};
  std::set<std::string> read{m_location.str()};
  PropertyMerge merged(m_own);
  std::vector<LeftOutSet> leftOut = m_leftOut;
  bool referenced = false;
  while (!path.empty()) {
    Reading& reading = path.back();
    if (reading.configuration.isNull() || reading.next >= reading.configuration->items()) {
      path.pop_back();
      continue;
    }
    Table const& rows = *reading.configuration;
    Str const location = rows.at(Str("Location"), reading.next++).text();
    if (location.empty() || location.compare(reading.location, true) == 0) continue;
    if (!read.insert(location.str()).second) {
      bool const cycle =
          std::any_of(path.begin(), path.end(), [&](Reading const& r) { return r.location == location; });
      if (cycle) note(Str("Property file reference cycle at ") + location, __LINE__, 4);
      continue;
    }
    Ptr<Table> fetched;
    Status status = Properties::getOwn(fetched, location, leftOut);
    if (!status.ok() || fetched.isNull()) {
      log(Status::makeError(Str("Failed to read default properties from ") + location +
                            " reported error = " + status.message(false)),
          __LINE__, 4);
      continue;
    }
    markSelections(fetched).ignore();  // always OK
    merged.add(fetched);
    referenced = true;
    path.push_back({location, tableAt(*fetched, Str("Configuration")), 1});
  }
  m_merged = referenced ? merged.result() : m_own;
  m_mergedLeftOut = std::move(leftOut);
  return Status();
}

Status PropertyFile::markSelections(Ptr<Table>& properties) {
  if (properties.isNull()) return Status();
  Ptr<Table> stream = tableAt(*properties, Str("Stream"));
  if (stream.isNull()) return Status();
  Table const& rows = *stream;
  Str const selection("Selection");
  for (std::size_t j = 1; j < rows.items(); ++j) {
    Str mark = rows.at(selection, j).text();
    if (mark.compare(Str("Selected"), true) == 0) {
      if (m_selectedSeen)
        stream->at(selection, j) = Cell();
      else
        m_selectedSeen = true;
    } else if (mark.compare(Str("Dictionary"), true) == 0) {
      if (m_dictionarySeen) {
        stream->at(selection, j) = Cell();
      } else {
        m_dictionarySeen = true;
        m_dictionaryArena = rows.at(Str("Arena"), j).text();
      }
    }
  }
  return Status();
}

}  // namespace VX
