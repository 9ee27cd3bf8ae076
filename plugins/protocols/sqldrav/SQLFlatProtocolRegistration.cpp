// SQLFlatProtocol.1: registers the single-table SQL protocol while the library loads and takes it away while
// the library unloads.
#include "include/LibraryFactory.h"
#include "plugins/protocols/sqldrav/SQLFlatProtocol.h"

namespace VX {
namespace {
PluginRegistration<Protocol, SQLFlatProtocol> registration("SQLFlat", 1, "2020/11/18 19:33:08");
}  // namespace
}  // namespace VX
