#pragma once
// StreamSpecification: one storage request made concrete. Built from a Dravel name, the arena definitions
// (the "Stream" property set) and an attribute set, then overridden by a moniker, it names the arena (and so
// its end point, location, protocol and revisions), the genre and its categories, the name, the edition and
// the object type of one save, load or listing.
//
// Moniker (short form), each suffix optional:
//   [Arena:]\\Genre[!GenreRevision]{\Category[[XPath]]}[#Name][?Edition][=Type][&FallbackArena][/Protocol[.Revision]]
//
// Arena definitions: one row (item) per arena under "Arena", "Base", "EndPoint", "EndPoint Revision",
// "Protocol", "Protocol Revision", "Selection" ("Selected" marks the default arena) and "Fallback Arena".
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT StreamSpecification {
public:
  // name set, then setAttributeSet(attributeSet), or of the defaults table when attributeSet is empty; that
  // Status is dropped (a failed arena look-up leaves the arena fields empty). Throws what arena resolution throws.
  StreamSpecification(Str const& name, Ptr<Table>& defaults, Ptr<Table>& attributeSet);
  // Parses the moniker; throws Except (source "streamspecification") unless the result is OK.
  StreamSpecification(Str const& shortForm, Ptr<Table>& defaults);
  StreamSpecification(StreamSpecification const& other);
  StreamSpecification(StreamSpecification&& other) noexcept;
  StreamSpecification& operator=(StreamSpecification const& other);
  StreamSpecification& operator=(StreamSpecification&& other) noexcept;
  // Virtual because the class has virtual operations and may be destroyed through a base pointer.
  virtual ~StreamSpecification();

  // Reads "Persistence" of the attribute set (name, type, edition for an edition type, genre class, genre, genre
  // revision; categories appended), then resolves the current arena (flag: type "CSV"). An empty pointer is OK.
  virtual Status setAttributeSet(Ptr<Table>& attributes);
  // Writes the attribute set ("Attribute Set" when out is empty) with its "Persistence" tree; always OK.
  virtual Status getAttributeSet(Ptr<Table>& out) const;
  // Parses a whole moniker over this specification; the first failure stands, later steps still run.
  virtual Status processShortFormSpecification(Str const& moniker);

  Str const& arena() const { return m_arena; }
  Str const& arenaLocation() const { return m_arenaLocation; }
  Str const& protocolName() const { return m_protocolName; }
  int protocolRevision() const { return m_protocolRevision; }
  Str const& endPointName() const { return m_endPointName; }
  int endPointRevision() const { return m_endPointRevision; }
  Str const& genre() const { return m_genre; }
  Str const& genreClass() const { return m_genreClass; }
  Str const& name() const { return m_name; }
  Str const& type() const { return m_type; }
  int genreRevision() const { return m_genreRevision; }
  int edition() const { return m_edition; }
  bool audit() const { return m_audit; }
  std::vector<Str> const& categories() const { return m_categories; }
  std::vector<Str> const& categoryPaths() const { return m_categoryPaths; }
  // True when the protocol came from a moniker.
  bool overridden() const { return m_overridden; }
  // The fallback arena; empty when it names this arena itself (ignoring case).
  Str fallbackArena() const;
  Ptr<Table> const& defaults() const { return m_defaults; }

  void genre(Str const& genre) { m_genre = genre; }
  void genreRevision(int revision) { m_genreRevision = revision; }
  void name(Str const& name) { m_name = name; }
  void edition(int edition) { m_edition = edition; }
  // Nothing clears the flag.
  void setAudit() { m_audit = true; }
  // The object type ("Dravels", "CSV", "Attributes", "Editions").
  void type(Str const& type) { m_type = type; }
  // The write protocol, as a moniker's "/" names it (not marked overridden).
  void protocol(Str const& name, int revision) {
    m_protocolName = name;
    m_protocolRevision = revision;
  }

  // setArena(name, type == "CSV").
  Status arena(Str const& name);
  // Arena resolution: the last row of the defaults whose "Arena" is name (the "Selected" row for an empty
  // name) fills the arena fields; the protocol only when takeProtocol is set, none is set yet or the end point
  // changes. "No default settings supplied", "Arena '<name>' not found"; throws Except for a row without a
  // readable "Arena", "Base", "EndPoint" or (when taken) "Protocol".
  Status setArena(Str const& name, bool takeProtocol);
  // Replaces the categories and their paths by those of a category text (Category[XPath]\Category...).
  Status categories(Str const& text);
  // Non-empty "XPath" levels of the genre's category table replace the category paths (the counts must
  // agree); paths becomes a table "CategoryPaths" listing the paths under "XPath" (empty after a mismatch).
  Status setCategoryPath(Ptr<Table>& paths);
  // Each category against the table's values at its level's "XPath" (ignoring case); levels with an empty
  // "Type" or "XPath" are skipped. Messages name the value, the category, the type or the missing depth.
  Status checkCategories(Ptr<Table> const& definitions, Ptr<Table> const& table) const;

private:
  // Step 4 of the moniker: the suffix part, cut from its end in the order protocol, fallback, type, edition, name.
  void processSuffixes(Str suffixes, Status& result);

  Ptr<Table> m_defaults;
  Str m_arena;
  Str m_arenaLocation;
  Str m_fallbackArena;
  Str m_endPointName;
  int m_endPointRevision = -1;
  Str m_protocolName;
  bool m_overridden = false;
  int m_protocolRevision = -1;
  Str m_genreClass;
  Str m_genre;
  std::vector<Str> m_categories;
  std::vector<Str> m_categoryPaths;
  int m_genreRevision = -1;
  bool m_audit = false;
  int m_edition = -1;
  Str m_name;
  Str m_type;
};

}  // namespace VX
