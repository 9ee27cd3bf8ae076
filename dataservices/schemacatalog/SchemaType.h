#pragma once
// Schema types: small validators, each checking one value against one kind, made by name through
// SchemaTypeFactory. Only the "Template" kind reads the definition table it is given.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/Cell.h"
#include "table/LibraryBase.h"
#include "table/Ptr.h"

VX_FACTORY_SINGLETON_DECLARE(VX::SchemaType)

namespace VX {

class Table;

class VX_EXPORT SchemaType : public LibraryBase {
public:
  // Interface id 1; no definition.
  SchemaType();
  ~SchemaType() override;

  // OK when the value is of the kind; the base answers the error "Type validation undefined". Callers never
  // pass an empty cell.
  virtual Status validate(Cell const& value);
  // Keeps the definition table (templates for the "Template" kind); always OK.
  virtual Status setDefinition(Ptr<Table> const& definition);

protected:
  Ptr<Table> definition;
};

// A date reading that succeeds and gives a valid date.
class VX_EXPORT DateType : public SchemaType {
public:
  Status validate(Cell const& value) override;
};
// A numeric cell.
class VX_EXPORT RealType : public SchemaType {
public:
  Status validate(Cell const& value) override;
};
// A numeric cell whose 32-bit integer reading equals its double reading.
class VX_EXPORT IntegerType : public SchemaType {
public:
  Status validate(Cell const& value) override;
};
// Anything but an error cell.
class VX_EXPORT StringType : public SchemaType {
public:
  Status validate(Cell const& value) override;
};
// A text that Duration::isTenor accepts.
class VX_EXPORT TenorType : public SchemaType {
public:
  Status validate(Cell const& value) override;
};
// A text that Duration::isFrequency accepts.
class VX_EXPORT FrequencyType : public SchemaType {
public:
  Status validate(Cell const& value) override;
};
// A text matching one of the templates in the definition's first index (key cell first). In a template,
// characters outside "<" ... ">" match themselves; inside, n takes a digit, c a lower-case letter, C an
// upper-case letter and s any character.
class VX_EXPORT TemplateType : public SchemaType {
public:
  Status validate(Cell const& value) override;
};

// The seven kinds by name ("Date", "Real", "Integer", "String", "Tenor", "Frequency", "Template"), revision -1.
class VX_EXPORT SchemaTypeFactory : public Factory<SchemaType> {
public:
  // Registers the seven kinds.
  SchemaTypeFactory();
  // A new validator of the kind (exact name); an empty pointer when there is none.
  static Ptr<SchemaType> create(Str const& kind);

protected:
  // The one factory of the process, made on first use; null once it is being destroyed.
  static SchemaTypeFactory* instance();
};

}  // namespace VX
