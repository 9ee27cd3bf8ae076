// SQLDravelProtocol.1: registers the nested-table SQL protocol while the library loads and takes it away while
// the library unloads.
#include "include/LibraryFactory.h"
#include "plugins/protocols/sqldravel/rev-1/SQLDravelProtocol.h"

namespace VX {
namespace {
PluginRegistration<Protocol, SQLDravelProtocol> registration("SQLDravel", 1, "2020/11/18 19:33:11");
}  // namespace
}  // namespace VX
