#pragma once
// What the data services share beside their public calls: the arena check, the arenas one call has visited, and
// the load that walks the fallback arenas. Internal to PropertyService.
#include <set>
#include <string>

#include "base/Status.h"
#include "base/Str.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "stream/Stream.h"
#include "table/Ptr.h"

namespace VX {

class Table;

namespace service {

// "Arena '<name>' not found" unless the arena definitions have a row named name.
Status definedArena(StreamSpecification const& specification, Str const& name);

// The walk of tableObjects; arenaMustExist false lets an undefined arena stand for the selected one (the
// dictionary look-ups, whose default arena "Dictionary" is usually not defined).
Status listObjects(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Str const& genre,
                   Str const& categories, Str const& type, Ptr<Table>& result, bool followFallbacks, Str const& name,
                   bool arenaMustExist);

// What a genre is validated against, as the Stream tells it: the dictionary arena, the genre's class, the schema's
// name and edition (-1: none), and the genre's category paths.
struct GenreSchema {
  Str dictionary;
  Str genreClass;
  Str name;
  int edition = -1;
  Ptr<Table> categories;
};
// Asks stream about the stream specification's genre (attributes: its attribute set, as canValidate may amend it).
// Fails when the genre has no validation data; out still holds what was learnt.
Status genreSchema(StreamSpecification const& specification, Stream& stream, Ptr<Table>& attributes, GenreSchema& out);
// Loads that schema and the dictionary types, over attributeSet (see loadValidationData).
Status loadGenreSchema(Ptr<Table> attributeSet, GenreSchema const& genre, Ptr<Table>& types, Ptr<Table>& schema);

// The arenas of one call, compared ignoring case.
class ArenaVisits {
public:
  // False when the arena was visited before.
  bool visit(Str const& arena);

private:
  std::set<std::string> m_seen;
};

}  // namespace service

// Loads the Dravel the stream specification describes from its arena or the first fallback arena that has it; each
// arena is tried once. The attribute set's failure, else the last arena's status.
Status loadWithFallback(StreamSpecification specification, Ptr<Table>& table);

}  // namespace VX
