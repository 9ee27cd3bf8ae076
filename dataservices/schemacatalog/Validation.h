#pragma once
// Validation: the base class of Validation plug-ins, loaded through LibraryFactory<Validation> from the file
// <Name>Validation.<Revision> in the plug-in location and named by the validation data ("Context
// Validation", "Context Revision"). A plug-in overrides context and action, or keeps the base ones, which
// hand over to the ContextValidation and ContextAction registered for the path.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/LibraryBase.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT Validation : public LibraryBase {
public:
  explicit Validation(int id);
  Validation(Validation const&);
  Validation& operator=(Validation const&);
  ~Validation() override;

  // Runs the ContextValidation registered under the path without item numbers ("/Trades/Notional" for
  // Trades[2]/Notional); OK when none is registered.
  virtual Status context(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                         Ptr<Table const>& schema, Ptr<Table const> const& types, Ptr<Table>& errors, bool permissive);
  // When the sub-table of before at the path's parent differs from after, runs the ContextAction registered
  // under the path without item numbers; otherwise (or when none is registered) does nothing. OK.
  virtual Status action(Ptr<Table const> const& before, Ptr<Table const> const& after, Str const& path, Ptr<Table>& out,
                        Ptr<Table const> const& types, Ptr<Table>& errors);
  // The path unchanged.
  virtual Str stripPath(Str const& path);

protected:
  // For plug-ins' own use; the catalogue never reads it.
  Ptr<Table> data;
};

}  // namespace VX
