#pragma once
// FolderEndPoint: the default end point. An arena is a folder tree: one folder per genre, one nested
// folder per category, one file per table named after it with the protocol's suffix, and for audited
// genres a hidden folder per table holding its numbered editions.
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "plugins/endpoints/pathendpoint/PathEndPoint.h"
#include "stream/Protocol.h"
#include "stream/Sink.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT FolderEndPoint : public PathEndPoint {
public:
  FolderEndPoint();
  FolderEndPoint(FolderEndPoint const& other);
  FolderEndPoint& operator=(FolderEndPoint const& other);
  ~FolderEndPoint() override;

  // OK when the root folder exists.
  Status checkArena() override;
  // The listings: a table named after the listing with one index of the same key, one item per entry.
  Status getGenres(Ptr<Table>& result) const override;
  Status getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& categoryPaths,
                       Ptr<Table>& result, Str const& type) const override;
  Status getObjects(Ptr<Table const> const& genre, Str const& type, Ptr<Table>& result,
                    Str const& filter) const override;
  Status getEditions(Ptr<Table const> const& genre, Str const& name, Ptr<Table>& result) const override;
  // Adds the protocols that write for this end point under "Protocol Classes".
  Status getAttributes(Ptr<Table>& attributes) const override;

  // The file suffix for an object type written with the protocol (which may be empty).
  static Str fileSuffix(Str const& type, Ptr<Protocol> const& protocol);

protected:
  Status getLatestEdition(Str const& folder, Str const& name, Ptr<Protocol> protocol, int& edition) const override;
  Status createDirectory(Str const& path, bool mustExist, bool hidden) const override;
  Status createMoniker(Ptr<Table const> genre, Str& folder) const override;
  Ptr<Sink> createSink(Ptr<Protocol> protocol, Str const& folder, Str const& name, Str const& type) const override;
  Str getUser() const override;

private:
  Status listDirectory(Str const& path, Str const& type, Str const& listName, bool directories, bool byTime,
                       Ptr<Table>& out, bool skipHidden) const;
};

}  // namespace VX
