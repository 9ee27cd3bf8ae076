#pragma once
// Sink: the channel between a protocol and the place where a table's encoded form lives. Besides text
// output and stream input it carries the database operations with harmless defaults, so protocols and
// end points can work through this base whatever the sink is.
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
};

}  // namespace VX
