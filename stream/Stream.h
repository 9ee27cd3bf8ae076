#pragma once
// Stream: the facade through which callers save, load and list persisted tables. It binds one end point
// (where tables live) that holds one write protocol (how a table is encoded), and forwards each request
// to the end point after taking the object type and the persistence attributes out of the caller's
// attribute table.
//
// The persistence attribute tree (each value in item 1 of its entry):
//   attributes "Persistence" -> table "Persistence": "Name", "Edition" (when given), "Type", "Genre"
//   "Genre" -> table "Genre": "Class", "Genre", "Audit" (when asked for), "Revision" (when given), "Categories"
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "stream/EndPoint.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT Stream {
public:
  // Creates the end point (loading its plug-in on first use), gives it arena and root, opens it for
  // checking and sets its write protocol; throws Except when that fails.
  Stream(Str const& arena, Str const& root, Str const& protocol, Str const& endPoint, int endPointRevision,
         int protocolRevision);
  // Copies share the end point.
  Stream(Stream const& other);
  Stream& operator=(Stream const& other);
  virtual ~Stream();

  // Forgets every end point vendor; the plug-ins stay loaded.
  static void reset();

  Status check();
  // Save and load throw no allocation failure: it becomes an error status, as outOfMemory says. A save
  // that fails leaves data's attribute table as it was; one that succeeds leaves the persistence
  // attributes the protocol wrote in it.
  Status save(Ptr<Table>& data, Ptr<Table> const& attributes);
  Status load(Ptr<Table>& attributes, Ptr<Table>& result);
  // The status of a save or load of the named table that ran out of memory: "Out of memory saving table
  // 'name'" (saving false: "loading").
  static Status outOfMemory(bool saving, Str const& name);
  // Builds the persistence attribute tree; -1 for revision or edition means none is given. The
  // categories table is shared, not copied.
  static Status setupPersistenceAttributes(Ptr<Table> const& categories, Ptr<Table>& attributes, Str const& className,
                                           Str const& genre, Str const& name, Str const& type, int revision,
                                           int edition, bool audit);
  Status listGenres(Ptr<Table>& result);
  Status listCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& categoryPaths,
                        Ptr<Table>& result, Str const& type) const;
  // A non-empty genre is written into the attributes' shared genre table.
  Status listObjects(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& categoryPaths,
                     Ptr<Table const> const& attributes, Ptr<Table>& result, Str type) const;
  Status canValidate(Ptr<Table>& attributes, Ptr<Table>& categories, Str& dictionaryArena, Str& genreClass,
                     Str& schemaName, int& schemaEdition);
  Status arenaProperties(Ptr<Table>& result);
  Status listArenaUsers(Str const& genre, Str const& category, Str const& role, Ptr<Table>& result);
  // Applies every row of roles ("Role", "Action", "Prior Role"); the first failure is the result.
  Status setUserRole(Str const& user, Str const& genre, Str const& category, Ptr<Table> const& roles);

protected:
  Status setEndPoint(Str const& arena, Str const& endPoint, Str const& root, Str const& protocol, int endPointRevision,
                     int protocolRevision);
  Status setProtocol(Str const& protocol, int revision);

private:
  Ptr<EndPoint> m_endPoint;
};

}  // namespace VX
