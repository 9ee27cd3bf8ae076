#pragma once
// Properties: the process-wide reader and writer of property files. It keeps one PropertyFile per location, read
// once and read again only after a write, a change to any file read for them (its inode, size or modification time,
// or a file appearing where none was found) or a change to the plug-ins; and it validates a property set before
// writing it.
//
// Property sets, named with case: "Stream" (the arena definitions), "Library" (plug-in locations),
// "Configuration" (further property files to merge in); the empty name means the whole property table. An
// empty location means the default one: the user's roaming application-data folder + "/" + the maker's name.
// Every table handed out is a deep copy. Not thread-safe: callers serialise their calls.
#include <cstdint>
#include <map>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "environment/FileReads.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/Ptr.h"

VX_FACTORY_SINGLETON_DECLARE(VX::Ptr<VX::Table>)

namespace VX {

class PropertyFile;
class Table;
struct LeftOutSet;

class VX_EXPORT Properties : public Factory<Ptr<Table>> {
public:
  Properties();
  // Both share the cache; a copy has an empty vendor map, assignment assigns the factory part.
  Properties(Properties const& other);
  Properties& operator=(Properties const& other);
  ~Properties() override;

  // out: a copy of the set of the property file at location; local leaves out the files it references. At the
  // default location a file that cannot be used gives the built-in defaults. Throws when the property file's
  // stream cannot be made (a missing end point or protocol plug-in).
  static Status getDefaults(Ptr<Table>& out, Str const& propertySet, Str const& location, bool local);
  // Validates properties as the set and writes it into the file at location (note the order of location and
  // set); out: a copy of the table as stored. Any write, failed or not, empties the cache; a validation failure
  // writes nothing and keeps the cache.
  static Status setDefaults(Ptr<Table> const& properties, Ptr<Table>& out, Str const& location, Str const& propertySet);
  // The arena marked "Dictionary" in the default location's file as last read; "Dictionary" before any read or
  // after a write.
  static Str dictionaryArena();
  // Appends to table's index "Location" the location (empty: the default one) and then each location named by
  // its merged "Configuration" set that is not yet listed, ignoring case. Always OK: a file that cannot be read
  // lists only its own location; an empty table pointer lists nothing. Throws as getDefaults does.
  static Status propertyFileList(Ptr<Table> const& table, Str const& location);

protected:
  friend class Factory<Ptr<Table>>;
  friend class PropertyFile;  // reads the own tables of the files it references
  struct Cache {
    std::map<Str, Ptr<PropertyFile>> files;
    // Every file read for them, and the plug-in change count when they were read.
    FileReads reads;
    std::uint64_t pluginChanges = 0;
    int reading = 0;  // reads in progress: a read reaches the files its own references name
    void forget();
  };

  // The singleton, or null once its destruction has begun.
  static Properties* instance();

  Status internalGetDefaults(Ptr<Table>& out, Str const& location, Str const& propertySet, bool local);
  Status internalSetDefaults(Ptr<Table> const& properties, Ptr<Table>& out, Str const& location,
                             Str const& propertySet);
  Str internalDictionaryArena() const;
  // out: a copy of the own table of the file at location, leaving out the files it references; as getDefaults.
  // leftOut gains the sets left out of it.
  static Status getOwn(Ptr<Table>& out, Str const& location, std::vector<LeftOutSet>& leftOut);
  Status internalPropertyFileList(Ptr<Table> const& table, Str const& location);

  // The set's checks; an empty pointer and an unknown name are valid; the empty name checks each set present.
  Status validate(Ptr<Table> const& properties, Str const& propertySet) const;
  // Arena definitions: names, locations, end points, protocols, revisions, one "Selected" and one "Dictionary".
  Status validateStream(Ptr<Table> const& table) const;
  Status validateLibrary(Ptr<Table> const& table) const;
  Status validateConfiguration(Ptr<Table> const& table) const;

private:
  // The location's file, entered empty on first request.
  Ptr<PropertyFile> file(Str const& location);

  Ptr<Cache> m_cache;
};

}  // namespace VX
