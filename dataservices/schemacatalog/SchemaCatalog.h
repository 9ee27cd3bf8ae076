#pragma once
// The schema catalogue: validation of tables and values against schemas and dictionary types, and context
// validation and context actions through Validation plug-ins. Findings are rows of an error set (columns
// "Xpath", "Validation Failure", "Index", "Index2", "Blocking"; no rows means valid); a call fails only for
// missing inputs, a missing plug-in or a single value's check.
//
// The validation-data table is read by key at item 1: "Dictionary" (the schema table), "Types" (further
// dictionary types), "Permissive", "Context Validation" (a Validation plug-in's name) and "Context Revision".
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Cell.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT SchemaCatalog {
public:
  // Validates data against validationData's "Dictionary" with types, then its "Types" (types come first and
  // win). Permissive, when false, is validationData's "Permissive" where that reads as a boolean.
  static Status Validate(Ptr<Table const> const& data, Ptr<Table const> const& validationData,
                         Ptr<Table const> const& types, bool permissive, Ptr<Table>& errors);
  // errors becomes a new table "Schema Validation" holding a row per failure of data against schema
  // (indices the schema lacks unless permissive, values, missing mandatory indices); "No schema specified"
  // without a schema. The int is not used.
  static Status ValidateTable(Ptr<Table const> const& data, Ptr<Table const> const& schema, int,
                              Ptr<Table const> const& types, bool permissive, Ptr<Table>& errors);
  // Validates data, the sub-table at path in base, one level deep against the part of schema that the path's
  // segments reach (the deepest reached when one is missing); rows are appended to errors.
  static Status ValidateATable(Ptr<Table const> const& base, Ptr<Table const> const& data,
                               Ptr<Table const> const& schema, Ptr<Table const> const& types, Str const& path,
                               bool permissive, Ptr<Table>& errors);
  // Checks one value against the type named name (a kind or a dictionary type, whose definition then
  // replaces definition); errors becomes a new table "Schema Validation". An empty value passes.
  static Status ValidateItem(Str const& name, Cell const& value, Ptr<Table const> const& base, Ptr<Table>& definition,
                             Ptr<Table const> const& types, Ptr<Table>& errors);
  // The context check of the plug-in validationData names; "Not implemented" when it cannot be loaded.
  // validationData is read, never changed; an empty pointer reads as a table without keys.
  static Status ValidateContext(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                                Ptr<Table>& validationData, Ptr<Table const> const& types, Ptr<Table>& errors,
                                bool permissive);
  // The context action of that plug-in, given validationData as its out and out as its errors.
  static Status ContextAction(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                              Ptr<Table>& validationData, Ptr<Table const> const& types, Ptr<Table>& out);
};

}  // namespace VX

// The exported services; each answers a thrown Except as its Status.

// "Missing validation data" when data or validationData is empty; otherwise SchemaCatalog::Validate.
VX_EXPORT VX::Status Validate(VX::Ptr<VX::Table const> const& data, VX::Ptr<VX::Table const> const& validationData,
                              VX::Ptr<VX::Table const> const& types, VX::Ptr<VX::Table>& errors, bool permissive);
VX_EXPORT VX::Status ValidateItem(VX::Str const& name, VX::Cell const& value, VX::Ptr<VX::Table const> const& base,
                                  VX::Ptr<VX::Table>& definition, VX::Ptr<VX::Table const> const& types,
                                  VX::Ptr<VX::Table>& errors);
VX_EXPORT VX::Status ValidateContext(VX::Ptr<VX::Table const> const& base, VX::Ptr<VX::Table const> const& current,
                                     VX::Str const& path, VX::Ptr<VX::Table>& validationData,
                                     VX::Ptr<VX::Table const> const& types, VX::Ptr<VX::Table>& errors,
                                     bool permissive);
VX_EXPORT VX::Status ContextAction(VX::Ptr<VX::Table const> const& base, VX::Ptr<VX::Table const> const& current,
                                   VX::Str const& path, VX::Ptr<VX::Table>& validationData,
                                   VX::Ptr<VX::Table const> const& types, VX::Ptr<VX::Table>& out);
