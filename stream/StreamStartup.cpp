// Everything the Stream library sets up when it loads, in one file so that the order is fixed: the
// object-type constants, the "ObjectTypes" lookup registration, then the XML constants.
#include <exception>

#include "base/Report.h"
#include "environment/Logs.h"
#include "lookup/LookupFactory.h"
#include "stream/EndPoint.h"
#include "stream/ObjectTypes.h"
#include "stream/XMLProtocol.h"
#include "table/Npos.h"

namespace VX {

const Str EndPoint::Object("Dravels");
const Str EndPoint::CSV("CSV");
const Str EndPoint::Attribute("Attributes");
const Str EndPoint::Edition("Editions");

Ptr<Table> EndPointStaticCreator::create() {
  Ptr<Table> table = makePtr<Table>(Str("EndPoint Static"));
  for (Str const* type : {&EndPoint::Object, &EndPoint::CSV, &EndPoint::Attribute, &EndPoint::Edition})
    table->at(Str("Type"), npos) = Cell(*type);
  return table;
}

namespace {

// The vendor is this library's code: it is withdrawn before the library goes, so the lookup factory never
// calls into an unloaded library.
class ObjectTypesRegistration {
public:
  ObjectTypesRegistration() {
    try {
      Ptr<Vendor<Table>> vendor(makePtr<TableCreatorVendor<EndPointStaticCreator>>());
      status = LK::LookupFactory::registerVendor(Str("ObjectTypes"), -1, vendor);
    } catch (std::exception const& e) {
      // A library load must not fail because of this: the types are then simply not listed.
      status.set(Str("Unable to register ObjectTypes : ") + Str(e.what()), Status::error, -1);
      Logs::send(Str("VX"), Report(status, Str("stream"), __LINE__), 2).ignore();
    }
  }
  ~ObjectTypesRegistration() {
    try {
      LK::LookupFactory::deRegisterVendor(Str("ObjectTypes"), -1).ignore();
    } catch (...) {
    }
  }
  ObjectTypesRegistration(ObjectTypesRegistration const&) = delete;
  ObjectTypesRegistration& operator=(ObjectTypesRegistration const&) = delete;

  Status status;
};

ObjectTypesRegistration objectTypesRegistration;

}  // namespace

const Str XMLProtocol::Encoding8859(" encoding=\"ISO-8859-1\"");
const Str XMLProtocol::XMLEndDeclaration("?>");
const Str XMLProtocol::XMLStartDeclaration("<?");
const Str XMLProtocol::XMLVersion("xml version=\"1.0\"");
const Str XMLProtocol::XMLDeclaration(XMLProtocol::XMLStartDeclaration + XMLProtocol::XMLVersion +
                                      XMLProtocol::XMLEndDeclaration);
const Str XMLProtocol::Escape("&");
const Str XMLProtocol::EscapeTerminator(";");
const Str XMLProtocol::Ampersand("amp");
const Str XMLProtocol::LessThan("lt");
const Str XMLProtocol::GreaterThan("gt");
const Str XMLProtocol::Space("sp");
const Str XMLProtocol::Apostrophe("apos");
const Str XMLProtocol::Quote("quot");

}  // namespace VX
