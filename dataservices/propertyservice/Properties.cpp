/*
 * Serves property reads and writes through static entry points that forward to a process-wide
 * singleton, or report failure once its destruction has begun. The singleton keeps a cache of one
 * PropertyFile per location, shared by copies. The outermost read first drops the cache when the
 * plug-in change count or any recorded file read has changed. A write validates the set, writes it
 * through the location's file, then empties the cache. Reads may nest, so a read counter and held
 * file pointers keep nested work from undoing the outer read.
 */
#include "dataservices/propertyservice/Properties.h"

#include "dataservices/propertyservice/PropertyFile.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "environment/PluginChanges.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

using service::tableAt;

namespace {

// Cleared when the singleton's destruction begins; a plain bool so it can still be read afterwards.
bool g_propertiesAlive = false;

// The status every static entry point that needs the singleton returns once it is gone.
Status gone() { return Status::makeError(Str("Properties are no longer available")); }

// Counts a read in progress for as long as it lasts.
struct Reading {
  // Scoped so the count falls again even when the read throws, as getDefaults may.
  explicit Reading(int& count) : count(count) { ++count; }
  ~Reading() { --count; }
  int& count;
};

}  // namespace

template <>
VX_EXPORT Factory<Ptr<Table>>* Factory<Ptr<Table>>::singleton() {
  // May be null once the singleton's destruction has begun.
  return Properties::instance();
}

Properties* Properties::instance() {
  // The holder is built on the first call; the object is handed out only while the flag is set.
  static SingletonHolder<Properties> holder(g_propertiesAlive);
  return g_propertiesAlive ? &holder.object : nullptr;
}

// Keeps pluginChanges and the read counter; the next outermost read records the count afresh.
void Properties::Cache::forget() {
  files.clear();
  reads.clear();
}

Properties::Properties() : m_cache(makePtr<Cache>()) {}
// The cache is shared by pointer, so a copy sees and empties the same files.
Properties::Properties(Properties const& other) : Factory<Ptr<Table>>(other), m_cache(other.m_cache) {}
Properties& Properties::operator=(Properties const& other) {
  Factory<Ptr<Table>>::operator=(other);
  m_cache = other.m_cache;
  return *this;
}
Properties::~Properties() = default;

Status Properties::getDefaults(Ptr<Table>& out, Str const& propertySet, Str const& location, bool local) {
  Properties* properties = instance();
  // The public order (set, location) is swapped for the internal call.
  return properties ? properties->internalGetDefaults(out, location, propertySet, local) : gone();
}

Status Properties::setDefaults(Ptr<Table> const& table, Ptr<Table>& out, Str const& location, Str const& propertySet) {
  Properties* properties = instance();
  return properties ? properties->internalSetDefaults(table, out, location, propertySet) : gone();
}

Status Properties::getOwn(Ptr<Table>& out, Str const& location, std::vector<LeftOutSet>& leftOut) {
  Properties* properties = instance();
  if (!properties) return gone();
  Ptr<PropertyFile> found = properties->file(location);  // held: a write reached from the read may empty the cache
  return found->own(out, leftOut);
}

Str Properties::dictionaryArena() {
  Properties* properties = instance();
  return properties ? properties->internalDictionaryArena() : Str("Dictionary");
}

Status Properties::propertyFileList(Ptr<Table> const& table, Str const& location) {
  Properties* properties = instance();
  // With no singleton nothing is listed, and the result is still OK.
  return properties ? properties->internalPropertyFileList(table, location) : Status();
}

Ptr<PropertyFile> Properties::file(Str const& location) {
  Str const where = location.empty() ? PropertyFile::defaultLocation() : location;
  // The first request inserts a null entry and fills it, so later requests for the same location
  // get the same object.
  Ptr<PropertyFile>& entry = m_cache->files[where];
  if (entry.isNull()) entry = makePtr<PropertyFile>(where);
  return entry;
}

Status Properties::internalGetDefaults(Ptr<Table>& out, Str const& location, Str const& propertySet, bool local) {
  Cache& cache = *m_cache;
  bool const outermost = cache.reading == 0;
  // Only the outermost read may drop the cache; a nested read must not discard files the outer
  // read has entered. Example: count recorded as 3, now 4, so every file is read again.
  if (outermost && (cache.pluginChanges != PluginChanges::count() || !cache.reads.unchanged())) cache.forget();
  Status result;
  {
    Reading reading(cache.reading);
    // Notes the files read within this scope in cache.reads, which the next outermost read checks.
    FileReads::Scope noting(cache.reads);
    // Held here: a write reached from inside the read may empty the cache.
    Ptr<PropertyFile> found = file(location);
    result = found->get(out, propertySet, local);
  }
  // Reading may have loaded the plug-ins it reads with: what it read holds from here on.
  if (outermost) cache.pluginChanges = PluginChanges::count();
  return result;
}

Status Properties::internalSetDefaults(Ptr<Table> const& properties, Ptr<Table>& out, Str const& location,
                                       Str const& propertySet) {
  Status result = validate(properties, propertySet);
  if (!result.ok()) return result;
  Ptr<PropertyFile> found = file(location);
  // A throwing write may leave the file half changed, so the cache is dropped before rethrowing.
  try {
    result = found->setDefaults(properties, propertySet, out);
  } catch (...) {
    m_cache->forget();
    throw;
  }
  if (result.ok()) found->dropMerged();
  // Every file is read again after a write: a reference may have changed under another location.
  std::map<Str, Ptr<PropertyFile>> emptied;
  // Swapped out rather than cleared: the map is already empty when the old files are released on
  // return.
  emptied.swap(m_cache->files);
  m_cache->reads.clear();
  return result;
}

Str Properties::internalDictionaryArena() const {
  // Looks only at what is cached and never starts a read.
  auto found = m_cache->files.find(PropertyFile::defaultLocation());
  if (found != m_cache->files.end() && !found->second.isNull() && !found->second->dictionaryArena().empty())
    return found->second->dictionaryArena();
  return Str("Dictionary");
}

Status Properties::internalPropertyFileList(Ptr<Table> const& table, Str const& location) {
  if (table.isNull()) return Status();
  Str const where = location.empty() ? PropertyFile::defaultLocation() : location;
  Table& listing = *table;
  Str const key("Location");
  auto listed = [&](Str const& candidate) {
    // Data rows start at 1; the comparison ignores case.
    for (std::size_t j = 1; j < listing.items(); ++j)
      if (listing.at(key, j).text().compare(candidate, true) == 0) return true;
    return false;
  };
  // npos appends a row; the location itself is added even if already listed.
  listing.at(key, npos) = Cell::ofText(where);
  // The files the location's merged "Configuration" set names; one that cannot be read adds nothing.
  Ptr<Table> configuration;
  // A merged read, so locations named by referenced files count too.
  if (!internalGetDefaults(configuration, location, Str("Configuration"), false).ok() || configuration.isNull())
    return Status();
  Table const& rows = *configuration;
  for (std::size_t j = 1; j < rows.items(); ++j) {
    Str const named = rows.at(key, j).text();
    // Checking against the listing also drops repeats within the configuration, since each name is
    // listed as it is appended.
    if (!named.empty() && !listed(named)) listing.at(key, npos) = Cell::ofText(named);
  }
  return Status();
}

Status Properties::validate(Ptr<Table> const& properties, Str const& propertySet) const {
  if (properties.isNull()) return Status();
  if (propertySet == "Stream") return validateStream(properties);
  if (propertySet == "Library") return validateLibrary(properties);
  if (propertySet == "Configuration") return validateConfiguration(properties);
  // Any other non-empty name passes unchecked.
  if (!propertySet.empty()) return Status();

  Table const& whole = *properties;
  Status result;
  // The whole table checks the sets it holds in order Stream, Library, Configuration, and returns
  // the first failure.
  if (Ptr<Table> stream = tableAt(whole, Str("Stream"))) result = validateStream(stream);
  if (!result.ok()) return result;
  if (Ptr<Table> library = tableAt(whole, Str("Library"))) result = validateLibrary(library);
  if (!result.ok()) return result;
  if (Ptr<Table> configuration = tableAt(whole, Str("Configuration"))) result = validateConfiguration(configuration);
  return result;
}

Status Properties::validateStream(Ptr<Table> const& table) const {
  Status result;
  if (table.isNull()) return result;
  Table const& rows = *table;
  bool selected = false;
  bool dictionary = false;
  // The loop stops at the first failing row, though a blank row clears its own failure and goes
  // on.
  for (std::size_t j = 1; j < rows.items() && result.ok(); ++j) {
    auto text = [&](char const* key) { return rows.at(Str(key), j).text(); };
    Str arena = text("Arena"), base = text("Base"), protocol = text("Protocol"), endPoint = text("EndPoint");
    Str selection = text("Selection"), fallback = text("Fallback Arena");
    Cell const& endPointRevision = rows.at(Str("EndPoint Revision"), j);
    Cell const& protocolRevision = rows.at(Str("Protocol Revision"), j);
    // Filled only to test that each revision cell holds an integer; the value is not used.
    int revision = 0;
    bool const isSelected = selection.compare(Str("Selected"), true) == 0;
    bool const isDictionary = selection.compare(Str("Dictionary"), true) == 0;

    // Only the first failing check of a row is reported. Example: rows 1 and 2 both "Selected"
    // fail at row 2, naming its arena.
    if (arena.empty())
      result << "Missing Arena Name in row " << static_cast<int>(j);
    else if (base.empty())
      result << "No location specified for arena " << arena;
    else if (endPoint.empty())
      result << "No end point specified for arena " << arena;
    else if (protocol.empty())
      result << "No protocol specified for arena " << arena;
    else if (!service::readInteger(endPointRevision, revision).ok())
      result << "No end point revision specified for arena " << arena;
    else if (!service::readInteger(protocolRevision, revision).ok())
      result << "No protocol revision specified for arena " << arena;
    else if (isSelected && selected)
      result << "Multiple Arenas selected in local properties. Noted at " << arena;
    else if (isDictionary && dictionary)
      result << "Multiple Arenas marked as Dictionary in local properties. Noted at " << arena;

    // A row whose eight cells are all empty is skipped, so trailing blank rows pass.
    bool const blank = arena.empty() && base.empty() && protocol.empty() && endPoint.empty() && selection.empty() &&
                       fallback.empty() && endPointRevision.text().empty() && protocolRevision.text().empty();
    if (blank) {
      result.clear();
      continue;
    }
    // Marks count only from rows that passed, so a second mark fails at its own row.
    selected = selected || isSelected;
    dictionary = dictionary || isDictionary;
  }
  return result;
}

// Any library set is accepted.
Status Properties::validateLibrary(Ptr<Table> const&) const { return Status(); }

// Any configuration set is accepted.
Status Properties::validateConfiguration(Ptr<Table> const&) const { return Status(); }

}  // namespace VX
