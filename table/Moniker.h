#pragma once
// A named reference in text form. The base answers its name as its moniker; derived kinds (the table
// handle) build their own text on top of that.
#include "base/Str.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT Moniker {
public:
  Moniker();
  explicit Moniker(Str const& name);
  Moniker(Moniker const&) = default;
  Moniker& operator=(Moniker const&) = default;
  virtual ~Moniker();

  // Sets the name and answers the moniker text through the (overridable) moniker().
  virtual Str create(Str const& name);
  virtual Str moniker();
  virtual Str name();
  virtual bool checkMoniker(Str const& text) const;
  // The stored name, read without going through the overridable name().
  Str const& baseName() const noexcept { return m_name; }

protected:
  // Stores nothing in the base: derived handles rely on moniker() answering the name.
  void moniker(Str const& text);
  void name(Str const& text) { m_name = text; }

private:
  Str m_name;
};

}  // namespace VX
