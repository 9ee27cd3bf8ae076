// A test plug-in that registers the plain-text protocol's name and revision from a file of another name. It reads
// and writes nothing, so a save or load that reached it would fail.
#include "include/LibraryFactory.h"
#include "stream/Protocol.h"

namespace VX {
namespace {
class Shadow : public Protocol {};
PluginRegistration<Protocol, Shadow> registration("PlainText", 2, "2026/01/01 00:00:00");
}  // namespace
}  // namespace VX
