// TestValidation.1: a Validation plug-in ("Test", revision 1) that keeps the base context and action and
// registers, under the item-free paths they serve, a context validation for "/Trades" (the schema's rules for
// the trade, then a row of its own) and a context action for "/Trades/Notional" (a row into its errors).
#include "dataservices/schemacatalog/ContextValidation.h"
#include "dataservices/schemacatalog/Validation.h"
#include "include/LibraryFactory.h"

namespace VX {

namespace {

char const* const TradePath = "/Trades";
char const* const NotionalPath = "/Trades/Notional";

class TestValidation : public Validation {
public:
  TestValidation() : Validation(1) {}
};

class TradeCheck : public ContextValidation {
public:
  Status validate(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                  Ptr<Table const>& schema, Ptr<Table const> const& types, Ptr<Table>& errors,
                  bool permissive) override {
    Status status = validateAll(base, current, path, schema, types, errors, permissive);
    errorMessage(errors, path, Str("Trade checked in context"), Str("Trades"), false, Str("Context")).ignore();
    return status;
  }
};

class NotionalAction : public ContextAction {
public:
  Status action(Ptr<Table const> const&, Ptr<Table const> const&, Str const& path, Ptr<Table>&, Ptr<Table const> const&,
                Ptr<Table>& errors) override {
    return ContextValidation::errorMessage(errors, path, Str("Notional changed"), Str("Notional"), false, Str());
  }
};

// The context check and action live as long as the library: registered while it loads, taken away while it
// unloads, so SchemaCatalog never keeps a vendor whose code is gone.
class ContextRegistration {
public:
  ContextRegistration() {
    try {
      ContextValidationFactory::registerVendor(Str(TradePath), -1,
                                               makePtr<DerivedVendor<ContextValidation, TradeCheck>>())
          .ignore();
      ContextActionFactory::registerVendor(Str(NotionalPath), -1,
                                           makePtr<DerivedVendor<ContextAction, NotionalAction>>())
          .ignore();
    } catch (...) {
      // Nothing may escape a library load; the paths then answer OK without a check.
    }
  }
  ~ContextRegistration() {
    ContextActionFactory::deRegisterVendor(Str(NotionalPath), -1).ignore();
    ContextValidationFactory::deRegisterVendor(Str(TradePath), -1).ignore();
  }
  ContextRegistration(ContextRegistration const&) = delete;
  ContextRegistration& operator=(ContextRegistration const&) = delete;
};

ContextRegistration contexts;
PluginRegistration<Validation, TestValidation> registration("Test", 1, "2020/11/18 19:40:00");

}  // namespace

}  // namespace VX
