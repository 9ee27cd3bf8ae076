// The plug-in libraries of a kind, and the protocols an end point writes with.
#include "dataservices/propertyservice/DataServices.h"
#include "include/LibraryFactory.h"
#include "stream/EndPoint.h"
#include "stream/Protocol.h"
#include "table/Except.h"
#include "table/Table.h"

namespace VX {

Status tableEnumerateLibraries(Str const& kind, Str const& filePattern, Ptr<Table>& result) {
  // The kind names the plug-in files and the listing's "File" column: pass it in its own spelling.
  if (kind.compare(Str("EndPoint"), true) == 0)
    return LibraryFactory<EndPoint>::enumerate(Str("EndPoint"), filePattern, result);
  if (kind.compare(Str("Protocol"), true) == 0)
    return LibraryFactory<Protocol>::enumerate(Str("Protocol"), filePattern, result);
  return Status::makeError(Str("Unable to find class type"));
}

Status tableEndPointProperties(Str const& endPoint, int revision, Ptr<Table>& result) {
  Status status;
  try {
    Ptr<EndPoint> made = LibraryFactory<EndPoint>::create(endPoint, revision);
    if (!made.isNull()) return made->protocols(result);
    status << "Unable to load EndPoint " << endPoint << " Version " << revision;
  } catch (Except const& e) {
    status << e.report.message(false);
  }
  return status;
}

}  // namespace VX
