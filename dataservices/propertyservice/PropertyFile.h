#pragma once
// One property file: the table stored at a location (XLGrid/XLGridProperties.tbl in the default arena form) and
// that table with the property files it references merged in. Internal to PropertyService: reached only through
// Properties, which keeps one per location. Every table handed out is a deep copy; the cached tables are copies
// too, never a table a protocol plug-in made (plug-ins may be unloaded while this object lives).
//
// The property table holds one set per key, its table in item 1: "Configuration" (table "File Location":
// "Location"), "Library" (table "Plugins": "Type", "Name", "Location", "Revision", "Domain") and "Stream" (the
// arena definitions).
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "table/Ptr.h"

namespace VX {

class Table;

// A set of a property file that could not be copied (more than memory holds), and why.
struct LeftOutSet {
  Str set;
  Str location;  // the file's
  Str why;
  // "Property set 'SET' of LOCATION is left out: WHY".
  Str text() const;
};

class PropertyFile {
public:
  explicit PropertyFile(Str const& location);
  virtual ~PropertyFile();

  // A copy of the set (the whole table for an empty name) of the own table (local) or the merged one, reading
  // the file and its references on first use (a file that cannot be read is tried once). At the default location any
  // failure gives the built-in defaults, but for a set the read needs that was left out: that is an error naming it
  // (the first, and how many more), at any location. A read needs the set of that name of each file it reads and,
  // when merged, the "Configuration" set of each (its references are not followed without it); the whole table
  // needs every set, and those left out of this copy.
  // Throws when the property file's stream cannot be made.
  Status get(Ptr<Table>& out, Str const& propertySet, bool local);
  // Stores properties as the set (each set it holds for an empty name) and writes the file; an empty or rowless
  // table resets that set (the whole file for an empty name) to the built-in defaults. A set the file holds that
  // was left out of the own table, and that this write does not replace, refuses the write, named, as the file
  // written would lose it. out: a copy of the table as stored, also after a failure.
  Status setDefaults(Ptr<Table> const& properties, Str const& propertySet, Ptr<Table>& out);
  // out: a copy of the own table, read on first use, for the merge of a file that references this one; leftOut
  // gains the sets left out of it, in the file's order. At the default location a file that cannot be read gives
  // the built-in defaults. Throws as get does.
  Status own(Ptr<Table>& out, std::vector<LeftOutSet>& leftOut);
  // Reads the own table; OK or the stream's failure. A set that cannot be copied is left out of it and noted.
  Status load();
  // Writes the own table, audited, so the previous file is kept as an edition.
  Status save();
  // Merges the files named under "Configuration" into the own table, and the files they name, depth first and
  // each once, in reading order: per set, a later file's rows whose first value no earlier file holds come before
  // the earlier files' rows. A file that cannot be read is logged; one met again on its own way down is noted as
  // a reference cycle. The sets left out of the files read are kept, for the reads that need them.
  Status readReferences();
  // Keeps only the first "Selected" and the first "Dictionary" mark of this read; the latter names the
  // dictionary arena.
  Status markSelections(Ptr<Table>& properties);
  // The built-in set (the table "Defaults" for an empty name; an empty "Defaults" for an unknown one).
  static Status defaults(Ptr<Table>& out, Str const& propertySet, Str const& location);
  // The user's roaming application-data folder + "/" + the maker's name, read now.
  static Str defaultLocation();

  Str const& location() const { return m_location; }
  Str const& dictionaryArena() const { return m_dictionaryArena; }
  // Forgets the merged table, so the next read merges the references again.
  void dropMerged() { m_merged.reset(); }

private:
  Status makeAttributes(Ptr<Table>& attributes, bool audit) const;

  Ptr<Table> m_merged;
  Ptr<Table> m_own;
  Str m_location;
  Str m_dictionaryArena;
  // Shared by the own table and every referenced table of one read.
  bool m_selectedSeen = false;
  bool m_dictionarySeen = false;
  // Set while the references are merged: a fetch of this file then answers its own table.
  bool m_merging = false;
  // A read of the file failed, with this status, and is not tried again by this object.
  bool m_unreadable = false;
  Status m_readFailure;
  // The sets of the stored file left out of the own table, in the file's order.
  std::vector<LeftOutSet> m_leftOut;
  // The sets left out of the files the merged table was made of: the own ones, then each referenced file's, in
  // reading order.
  std::vector<LeftOutSet> m_mergedLeftOut;
};

}  // namespace VX
