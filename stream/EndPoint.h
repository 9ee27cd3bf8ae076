#pragma once
// EndPoint: the base of every place where tables live. It keeps the arena, the root and the write
// protocol, gives every operation a default (most refuse), owns the rule by which it accepts a protocol
// (the protocol's own properties must list the end point by name), and carries the genre-attribute,
// edition and audit operations the derived end points call while saving and loading.
//
// Failures answer a Status; only the members whose comment says so throw Except, for a persistence table
// without the genre or name every request must carry.
#include <map>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "stream/Protocol.h"
#include "stream/Sink.h"
#include "table/LibraryBase.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT EndPoint : public LibraryBase {
public:
  explicit EndPoint(int interfaceId = 1);
  EndPoint(Str const& root, int interfaceId);
  // Copies share the cached genre tables and the write protocol.
  EndPoint(EndPoint const& other);
  EndPoint& operator=(EndPoint const& other);
  ~EndPoint() override;

  // The object types a persistence request names (the constant names are singular, the texts plural).
  static const Str Object;     // "Dravels": an ordinary table; the type when none is named
  static const Str CSV;        // "CSV"
  static const Str Attribute;  // "Attributes": the attribute object of a genre
  static const Str Edition;    // "Editions": an edition copy of a table

  virtual Status checkArena();
  // Accepts only a protocol whose properties list this end point, then creates it as the write protocol.
  virtual Status setWriteProtocol(Str const& protocol, int revision);
  // mustExist true checks that the location is usable; false makes it usable for writing.
  virtual Status open(bool mustExist);
  virtual Status close() const;
  virtual Status save(Ptr<Table>& persistence, Ptr<Table>& data, Str const& type) const;
  virtual Status load(Ptr<Table>& persistence, Ptr<Table>& result, Str const& type) const;
  virtual Status getGenres(Ptr<Table>& result) const;
  virtual Status getCategories(Str const& genre, std::vector<Str> const& categories,
                               std::vector<Str> const& categoryPaths, Ptr<Table>& result, Str const& type) const;
  virtual Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result,
                            Str const& filter) const;
  virtual Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>& result) const;
  virtual Status canValidate(Ptr<Table>& attributes, Ptr<Table>& categories, Str& dictionaryArena, Str& genreClass,
                             Str& schemaName, int& schemaEdition);
  virtual Status setRoot(Str const& arena, Str const& root);
  // Adds a "Protocol Classes" item (the protocols that write for this end point) to attributes.
  virtual Status getAttributes(Ptr<Table>& attributes) const;
  // The protocol plug-ins of the plug-in location whose properties name this end point, under
  // "Protocols"; loads every protocol plug-in present.
  virtual Status protocols(Ptr<Table>& result) const;
  virtual Status getUsers(Str const& genre, Str const& category, Str const& role, Ptr<Table>& result);
  virtual Status setUserRole(Str const& user, Str const& genre, Str const& category, Str const& role, Str const& action,
                             Str const& priorRole);

  Str const& root() const { return m_root; }
  // The revision is not part of the check.
  Status isValidProtocol(Str const& protocol, int revision) const;
  static Status registerProtocol(Str const& name, int revision, Str const& buildDate, Ptr<Vendor<Protocol>> vendor);

protected:
  // The base reads everything with the write protocol, whatever the sink holds.
  virtual Status getReadProtocol(Ptr<Sink>& sink, Ptr<Protocol const>& protocol) const;
  virtual Status getProtocol(Str const& name, int revision, Ptr<Protocol const>& protocol) const;
  // The genre's attribute table (a deep copy, loaded once per genre and end point).
  virtual Status loadGenreAttributes(Ptr<Table const> persistence, Ptr<Table>& result) const;
  virtual Status validateAttributes(Ptr<Table>& persistence) const;
  // Replaces persistence by the genre's attribute table overlaid with what persistence says.
  virtual Status readGenreAttributes(Ptr<Table>& persistence) const;
  // The genre under which genre attribute objects are stored; empty: under the genre itself.
  virtual Str genreAttributesLocation() const;
  // Checks name and genre, numbers the edition and writes the audit stamps when the genre asks for it.
  // Throws Except "Genre details not found", "No name specified for file save operation", "Unable to
  // establish valid edition number" or an edition mismatch: the caller's persistence table is broken.
  virtual Status processAudit(Str const& location, Ptr<Table> const& persistence, Str const& type, int& edition) const;
  // Whether processAudit numbers an edition for a save of this type: the genre audits its saves (its "Audit"
  // entry is made, empty, when absent) and the type is that of objects. False without a genre.
  bool numbersEditions(Ptr<Table> const& persistence, Str const& type) const;
  virtual Status getLatestEdition(Str const& location, Str const& name, Ptr<Protocol> protocol, int& edition) const;

  Str const& arena() const { return m_arena; }
  Ptr<Protocol> const& getWriteProtocol() const { return m_writeProtocol; }

private:
  // Filled by the const loadGenreAttributes: a cache, not part of the end point's value.
  mutable std::map<Str, Ptr<Table>> m_genres;
  Str m_root;
  Str m_arena;
  Ptr<Protocol> m_writeProtocol;
};

}  // namespace VX
