#pragma once
// Sink: the channel between a protocol and the place where a table's encoded form lives. Besides text
// output and stream input it carries the database operations with harmless defaults, so protocols and
// end points can work through this base whatever the sink is.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT Sink {
public:
  Sink() = default;
  Sink(Sink const&) = default;
  Sink& operator=(Sink const&) = default;
  virtual ~Sink();

  // Delivers the next piece of encoded text exactly as given; nothing is added between pieces.
  virtual Status write(Str const& text, bool flag) = 0;
  // Delivers a whole table in the sink's own form (only a database sink has one).
  virtual Status write(Ptr<Table const> const& table, bool flag);
  virtual Status read(Str const& query, Ptr<Table>& result) const;
  virtual Status read(Ptr<Table>& result);
  // Hands out an input stream at the next unread character; the stream stays owned by the sink.
  virtual Status read(std::istream*& stream) = 0;
  virtual Status execute(Str const& procedure, Ptr<Table const> const& parameters, Ptr<Table>& result) const;
  // Makes the stored text readable again from its first character.
  virtual Status reset() = 0;
  virtual Status writeHeader(Str const& text, bool flag) = 0;
  virtual Status writeTrailer(Str const& text, bool flag) = 0;
  // The database table a sink works on and the column/value filter that selects one object.
  virtual Str genre() const;
  virtual void genre(Str const& genre);
  virtual Ptr<Table> categories() const;
  virtual void categories(Ptr<Table>& filter);

  // The most bytes of text the writes of one save may deliver: a writer that has weighed its table hands the
  // sink the most the table may write, and a sink that enforces it (the file sink, the SQL sink's rows)
  // refuses the write that would pass it, whatever the weighing said. The lowest limit given holds: a limit
  // never rises, but by allowHeld. None at first.
  void limit(std::size_t bytes) noexcept {
    if (bytes < m_limit) m_limit = bytes;
  }
  std::size_t limit() const noexcept { return m_limit; }
  // Raises the limit by bytes the writer is about to deliver for texts its table holds and writes once (the
  // saved table's own, which a weighing that found room enough leaves unread: TablePathCount::leaveSavedTexts).
  void allowHeld(std::size_t bytes) noexcept { m_limit = m_limit > SIZE_MAX - bytes ? SIZE_MAX : m_limit + bytes; }

protected:
  // Counts bytes about to be delivered against the limit: OK, or without counting them the error "Unable to
  // save: it would write more than the N bytes its table may write".
  Status take(std::size_t bytes);
  // The bytes counted so far.
  std::size_t taken() const noexcept { return m_taken; }

private:
  std::size_t m_limit = SIZE_MAX;
  std::size_t m_taken = 0;
};

}  // namespace VX
