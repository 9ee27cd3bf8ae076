#include "stream/Sink.h"

#include "table/Table.h"

namespace VX {

namespace {}  // namespace

Sink::~Sink() = default;

Status Sink::write(Ptr<Table const> const&, bool) { return Status::makeError("Table write Not implemented"); }
Status Sink::read(Str const&, Ptr<Table>&) const { return Status::makeError("Not implemented"); }
Status Sink::read(Ptr<Table>&) { return Status::makeError("Not implemented"); }
Status Sink::execute(Str const&, Ptr<Table const> const&, Ptr<Table>&) const {
  return Status::makeError("Not implemented");
}
Str Sink::genre() const { return Str(); }
void Sink::genre(Str const&) {}
Ptr<Table> Sink::categories() const { return Ptr<Table>(); }
void Sink::categories(Ptr<Table>&) {}

}  // namespace VX
