// Makes revision 2 of the plain-text protocol known to the protocol factory while this plug-in loads, and
// takes it away while it unloads.
#include "include/LibraryFactory.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextProtocol.h"

namespace VX {
namespace {
PluginRegistration<Protocol, PlainTextProtocol> registration("PlainText", PlainTextProtocol::Revision,
                                                             "2020/11/18 19:32:30");
}  // namespace
}  // namespace VX
