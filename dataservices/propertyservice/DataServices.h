#pragma once
// The data services: loading and saving tables in named arenas (with their fallback arenas and, on save, the
// genre's category and schema checks), and listing what persistent storage holds. Each call reads the arena
// definitions (the "Stream" property set of the user's property files) afresh and makes its own Stream.
//
// A place is named by an optional attribute set (the persistence attribute tree), a moniker (short form, see
// StreamSpecification.h) applied over it, and a name; an empty text means "not given". One call visits each
// arena at most once (ignoring case), so a chain of fallback arenas that returns to an earlier one ends there.
// Exceptions these functions do not turn into a Status (a Stream that cannot be made in a listing) pass on.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Stream;
class StreamSpecification;
class Table;

// The arena definitions: the "Stream" property set of the user's property files (default location, references
// merged), read now.
VX_EXPORT Status arenaDefinitions(Ptr<Table>& definitions);
// The Stream of the stream specification's arena: its location, protocol, end point and revisions. Throws Except when
// the end point or the protocol cannot be made.
VX_EXPORT Stream streamFor(StreamSpecification const& specification);

// Loads the Dravel into table from the arena or the first of its fallback arenas that holds it; whatever table
// holds on entry is handed to the load. Fails with the moniker's failure or the last arena's.
VX_EXPORT Status tableLoad(Ptr<Table> attributeSet, Str const& moniker, Str const& name, Ptr<Table>& table);
// Saves table. An ordinary Dravel ("Dravels") is first checked against the genre's categories and validated
// against its schema in the dictionary arena ("Validation failed - errors reported" and the error sections);
// when the genre has no validation data, or it cannot be loaded, the table is saved unvalidated. The table's
// own "Persistence/Genre/Revision" attribute wins over the moniker's genre revision.
VX_EXPORT Status tableSave(Ptr<Table> attributeSet, Str const& moniker, Str const& name, Ptr<Table>& table);
// types: the dictionary types; schema: the Dravel name (type "Dravels", at edition unless 0) in arena (undefined:
// the selected one) or its fallbacks, genre and categories.
VX_EXPORT Status loadValidationData(Ptr<Table> attributeSet, int edition, Str const& arena, Str const& genre,
                                    Str const& categories, Str const& name, Ptr<Table>& types, Ptr<Table>& schema);
// validationData: the schema of the genre a moniker names (read over the arena definitions and the selected
// arena), from the dictionary arena. A genre without validation data answers the warning "No validation on Genre
// Revision 0" at genre revision 0, else the error " Unable to extract Dictionary for object in <moniker>". Throws
// Except for a moniker that does not parse or an arena whose Stream cannot be made.
VX_EXPORT Status validationDataForMoniker(Str const& moniker, Ptr<Table>& validationData);
// types: every table of genre "Types" in the stream specification's arena, merged with keys; loaded by the first call
// that finds one and kept for the life of the process.
VX_EXPORT Status getDictionaryTypes(StreamSpecification specification, Ptr<Table>& types);

// Listings of the arena (given, else the moniker's, else the selected one) and, when followFallbacks, of its
// fallback chain, appended under the same keys. An arena that is given but not defined fails with
// "Arena '<name>' not found". result keeps what was listed before a later arena failed.
VX_EXPORT Status tableGenres(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Ptr<Table>& result,
                             bool followFallbacks);
VX_EXPORT Status tableCategories(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Str const& genre,
                                 Str const& categories, Ptr<Table>& result, bool followFallbacks, Str const& type);
// The names of the objects of type (empty: the attribute set's, else "Dravels"); for an edition type, the
// editions of the named Dravel.
VX_EXPORT Status tableObjects(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Str const& genre,
                              Str const& categories, Str const& type, Ptr<Table>& result, bool followFallbacks,
                              Str const& name);

// The table of arena names ("Arena"), filtered by selection mark or by name (the name wins), with the named
// arena's fallback chain and, withProperties, each arena's properties or failure text under "Properties".
VX_EXPORT Status tableArenas(Str const& arena, Str const& selection, Ptr<Table>& result, bool withFallbacks,
                             bool withProperties);
// result: a new table "<arena> Properties" filled by the arena's end point.
VX_EXPORT Status arenaProperties(Str const& arena, Ptr<Table>& result);
// The end point's check of the arena; with an empty arena, of the first row of arenaTable (marked "Selected" in
// the caller's table); "Arena not specified" with neither.
VX_EXPORT Status arenaCheck(Str const& arena, Ptr<Table>& arenaTable);
// The arena's users, filtered by role, genre and category; "Arena not specified" without an arena.
VX_EXPORT Status arenaUsers(Str const& arena, Str const& role, Str const& genre, Str const& category,
                            Ptr<Table>& result);
// Applies each row of roles ("Role", "Action", "Prior Role") to the user in the arena.
VX_EXPORT Status setUserRole(Str const& arena, Str const& genre, Str const& category, Str const& user,
                             Ptr<Table> const& roles);

// The plug-in libraries of a kind ("EndPoint" or "Protocol", any case) matching the pattern, appended to result;
// "Unable to find class type" for any other kind.
VX_EXPORT Status tableEnumerateLibraries(Str const& kind, Str const& filePattern, Ptr<Table>& result);
// The protocols that write for the end point ("Protocol Classes"); "Unable to load EndPoint <name> Version <n>".
VX_EXPORT Status tableEndPointProperties(Str const& endPoint, int revision, Ptr<Table>& result);

}  // namespace VX
