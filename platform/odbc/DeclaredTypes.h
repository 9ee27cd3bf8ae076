#pragma once
// The column types "create table" takes, closest to their ODBC type first within each kind.
#include <string_view>

namespace VX::Odbc {

struct DeclaredType {
  std::string_view name;
  bool text;
  // What a declaration may give in brackets, as SQLGetTypeInfo names it; null for nothing it uses.
  char const* createParams;
};

inline constexpr DeclaredType DeclaredTypes[] = {{"nvarchar", true, "max length"},
                                                 {"varchar", true, "max length"},
                                                 {"nchar", true, "length"},
                                                 {"char", true, "length"},
                                                 {"ntext", true, nullptr},
                                                 {"text", true, nullptr},
                                                 {"bigint", false, nullptr},
                                                 {"int", false, nullptr},
                                                 {"integer", false, nullptr},
                                                 {"smallint", false, nullptr},
                                                 {"tinyint", false, nullptr},
                                                 {"float", false, nullptr},
                                                 {"real", false, nullptr},
                                                 {"decimal", false, "precision,scale"},
                                                 {"numeric", false, "precision,scale"},
                                                 {"bit", false, nullptr}};

// The type of that (folded) name, or null when "create table" does not take it.
constexpr DeclaredType const* declaredType(std::string_view folded) {
  for (DeclaredType const& t : DeclaredTypes)
    if (t.name == folded) return &t;
  return nullptr;
}

}  // namespace VX::Odbc
