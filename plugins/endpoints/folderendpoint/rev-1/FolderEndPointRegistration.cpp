// Makes the folder end point known to the end point factory while this plug-in loads, and takes it away
// while it unloads.
#include "include/LibraryFactory.h"
#include "plugins/endpoints/folderendpoint/rev-1/FolderEndPoint.h"

namespace VX {
namespace {
PluginRegistration<EndPoint, FolderEndPoint> registration("Folder", 1, "2020/11/18 19:32:46");
}  // namespace
}  // namespace VX
