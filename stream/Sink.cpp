#include "stream/Sink.h"

#include "table/Table.h"

namespace VX {

namespace {
Status refuse(char const* text) { return Status(Str(text), Status::error, -1); }
}  // namespace

Sink::~Sink() = default;

Status Sink::write(Ptr<Table const> const&, bool) { return refuse("Table write Not implemented"); }
Status Sink::read(Str const&, Ptr<Table>&) const { return refuse("Not implemented"); }
Status Sink::read(Ptr<Table>&) { return refuse("Not implemented"); }
Status Sink::execute(Str const&, Ptr<Table const> const&, Ptr<Table>&) const { return refuse("Not implemented"); }
Str Sink::genre() const { return Str(); }
void Sink::genre(Str const&) {}
Ptr<Table> Sink::categories() const { return Ptr<Table>(); }
void Sink::categories(Ptr<Table>&) {}

}  // namespace VX
