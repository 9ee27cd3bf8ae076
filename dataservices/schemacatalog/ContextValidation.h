#pragma once
// Checks and actions that depend on where in a table a change happens. A Validation plug-in registers them
// with the two factories below under the item-free paths they serve ("/Trades/Notional"), and takes them away
// while its library unloads (deRegisterVendor).
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/Ptr.h"

namespace VX {

class ContextValidation;
class ContextAction;
class Table;

template <>
struct FactoryKind<ContextValidation> {
  static constexpr char const* typeText = "class VX::ContextValidation";
};
template <>
struct FactoryKind<ContextAction> {
  static constexpr char const* typeText = "class VX::ContextAction";
};

}  // namespace VX

VX_FACTORY_SINGLETON_DECLARE(VX::ContextValidation)
VX_FACTORY_SINGLETON_DECLARE(VX::ContextAction)

namespace VX {

class VX_EXPORT ContextValidation {
public:
  ContextValidation();
  ContextValidation(ContextValidation const&);
  ContextValidation& operator=(ContextValidation const&);
  virtual ~ContextValidation();

  Str const& name() const { return m_name; }
  void name(Str const& name) { m_name = name; }

  // The check of the sub-table current found at path in base; the base does nothing and answers OK.
  virtual Status validate(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                          Ptr<Table const>& schema, Ptr<Table const> const& types, Ptr<Table>& errors, bool permissive);
  // The schema's rules for current, one level deep (SchemaCatalog::ValidateATable); rows go into errors.
  virtual Status validateAll(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                             Ptr<Table const>& schema, Ptr<Table const> const& types, Ptr<Table>& errors,
                             bool permissive);

  // Appends one row (Xpath, Validation Failure, Index, Index2, Blocking as 1 or 0) to errors, making the
  // table "Error Set" when errors is empty and each column when it is missing. Always OK.
  static Status errorMessage(Ptr<Table>& errors, Str const& xpath, Str const& failure, Str const& index, bool blocking,
                             Str const& index2);

private:
  Str m_name;
};

class VX_EXPORT ContextAction {
public:
  ContextAction();
  ContextAction(ContextAction const&);
  ContextAction& operator=(ContextAction const&);
  virtual ~ContextAction();

  // The action for a change of the sub-table at path from before to after; the base does nothing and
  // answers OK.
  virtual Status action(Ptr<Table const> const& before, Ptr<Table const> const& after, Str const& path, Ptr<Table>& out,
                        Ptr<Table const> const& types, Ptr<Table>& errors);
};

// The context validations by item-free path, revision -1; one registry per process, in this library.
class VX_EXPORT ContextValidationFactory : public Factory<ContextValidation> {
public:
  // A new object of the vendor registered under name with revision -1; throws Except when there is none.
  static Ptr<ContextValidation> create(Str const& name);
  static Status registerVendor(Str const& name, int revision, Ptr<Vendor<ContextValidation>> vendor);
  // Made by a plug-in's registration object while its library unloads.
  static Status deRegisterVendor(Str const& name, int revision);
  static Status list(std::vector<Str>& keys);
};

// The context actions by item-free path, revision -1; one registry per process, in this library.
class VX_EXPORT ContextActionFactory : public Factory<ContextAction> {
public:
  // A new object of the vendor registered under name with revision -1; throws Except when there is none.
  static Ptr<ContextAction> create(Str const& name);
  static Status registerVendor(Str const& name, int revision, Ptr<Vendor<ContextAction>> vendor);
  // Made by a plug-in's registration object while its library unloads.
  static Status deRegisterVendor(Str const& name, int revision);
  static Status list(std::vector<Str>& keys);
};

}  // namespace VX
