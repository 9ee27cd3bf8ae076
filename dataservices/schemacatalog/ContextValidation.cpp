/*
 * Defines the base context-validation and context-action classes and the two factories that hold
 * their vendors by name. The base validate and action do nothing and return OK, validateAll hands
 * its arguments to SchemaCatalog::ValidateATable, and errorMessage appends one row to an error
 * table. Each factory's create and deRegisterVendor fetch the registry through singleton() and
 * fall back to an empty pointer or OK when there is none, while registerVendor and list go
 * straight to the Factory base.
 */
#include "dataservices/schemacatalog/ContextValidation.h"

#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

VX_FACTORY_SINGLETON(VX::ContextValidation, VX::ContextValidationFactory)
VX_FACTORY_SINGLETON(VX::ContextAction, VX::ContextActionFactory)

namespace VX {

ContextValidation::ContextValidation() = default;
ContextValidation::ContextValidation(ContextValidation const&) = default;
ContextValidation& ContextValidation::operator=(ContextValidation const&) = default;
ContextValidation::~ContextValidation() = default;

Status ContextValidation::validate(Ptr<Table const> const&, Ptr<Table const> const&, Str const&, Ptr<Table const>&,
                                   Ptr<Table const> const&, Ptr<Table>&, bool) {
  return Status();
}

Status ContextValidation::validateAll(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                                      Ptr<Table const>& schema, Ptr<Table const> const& types, Ptr<Table>& errors,
                                      bool permissive) {
  // The arguments are reordered for the catalogue call: path moves after types, and permissive
  // moves before errors.
  return SchemaCatalog::ValidateATable(base, current, schema, types, path, permissive, errors);
}

Status ContextValidation::errorMessage(Ptr<Table>& errors, Str const& xpath, Str const& failure, Str const& index,
                                       bool blocking, Str const& index2) {
  // A null errors gets a fresh "Error Set" table, so a caller can pass an empty pointer on the
  // first failure and keep the same pointer for later rows.
  if (errors.isNull()) errors = makePtr<Table>(Str("Error Set"));
  Table& rows = *errors;
  // Each of the five columns is written at npos, so one call adds one item to each column. They
  // share an item number only while every column has been filled the same number of times.
  rows.at(Str("Xpath"), npos) = Cell(xpath);
  rows.at(Str("Validation Failure"), npos) = Cell(failure);
  rows.at(Str("Index"), npos) = Cell(index);
  rows.at(Str("Index2"), npos) = Cell(index2);
  // Blocking is stored as the number 1.0 or 0.0, not as a boolean cell.
  rows.at(Str("Blocking"), npos) = Cell(blocking ? 1.0 : 0.0);
  return Status();
}

ContextAction::ContextAction() = default;
ContextAction::ContextAction(ContextAction const&) = default;
ContextAction& ContextAction::operator=(ContextAction const&) = default;
ContextAction::~ContextAction() = default;

Status ContextAction::action(Ptr<Table const> const&, Ptr<Table const> const&, Str const&, Ptr<Table>&,
                             Ptr<Table const> const&, Ptr<Table>&) {
  return Status();
}

// The registries are the singletons these classes define, so the casts below are exact.
Ptr<ContextValidation> ContextValidationFactory::create(Str const& name) {
  auto* factory = static_cast<ContextValidationFactory*>(singleton());
  // Without a registry, create answers an empty pointer instead of calling into it. Revision -1 is
  // the only revision create asks for.
  return factory ? factory->internalCreateObject(name, -1) : Ptr<ContextValidation>();
}
Status ContextValidationFactory::registerVendor(Str const& name, int revision, Ptr<Vendor<ContextValidation>> vendor) {
  return Factory<ContextValidation>::registerVendor(name, revision, vendor);
}
Status ContextValidationFactory::deRegisterVendor(Str const& name, int revision) {
  auto* factory = static_cast<ContextValidationFactory*>(singleton());
  // Without a registry there is nothing to remove, so the answer is OK.
  return factory ? factory->internalDeRegister(name, revision) : Status();
}
Status ContextValidationFactory::list(std::vector<Str>& keys) { return Factory<ContextValidation>::list(keys); }

Ptr<ContextAction> ContextActionFactory::create(Str const& name) {
  // Same pattern as ContextValidationFactory::create, against the action registry.
  auto* factory = static_cast<ContextActionFactory*>(singleton());
  return factory ? factory->internalCreateObject(name, -1) : Ptr<ContextAction>();
}
Status ContextActionFactory::registerVendor(Str const& name, int revision, Ptr<Vendor<ContextAction>> vendor) {
  return Factory<ContextAction>::registerVendor(name, revision, vendor);
}
Status ContextActionFactory::deRegisterVendor(Str const& name, int revision) {
  auto* factory = static_cast<ContextActionFactory*>(singleton());
  return factory ? factory->internalDeRegister(name, revision) : Status();
}
Status ContextActionFactory::list(std::vector<Str>& keys) { return Factory<ContextAction>::list(keys); }

}  // namespace VX
