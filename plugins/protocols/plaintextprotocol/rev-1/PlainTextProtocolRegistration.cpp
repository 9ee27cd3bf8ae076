// Makes revision 1 of the plain-text protocol known to the protocol factory while this plug-in loads, and
// takes it away while it unloads.
#include "include/LibraryFactory.h"
#include "plugins/protocols/plaintextprotocol/rev-1/PlainTextProtocol.h"

namespace VX {
namespace {
PluginRegistration<Protocol, PlainTextProtocol> registration("PlainText", PlainTextProtocol::Revision,
                                                             "2020/11/18 19:33:21");
}  // namespace
}  // namespace VX
