// Makes revision 2 of the plain-text protocol known to the protocol factory while this plug-in loads, and
// takes it away while it unloads.
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextProtocol.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextRegistration.h"

namespace VX {
namespace {
plaintext::ProtocolRegistration<PlainTextProtocol> registration("2020/11/18 19:32:30");
}  // namespace
}  // namespace VX
