/*
 * Default bodies for Sink's optional slots. Table writes, reads and execute report "Not
 * implemented", and genre and categories keep nothing. take charges bytes against the limit kept
 * in the header.
 */
#include "stream/Sink.h"

#include <string>

#include "table/Table.h"

namespace VX {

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

Status Sink::take(std::size_t bytes) {
  // The first test keeps the subtraction from wrapping. With limit 100 and 90 taken, 10 bytes pass
  // and 11 fail. If taken already exceeds a lowered limit, every call fails, even one for 0 bytes.
  if (m_taken > m_limit || bytes > m_limit - m_taken)
    return Status::makeError(Str("Unable to save: it would write more than the ") + Str(std::to_string(m_limit)) +
                             " bytes its table may write");
  m_taken += bytes;
  return Status();
}

}  // namespace VX
