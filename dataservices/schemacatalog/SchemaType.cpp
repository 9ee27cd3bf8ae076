/*
 * Defines the built-in value validators and the process-wide factory that registers them under
 * seven names. SchemaItem::checkKind asks create for a validator by kind name and calls validate
 * on it. Each validate returns an OK Status or an error that quotes the value.
 */
#include "dataservices/schemacatalog/SchemaType.h"

#include "date/Date.h"
#include "date/Duration.h"
#include "table/Except.h"
#include "table/Table.h"

VX_FACTORY_SINGLETON(VX::SchemaType, VX::SchemaTypeFactory)

namespace VX {

namespace {

// The quoted value followed by the rest of the message, as an error.
Status quoted(Str const& text, char const* rest) {
  Status failure;
  failure << "'" << text << rest;
  return failure;
}

template <class Kind>
void add(SchemaTypeFactory& factory, char const* name) {
  // Every kind is registered with revision -1, and the registration status is not read.
  factory.internalRegister(Str(name), -1, Ptr<Vendor<SchemaType>>(makePtr<DerivedVendor<SchemaType, Kind>>())).ignore();
}

}  // namespace

SchemaType::SchemaType() : LibraryBase(1) {}
SchemaType::~SchemaType() = default;

Status SchemaType::validate(Cell const&) { return Status::makeError(Str("Type validation undefined")); }

Status SchemaType::setDefinition(Ptr<Table> const& table) {
  definition = table;
  return Status();
}

Status DateType::validate(Cell const& value) {
  Date date;
  Status status = value.get(date);
  if (!status.ok()) return status;
  // A date reading can succeed and still give an invalid date.
  if (!date.isValid()) return Status() << "Invalid date specified ";
  return status;
}

Status RealType::validate(Cell const& value) {
  if (value.isA() == NumericCell) return Status();
  return quoted(value.text(), "' is not a numeric value");
}

Status IntegerType::validate(Cell const& value) {
  if (value.isA() != NumericCell) return quoted(value.text(), "' is not a numeric value");
  int whole = 0;
  double number = 0;
  value.get(whole).ignore();  // 3e9 reads as INT_MIN, which then differs
  value.get(number).ignore();
  // 2.5 reads as whole 2, and 2.0 differs from 2.5, so it fails; 4.0 passes.
  if (static_cast<double>(whole) == number) return Status();
  Status failure;
  failure << "'" << number << "' is not an integer value";
  return failure;
}

Status StringType::validate(Cell const& value) {
  // Only error cells fail, so numbers and dates pass as strings.
  if (value.isA() != ErrorCell) return Status();
  return quoted(value.text(), "' is an error string");
}

Status TenorType::validate(Cell const& value) {
  Str text = value.text();
  if (Duration::isTenor(text)) return Status();
  return quoted(text, "' is not a valid tenor");
}

Status FrequencyType::validate(Cell const& value) {
  Str text = value.text();
  if (Duration::isFrequency(text)) return Status();
  return quoted(text, "' is not a valid frequency");
}

SchemaTypeFactory::SchemaTypeFactory() {
  add<DateType>(*this, "Date");
  add<RealType>(*this, "Real");
  add<IntegerType>(*this, "Integer");
  add<StringType>(*this, "String");
  add<TenorType>(*this, "Tenor");
  add<FrequencyType>(*this, "Frequency");
  add<TemplateType>(*this, "Template");
}

SchemaTypeFactory* SchemaTypeFactory::instance() { return static_cast<SchemaTypeFactory*>(singleton()); }

Ptr<SchemaType> SchemaTypeFactory::create(Str const& kind) {
  SchemaTypeFactory* factory = instance();
  if (!factory) return Ptr<SchemaType>();
  try {
    return factory->internalCreateObject(kind, -1);
  } catch (Except const&) {
    return Ptr<SchemaType>();  // no such kind
  }
}

}  // namespace VX
