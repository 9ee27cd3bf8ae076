#pragma once
// PathEndPoint: the end point for tables kept as files. It carries out saving and loading (the genre
// checks, the edition copy, the protocol chosen from a file's first line) and leaves the layout of folders
// and files to a derived class, which supplies the folder of a genre, folder creation, the sink for one
// file and the latest edition.
#include <istream>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "plugins/endpoints/pathendpoint/EditionNote.h"
#include "stream/EndPoint.h"
#include "stream/Protocol.h"
#include "stream/Sink.h"
#include "table/Ptr.h"

namespace VX {

class EditionLock;
class Table;

class VX_EXPORT PathEndPoint : public EndPoint {
public:
  PathEndPoint();
  explicit PathEndPoint(Str const& root);
  PathEndPoint(PathEndPoint const& other);
  PathEndPoint& operator=(PathEndPoint const& other);
  ~PathEndPoint() override;

  // createDirectory(root, mustExist, false). The folders open(false) makes belong to the save that follows.
  Status open(bool mustExist) override;
  Status close() const override;
  // Writes the table's file, and first its edition copy when the genre numbers editions. The files
  // written replace what was there only once the protocol has written both whole: the edition is put in
  // place first, then the table's file, and an edition whose table's file could not follow is taken back, so
  // a failed save commits no edition and uses no edition number. The edition number's choice and both
  // commits hold the table's edition lock: saves of one table follow one another, and the table's file
  // ends at the latest edition. A save waits for the lock while other saves of the table take it in turn; when one
  // save has held it for Bounds::SaveWaitMilliseconds, the waiting save answers "Unable to save <name> : another
  // save of <name> holds its editions". A save whose edition folder is to be made in a folder that is another
  // table's edition folder, held by a save of that table for as long, answers "Unable to save <name> : a save of
  // <other> holds <folder>" ("another save" where the holder names itself nowhere). A save whose edition folder was
  // removed or replaced while it held the lock commits nothing: "Unable to save <name> : its edition folder <folder>
  // was removed or replaced while this save held it". A save killed between the commits is finished by the next save of
  // the table that takes the lock, while the table's file still holds what the killed save found (its size and
  // bytes, whatever its times and whatever was done to its mode, owner or links, wherever the folder was copied); a
  // save that cannot read the table's file to tell is refused, naming it, and leaves the note; every save of that
  // file settles such a note before it commits. A save that fails or throws removes the
  // folders it made (and those of the open(false) before it) that are still empty and that no other save holds. Throws
  // Except "Updates to editions not permitted" for type Editions, "Genre details not found" for a persistence table
  // without a genre, "No name specified for file save operation" for one without a name, and whatever
  // processAudit and createMoniker throw.
  Status save(Ptr<Table>& persistence, Ptr<Table>& table, Str const& type) const override;
  // Reads the table's file (or the edition the persistence table names) with the protocol its first line names,
  // or else the one the persistence table's "Protocol" and "Revision" hint at. While a save of the table is between
  // its commits (or was killed there) and its edition is in place, the latest, that edition's file is read instead:
  // a load never waits for a save. Throws Except "Genre details not found" for a persistence table without a genre,
  // "Protocol name '<name>' is not the name of a protocol" for a name that is no plain name, and whatever
  // createMoniker throws. A protocol that reads only from a database answers "Protocol <name> cannot read files".
  // A table's file that is there but cannot be opened answers "Unable to read file <path> : <reason>. ", no hint
  // being tried.
  // Every load that leaves no table appends "Dravel not created using Protocol <name>:<revision>" to its result,
  // with no separator.
  Status load(Ptr<Table>& persistence, Ptr<Table>& table, Str const& type) const override;
  Status getGenres(Ptr<Table>& result) const override;
  Status getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& categoryPaths,
                       Ptr<Table>& result, Str const& type) const override;
  Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result,
                    Str const& filter) const override;
  Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>& result) const override;
  // The root with its links resolved becomes the end point's root; with a link that cannot be resolved the root
  // is taken as written and the failure is answered.
  Status setRoot(Str const& arena, Str const& root) override;
  // Adds "EndPoint Name" and, with a write protocol, "Protocol" as further items.
  Status getAttributes(Ptr<Table>& attributes) const override;
  // The protocol named by the sink's first line: a plain-text header, an XML declaration whose root
  // element "Dravel" names it, or a JSON document starting with the key "Dravel". A first line without
  // a line end leaves name as it was.
  virtual Status getReadProtocolName(Ptr<Sink>& sink, Str& name, int& revision) const;

protected:
  Status canValidate(Ptr<Table>& attributes, Ptr<Table>& categories, Str& text, Str& className, Str& schema,
                     int& schemaEdition) override;
  Str genreAttributesLocation() const override;
  Status getLatestEdition(Str const& folder, Str const& name, Ptr<Protocol> protocol, int& edition) const override;
  // What a derived class supplies.
  virtual Status createDirectory(Str const& path, bool mustExist, bool hidden) const;
  // The folder of the genre. The base throws Except "Unsupported End Point Type to invoke CreateMoniker".
  virtual Status createMoniker(Ptr<Table const> genre, Str& folder) const;
  virtual Ptr<Sink> createSink(Ptr<Protocol> protocol, Str const& folder, Str const& name, Str const& type) const;
  virtual Str getUser() const;
  virtual Str genreAuditLocation() const;

  // The three forms of a first line; each answers whether the line is of its form.
  bool isTextProtocol(std::istream& in, Str const& line, Str& name, int& revision) const;
  bool isXMLProtocol(std::istream& in, Str const& line, Str& name, int& revision) const;
  bool isJSONProtocol(std::istream& in, Str const& line, Str& name, int& revision) const;

private:
  // Takes the lock on the table's edition folder (made first when make is set; without it a missing folder
  // is left so, unlocked), waiting for another save's for a bounded time, then settles what a save killed
  // between its two commits left: the edition its note names becomes the file the note names while that is
  // still as the note found it and the edition is the latest, and the note goes.
  Status lockEditions(EditionLock& lock, Str const& folder, Str const& name, bool make) const;
  // The name (without its folder) of the file a sink of this end point gives for name and type in folder;
  // empty for a sink that is no file.
  Str fileName(Str const& folder, Str const& name, Str const& type) const;
  // The note of that name in the table's edition folder, if any; a bare one an earlier build left is taken as
  // naming the table's own file and its edition. A note naming other files than the table's own file (the one
  // its type Object is saved as) and that file's edition names nothing.
  bool findNote(Str const& folder, Str const& name, EditionNote::Name which, EditionNote& note) const;
  // Writes one file through a new sink, which the caller commits once every file of the save is written.
  Status writeFile(Str const& folder, Str const& name, Str const& type, Ptr<Table>& persistence, Ptr<Table>& table,
                   bool edition, Ptr<Sink>& sink) const;

  // The folders the last open(false) made on the way to the root, outermost first, until a save takes them.
  mutable std::vector<Str> rootFolders;
};

}  // namespace VX
