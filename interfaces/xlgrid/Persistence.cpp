/*
 * Loads and saves tables through an arena and lists the genres, categories, dravels and arenas it
 * holds, each call taking the worksheet store from takeStore and reading its arguments before any
 * arena work. An argument given as a Moniker is either a table from the store, which then serves
 * as the attribute set, or text for a short form checked against the arena definitions. The
 * listings share readListing and ListingReading, and each hands its resulting table back as
 * results or as a handle. Arena users are stored under a fresh results handle, setUser writes
 * roles from a table argument, and checkArena shows TRUE or the failure text in its own cell.
 */
#include "interfaces/xlgrid/Persistence.h"

#include <new>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "date/Timestamp.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "interfaces/xlbridge/XLResults.h"
#include "interfaces/xlgrid/Readings.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "stream/Stream.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"
#include "table/TableCopy.h"

namespace XLGrid::Inner {

namespace {

// The argument as a table (a stored table by its handle, or inline data, one cell only with allow1x1); empty
// otherwise.
VX::Ptr<VX::Table> asTable(xlw::XlfOper const& argument, VX::Ptr<XLGridStore>& store, bool allow1x1) {
  // Both the table and the moniker are filled by xlHandleToTable; only the table is kept.
  VX::Ptr<VX::Table> table;
  XLMoniker moniker;
  // The failed status is dropped and the table reset, so callers see only "no table" and fall back
  // to reading the argument as text.
  if (!xlHandleToTable(argument, store, table, moniker, allow1x1).ok()) table.reset();
  return table;
}

// The protocol's own settings travel with the table, at "Protocol" in its attributes.
void carryProtocolAttributes(VX::Table& table, VX::Ptr<VX::Table> const& protocol) {
  VX::Ptr<VX::Table> attributes = table.getAttributes();
  // The protocol table goes in as a single cell at item 1 of "Protocol"; the attributes are then
  // written back so the table holds the change.
  attributes->at("Protocol", 1, VX::Cell(protocol));
  table.setAttributes(attributes);
}

// Copies the attribute at path from the source into the set when the source has it; answers whether it did.
bool copyAttribute(VX::Table const& source, VX::Table& set, VX::Str const& path) {
  VX::Cell value;
  // An attribute that is present but holds an empty cell counts the same as an absent one.
  source.getAttribute(path, value).ignore();  // always OK; an absent attribute leaves the cell empty
  if (value.isA() == VX::EmptyCell) return false;
  // atXPath with true and '/' addresses the set by the slash-separated path, so
  // "Persistence/Genre/Genre" lands at the same nested place as in the source.
  set.atXPath(path, true, '/') = value;
  return true;
}

// A listing's reading of its Moniker: a table is the attribute set and no short form applies; otherwise the
// "Stream" properties with the Moniker as an optional short form.
VX::Status listingAttributes(xlw::XlfOper const& moniker, VX::Ptr<XLGridStore>& store, VX::Ptr<VX::Table>& set,
                             VX::Str& shortForm) {
  // A Moniker that is a stored table is used as is and leaves shortForm untouched; only text needs
  // the arena definitions and the short-form reading.
  set = asTable(moniker, store, false);
  if (set) return VX::Status();
  VX::Status status = VX::arenaDefinitions(set);
  if (!status.ok()) return status;
  status = readOptionalText(moniker, shortForm);
  // Unlike load and save, a listing accepts a missing Moniker, since the short form is read as
  // optional.
  return status.ok() ? status : prefixed("Invalid short form specification ", status);
}

}  // namespace

VX::Status load(xlw::XlfOper const& name, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result) {
  VX::Str dravel;
  // The dravel name is required; its failure gets the "Dravel name : " prefix before any store
  // access.
  VX::Status status = readRequiredText(dravelName, dravel);
  if (!status.ok()) return prefixed("Dravel name : ", status);
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;

  // A table as Moniker is the attribute set itself and no short form is applied: its handle text is no moniker.
  VX::Str shortForm;
  VX::Ptr<VX::Table> attributeSet = asTable(moniker, store, false);
  // With no table behind the Moniker, the arena definitions become the attribute set and the
  // Moniker text is required as the short form.
  if (!attributeSet) {
    status = VX::arenaDefinitions(attributeSet);
    if (!status.ok()) return status;
    status = readRequiredText(moniker, shortForm);
    if (!status.ok()) return prefixed("Invalid short form specification ", status);
  }

  VX::Ptr<VX::Table> table;
  // A table in Attributes means a new table is made up front to carry the protocol settings;
  // without one, table stays empty for tableLoad to fill.
  if (VX::Ptr<VX::Table> protocol = asTable(attributes, store, false)) {
    table = VX::makePtr<VX::Table>();
    carryProtocolAttributes(*table, protocol);
  }
  // Running out of memory while loading or converting the result becomes the stream's own
  // out-of-memory status for this dravel, with false marking a load.
  try {
    status = VX::tableLoad(attributeSet, shortForm, dravel, table);
    if (!status.ok()) return status;
    return xlGridToResultsOrHandle(table, false, name, result, true, VX::Str(), false);
  } catch (std::bad_alloc const&) {
    return VX::Stream::outOfMemory(false, dravel);
  }
}

VX::Status save(xlw::XlfOper const& source, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> table;
  XLMoniker handle;
  // The source must be a stored table or inline data of more than one cell (allow1x1 is false);
  // table is used unchecked below, so this status check is what keeps it non-null.
  status = xlHandleToTable(source, store, table, handle, false);
  if (!status.ok()) return prefixed("Invalid persistance handle supplied ", status);
  VX::Str dravel;
  status = readRequiredText(dravelName, dravel);
  if (!status.ok()) return status;

  VX::Str shortForm;
  VX::Ptr<VX::Table> attributeSet = asTable(moniker, store, false);
  if (!attributeSet) {
    status = VX::arenaDefinitions(attributeSet);
    if (!status.ok()) return status;
    // The source's genre goes with it, so the arena files it where it belongs.
    if (copyAttribute(*table, *attributeSet, "Persistence/Genre/Genre"))
      copyAttribute(*table, *attributeSet, "Persistence/Genre/Revision");
    status = readRequiredText(moniker, shortForm);
    if (!status.ok()) return prefixed("Moniker missing or incorrectlty formed ", status);
  }
  // A save that fails leaves the source's attributes as they were: the protocol settings are carried in a copy.
  VX::Ptr<VX::Table> const before = table->getAttributes();
  if (VX::Ptr<VX::Table> protocol = asTable(attributes, store, false)) {
    table->setAttributes(VX::deepCopy(*before));
    carryProtocolAttributes(*table, protocol);
  }

  try {
    status = VX::tableSave(attributeSet, shortForm, dravel, table);
  } catch (std::bad_alloc const&) {
    // true marks the out-of-memory status as coming from a save.
    status = VX::Stream::outOfMemory(true, dravel);
  }
  if (!status.ok()) {
    // Any failure, thrown or returned, puts the original attributes back.
    table->setAttributes(before);
    return status;
  }
  VX::Timestamp now;
  // A failure to read the clock is ignored; the time is still shown from whatever now holds.
  now.now().ignore();
  VX::Str const shown = VX::Str(handle.name()).append(" saved to '").append(dravel).append("' at ");
  // For a handle named Prices and a dravel Daily, the cell shows "Prices saved to 'Daily' at
  // 09:15:02".
  result.Set(VX::Str(shown).append(now.getTime("hh:mm:ss")).str());
  return status;
}

VX::Status genres(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  VX::Str nameText, arenaText, shortForm;
  // The Name text is read only to check it; the name itself goes to the result call as given.
  status = readTexts({{name, nameText, "Invalid handle supplied "}, {arena, arenaText, "Invalid arena specified "}});
  if (!status.ok()) return status;
  // A one-cell Moniker is also a table here, and the attribute set; any other failed reading leaves none.
  VX::Ptr<VX::Table> attributeSet = asTable(moniker, store, true);
  VX::Ptr<VX::Table> defaults;
  // The definitions are always read, even when the Moniker is a table, since the specification
  // below needs them.
  status = VX::arenaDefinitions(defaults);
  if (!status.ok()) return status;
  status = readOptionalText(moniker, shortForm);
  if (!status.ok()) return prefixed("Invalid short form specification ", status);
  bool followFallbacks = true;
  status = readPrefixedBool(includeFallback, followFallbacks, "Invalid flag to include fallback ");
  if (!status.ok()) return status;

  // The short form is tried first, so a bad one is refused before any arena is visited.
  VX::Ptr<VX::Table> attributes = attributeSet ? attributeSet : VX::makePtr<VX::Table>();
  VX::StreamSpecification specification("", defaults, attributes);
  status = specification.processShortFormSpecification(shortForm);
  if (!status.ok()) return status;
  // The arena is set on the specification only when one is given; its status is dropped.
  if (!arenaText.empty()) specification.arena(arenaText).ignore();  // only the listing's own check counts

  VX::Ptr<VX::Table> listing;
  // The listing gets the original attributeSet, which may be empty, and not the specification, so
  // the specification serves only to refuse a bad short form.
  status = VX::tableGenres(attributeSet, shortForm, arenaText, listing, followFallbacks);
  if (!status.ok()) return status;
  // Text cells are copied as given into a cloned listing before it becomes results or a handle
  // under Name.
  return xlGridClonedToResultsOrHandle(listing, false, name, result, true, VX::Str(), false, TextCells::AsGiven);
}

namespace {

// What Categories and Dravels read alike, in their order: the Moniker, Name, Arena, Genre, Categories, the kind
// of listing (its own prefix), then IncludeFallback (default TRUE).
struct ListingReading {
  // attributeSet is the Moniker's table or, failing that, the arena definitions, with shortForm
  // holding the Moniker text.
  VX::Ptr<VX::Table> attributeSet;
  VX::Str shortForm, arena, genre, categories, type;
  // followFallbacks starts TRUE, so an omitted IncludeFallback follows fallbacks.
  bool followFallbacks = true;
};

// The readings stop at the first failure, in the order the struct lists them; typePrefix lets each
// listing name its own kind of type in the error.
VX::Status readListing(xlw::XlfOper const& moniker, xlw::XlfOper const& name, xlw::XlfOper const& arena,
                       xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& type,
                       char const* typePrefix, xlw::XlfOper const& includeFallback, ListingReading& out) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  // The store is taken before the Moniker is read because listingAttributes needs it to resolve a
  // handle.
  status = listingAttributes(moniker, store, out.attributeSet, out.shortForm);
  if (!status.ok()) return status;
  VX::Str nameText;  // only checked: the value itself names the result
  status = readTexts({{name, nameText, "Invalid table results handle supplied "},
                      {arena, out.arena, "Invalid arena specified "},
                      {genre, out.genre, "Invalid genre information supplied "},
                      {categories, out.categories, "Invalid category data supplied"},
                      {type, out.type, typePrefix}});
  if (!status.ok()) return status;
  return readPrefixedBool(includeFallback, out.followFallbacks, "Invalid flag to include fallback ");
}

}  // namespace

VX::Status categories(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                      xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& includeFallback,
                      xlw::XlfOper const& dravelsType, xlw::XlfOper& result) {
  ListingReading in;
  VX::Status status = readListing(moniker, name, arena, genre, categories, dravelsType,
                                  "Invalid dravel Type - try Dravel/Attributes/Editions ", includeFallback, in);
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> listing;
  status = VX::tableCategories(in.attributeSet, in.shortForm, in.arena, in.genre, in.categories, listing,
                               in.followFallbacks, in.type);
  if (!status.ok()) return status;
  return xlGridClonedToResultsOrHandle(listing, false, name, result, true, VX::Str(), false, TextCells::AsGiven);
}

VX::Status dravels(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                   xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& typeName,
                   xlw::XlfOper const& includeFallback, xlw::XlfOper const& dravelName, xlw::XlfOper& result) {
  ListingReading in;
  VX::Status status =
      readListing(moniker, name, arena, genre, categories, typeName, "Invalid object type ", includeFallback, in);
  if (!status.ok()) return status;
  VX::Str dravelText;
  status = readTexts({{dravelName, dravelText, "Invalid object name "}});
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> listing;
  // Unlike tableCategories, tableObjects takes the type before the listing and the dravel name
  // last.
  status = VX::tableObjects(in.attributeSet, in.shortForm, in.arena, in.genre, in.categories, in.type, listing,
                            in.followFallbacks, dravelText);
  if (!status.ok()) return status;
  return xlGridClonedToResultsOrHandle(listing, false, name, result, true, VX::Str(), false, TextCells::AsGiven);
}

VX::Status arenas(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& activeArena,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper const& additionalProperties, xlw::XlfOper& result) {
  VX::Str nameText, arenaText, selection;
  // ActiveArena is read as text and passed on as the selection, although its error speaks of a
  // boolean.
  VX::Status status = readTexts({{name, nameText, "Invalid Handle supplied "},
                                 {arena, arenaText, "Invalid Arena Name supplied "},
                                 {activeArena, selection, "Selected is not boolean"}});
  if (!status.ok()) return status;
  // Both flags default to false here, so an omitted IncludeFallback follows no fallbacks, unlike
  // genres and the listings.
  bool followFallbacks = false, withProperties = false;
  status = readPrefixedBool(includeFallback, followFallbacks, "Fallback is not boolean");
  if (!status.ok()) return status;
  status = readPrefixedBool(additionalProperties, withProperties, "IncludeProperties is not boolean");
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> listing;
  status = VX::tableArenas(arenaText, selection, listing, followFallbacks, withProperties);
  if (!status.ok()) return status;
  // The listing is handed back directly, not cloned as the other listings are.
  return xlGridToResultsOrHandle(listing, false, name, result, true, VX::Str(), false);
}

// The first argument is not read; the result handle always gets an empty name.
VX::Status arenaUsers(xlw::XlfOper const&, xlw::XlfOper const& arena, xlw::XlfOper const& role,
                      xlw::XlfOper const& genre, xlw::XlfOper const& category, xlw::XlfOper& result) {
  VX::Str arenaText, roleText, genreText, categoryText;
  VX::Status status = readTexts({{arena, arenaText, "Invalid Arena Name supplied "},
                                 {genre, genreText, "Invalid Genre Name supplied "},
                                 {category, categoryText, "Invalid Category Name supplied "},
                                 {role, roleText, "Invalid Role supplied "}});
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> users;
  // The leading :: names the top-level VX namespace, so this calls the arena service and not this
  // function.
  status = ::VX::arenaUsers(arenaText, roleText, genreText, categoryText, users);
  if (!status.ok()) return status;
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker handle;
  // A fresh results moniker with no name and no domain keeps each call's users under its own
  // handle.
  status = createResultsMoniker(VX::Str(), handle, VX::Str());
  if (!status.ok()) return status;
  status = store->add(handle, users);
  if (!status.ok()) return status;
  // The cell shows the moniker text given by moniker(true).
  result.Set(handle.moniker(true).str());
  return status;
}

VX::Status setUser(xlw::XlfOper const& arena, xlw::XlfOper const& genre, xlw::XlfOper const& category,
                   xlw::XlfOper const& user, xlw::XlfOper const& roles) {
  VX::Str arenaText, genreText, categoryText, userText;
  // Arena, genre and user are required texts, each failure with its own prefix; the category goes
  // through readTexts with its prefix.
  VX::Status status = readRequiredText(arena, arenaText);
  if (!status.ok()) return prefixed("Invalid Arena Name supplied ", status);
  status = readRequiredText(genre, genreText);
  if (!status.ok()) return prefixed("Invalid Genre Name supplied ", status);
  status = readRequiredText(user, userText);
  if (!status.ok()) return prefixed("Invalid User Name supplied ", status);
  status = readTexts({{category, categoryText, "Invalid Category Name supplied "}});
  if (!status.ok()) return status;
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  // The roles must be a stored table or inline data of more than one cell; anything else is
  // refused before any arena work.
  VX::Ptr<VX::Table> roleTable = asTable(roles, store, false);
  if (!roleTable) return VX::Status::makeError("Unable to extract Table");
  return VX::setUserRole(arenaText, genreText, categoryText, userText, roleTable);
}

// The cell always shows TRUE or why not: the envelope leaves this member's value as it is set here.
VX::Status checkArena(xlw::XlfOper const& arena, xlw::XlfOper& result) {
  VX::Str name;
  VX::Status status = readOptionalText(arena, name);
  // Each early failure also writes its message into result, because the envelope leaves this
  // member's cell as set here.
  if (!status.ok()) {
    status = prefixed("Invalid Arena Name supplied ", status);
    result.Set(status.message(false).str());
    return status;
  }
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) {
    result.Set(status.message(false).str());
    return status;
  }
  VX::Ptr<VX::Table> definition;
  if (!name.empty()) {
    // An arena text that resolves to a table is a definition; the name is then cleared so the
    // check uses the definition alone.
    definition = asTable(arena, store, false);
    if (definition) name = VX::Str();
  } else {
    // No arena given: the selected one, by the name the arena listing gives it.
    VX::Ptr<VX::Table> selected;
    // The selected arena's name is taken from item 1 of "Arena" only when the listing succeeds and
    // has more than one item; otherwise the name stays empty.
    if (VX::tableArenas(VX::Str(), "Selected", selected, false, false).ok() && selected && selected->items() > 1)
      name = selected->get(VX::Str("Arena"), 1).text();
  }
  // arenaCheck gets either a name or a definition, and with no arena given and none selected, an
  // empty name and no definition.
  status = VX::arenaCheck(name, definition);
  if (status.ok())
    result.Set(true);
  else
    result.Set(status.message(false).str());
  return status;
}

}  // namespace XLGrid::Inner
