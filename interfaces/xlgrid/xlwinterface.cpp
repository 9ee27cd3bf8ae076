// The worksheet functions as the host calls them: one exported C entry point per member, taking one value record
// per argument and returning the value to show. Each wraps its arguments in kit views and hands them, in the inner
// operation's own order, to the envelope with the member's row of the policy table.
#include <array>

#include "include/Export.h"
#include "interfaces/xlbridge/XLArguments.h"
#include "interfaces/xlgrid/ComparisonArithmetic.h"
#include "interfaces/xlgrid/CreationAccess.h"
#include "interfaces/xlgrid/Envelope.h"
#include "interfaces/xlgrid/LookupData.h"
#include "interfaces/xlgrid/Members.h"
#include "interfaces/xlgrid/Persistence.h"
#include "interfaces/xlgrid/PropertiesVersions.h"
#include "interfaces/xlgrid/StoreManagement.h"
#include "interfaces/xlgrid/Structural.h"
#include "interfaces/xlgrid/Validation.h"
#include "platform/xlkit/XlfOper.h"
#include "platform/xlkit/xlvalue.h"

using XLGrid::Arguments;
using XLGrid::entry;
using xlw::XlfOper;
namespace Inner = XLGrid::Inner;
namespace Members = XLGrid::Members;

extern "C" {

// Add, Subtract, Multiply and Divide all go through Inner::operation. They differ only in their
// Members row and in the operator string passed after the template table, so a new arithmetic
// member needs its own row and its own operator string, not a new inner function.
VX_EXPORT XLValue* VXTable_Add(XLValue* Name, XLValue* Left, XLValue* Right, XLValue* Template) {
  return entry<Members::Add>(std::array{Name, Left, Right, Template}, [](Arguments<4>& a, XlfOper& result) {
    // The structured binding takes references to the Arguments<4> views in the order of the
    // std::array above, which is the exported parameter order. Template is bound as templateTable
    // because template is a C++ keyword.
    auto& [name, left, right, templateTable] = a;
    return Inner::operation(name, left, right, templateTable, "+", result);
  });
}

// The three views are handed on in the order the host supplies them.
VX_EXPORT XLValue* VXTable_Alias(XLValue* Name, XLValue* Source, XLValue* Alias) {
  return entry<Members::Alias>(std::array{Name, Source, Alias}, [](Arguments<3>& a, XlfOper& result) {
    auto& [name, source, alias] = a;
    return Inner::alias(name, source, alias, result);
  });
}

VX_EXPORT XLValue* VXTable_Append(XLValue* Name, XLValue* Source, XLValue* Append, XLValue* AppendKeys,
                                  XLValue* UniqueItems) {
  return entry<Members::Append>(std::array{Name, Source, Append, AppendKeys, UniqueItems},
                                [](Arguments<5>& a, XlfOper& result) {
                                  auto& [name, source, append, appendKeys, uniqueItems] = a;
                                  return Inner::append(name, source, append, appendKeys, uniqueItems, result);
                                });
}

// The host supplies Role last, but Inner::arenaUsers takes it right after arena, ahead of genre
// and category.
VX_EXPORT XLValue* VXTable_ArenaUsers(XLValue* Name, XLValue* Arena, XLValue* Genre, XLValue* Category, XLValue* Role) {
  return entry<Members::ArenaUsers>(std::array{Name, Arena, Genre, Category, Role},
                                    [](Arguments<5>& a, XlfOper& result) {
                                      auto& [name, arena, genre, category, role] = a;
                                      // The binding keeps the host's order and only this call
                                      // reorders. Reordering the binding instead would attach each
                                      // name to the wrong host argument.
                                      return Inner::arenaUsers(name, arena, role, genre, category, result);
                                    });
}

// All five views pass through in host order, with the result view last as usual.
VX_EXPORT XLValue* VXTable_Arenas(XLValue* Name, XLValue* Arena, XLValue* ActiveArena, XLValue* IncludeFallback,
                                  XLValue* AdditionalProperties) {
  return entry<Members::Arenas>(std::array{Name, Arena, ActiveArena, IncludeFallback, AdditionalProperties},
                                [](Arguments<5>& a, XlfOper& result) {
                                  auto& [name, arena, activeArena, includeFallback, additionalProperties] = a;
                                  return Inner::arenas(name, arena, activeArena, includeFallback, additionalProperties,
                                                       result);
                                });
}

// Unlike XPath further down, this member takes no Name argument, so Source comes first and the
// inner call gets the three views unchanged.
VX_EXPORT XLValue* VXTable_AtXPath(XLValue* Source, XLValue* XPath, XLValue* Delimiter) {
  return entry<Members::AtXPath>(std::array{Source, XPath, Delimiter}, [](Arguments<3>& a, XlfOper& result) {
    auto& [source, xPath, delimiter] = a;
    return Inner::atXPath(source, xPath, delimiter, result);
  });
}

VX_EXPORT XLValue* VXTable_Attributes(XLValue* Name, XLValue* Source, XLValue* AttributeSet) {
  return entry<Members::Attributes>(std::array{Name, Source, AttributeSet}, [](Arguments<3>& a, XlfOper& result) {
    auto& [name, source, attributeSet] = a;
    return Inner::attributes(name, source, attributeSet, result);
  });
}

// Seven host arguments, with Moniker before Arena in the exported signature.
VX_EXPORT XLValue* VXTable_Categories(XLValue* Name, XLValue* Moniker, XLValue* Arena, XLValue* Genre,
                                      XLValue* Categories, XLValue* IncludeFallback, XLValue* DravelsType) {
  return entry<Members::Categories>(std::array{Name, Moniker, Arena, Genre, Categories, IncludeFallback, DravelsType},
                                    [](Arguments<7>& a, XlfOper& result) {
                                      auto& [name, moniker, arena, genre, categories, includeFallback, dravelsType] = a;
                                      // Inner::categories wants arena before moniker, so the two
                                      // are swapped here while the rest keep host order.
                                      return Inner::categories(name, arena, moniker, genre, categories, includeFallback,
                                                               dravelsType, result);
                                    });
}

// A single argument, bound through a one-element structured binding.
VX_EXPORT XLValue* VXTable_CheckArena(XLValue* Arena) {
  return entry<Members::CheckArena>(std::array{Arena}, [](Arguments<1>& a, XlfOper& result) {
    auto& [arena] = a;
    return Inner::checkArena(arena, result);
  });
}

// Caseless is passed through as a view; whatever reading it gets happens inside Inner::compare.
VX_EXPORT XLValue* VXTable_Compare(XLValue* Name, XLValue* Left, XLValue* Right, XLValue* Caseless) {
  return entry<Members::Compare>(std::array{Name, Left, Right, Caseless}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, left, right, caseless] = a;
    return Inner::compare(name, left, right, caseless, result);
  });
}

// Has the same seven-argument shape as ValidateContext, with Current where that member has Source,
// and is passed in host order.
VX_EXPORT XLValue* VXTable_ContextAction(XLValue* Name, XLValue* Base, XLValue* Current, XLValue* Path, XLValue* Schema,
                                         XLValue* UserTypes, XLValue* Permissive) {
  return entry<Members::ContextAction>(
      std::array{Name, Base, Current, Path, Schema, UserTypes, Permissive}, [](Arguments<7>& a, XlfOper& result) {
        auto& [name, base, current, path, schema, userTypes, permissive] = a;
        return Inner::contextAction(name, base, current, path, schema, userTypes, permissive, result);
      });
}

// The table-operation test calls this with only Name, Data and Orientation. A 40000-by-1 key array
// with "Row" gives back a string handle.
VX_EXPORT XLValue* VXTable_Create(XLValue* Name, XLValue* Data, XLValue* Orientation, XLValue* Genre,
                                  XLValue* GenreRevision, XLValue* Domain, XLValue* NotifyWhenFull) {
  return entry<Members::Create>(std::array{Name, Data, Orientation, Genre, GenreRevision, Domain, NotifyWhenFull},
                                [](Arguments<7>& a, XlfOper& result) {
                                  auto& [name, data, orientation, genre, genreRevision, domain, notifyWhenFull] = a;
                                  return Inner::create(name, data, orientation, genre, genreRevision, domain,
                                                       notifyWhenFull, result);
                                });
}

// Passes "/" to the shared arithmetic operation.
VX_EXPORT XLValue* VXTable_Divide(XLValue* Name, XLValue* Left, XLValue* Right, XLValue* Template) {
  return entry<Members::Divide>(std::array{Name, Left, Right, Template}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, left, right, templateTable] = a;
    return Inner::operation(name, left, right, templateTable, "/", result);
  });
}

// Eight host arguments. VXTable_Objects forwards here, so this row of the policy table serves both
// members.
VX_EXPORT XLValue* VXTable_Dravels(XLValue* Name, XLValue* Moniker, XLValue* Arena, XLValue* Genre, XLValue* Categories,
                                   XLValue* Type, XLValue* IncludeFallback, XLValue* DravelName) {
  return entry<Members::Dravels>(
      std::array{Name, Moniker, Arena, Genre, Categories, Type, IncludeFallback, DravelName},
      [](Arguments<8>& a, XlfOper& result) {
        // Type is bound as typeName and DravelName as dravelName, which keeps the binding names
        // apart from the host parameter names.
        auto& [name, moniker, arena, genre, categories, typeName, includeFallback, dravelName] = a;
        // As with Categories and Genres, arena goes ahead of moniker in the inner call.
        return Inner::dravels(name, arena, moniker, genre, categories, typeName, includeFallback, dravelName, result);
      });
}

// Version is handed on as a view, and the inner call decides how to read it.
VX_EXPORT XLValue* VXTable_EndPointProperties(XLValue* Name, XLValue* EndPoint, XLValue* Version) {
  return entry<Members::EndPointProperties>(std::array{Name, EndPoint, Version}, [](Arguments<3>& a, XlfOper& result) {
    auto& [name, endPoint, version] = a;
    return Inner::endPointProperties(name, endPoint, version, result);
  });
}

// Plain pass-through in host order.
VX_EXPORT XLValue* VXTable_Enumerate(XLValue* Name, XLValue* Category, XLValue* Plugin) {
  return entry<Members::Enumerate>(std::array{Name, Category, Plugin}, [](Arguments<3>& a, XlfOper& result) {
    auto& [name, category, plugin] = a;
    return Inner::enumerate(name, category, plugin, result);
  });
}

// Length reaches Inner::fill as a view like the other arguments.
VX_EXPORT XLValue* VXTable_Fill(XLValue* Name, XLValue* Source, XLValue* Fill, XLValue* Length) {
  return entry<Members::Fill>(std::array{Name, Source, Fill, Length}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, source, fill, length] = a;
    return Inner::fill(name, source, fill, length, result);
  });
}

// The two flags follow the filter view in the inner call, just as they do in the host's order.
VX_EXPORT XLValue* VXTable_Filter(XLValue* Name, XLValue* Source, XLValue* Filter, XLValue* IncludeBlanks,
                                  XLValue* NotInFilter) {
  return entry<Members::Filter>(std::array{Name, Source, Filter, IncludeBlanks, NotInFilter},
                                [](Arguments<5>& a, XlfOper& result) {
                                  auto& [name, source, filter, includeBlanks, notInFilter] = a;
                                  return Inner::filter(name, source, filter, includeBlanks, notInFilter, result);
                                });
}

// Takes no host arguments, so the array is explicitly sized zero because an empty std::array
// cannot deduce its type.
VX_EXPORT XLValue* VXTable_Flush() {
  // Unlike most members, this lambda receives no result view, so entry is used in the form whose
  // callback takes only the arguments, and the argument pack is unused.
  return entry<Members::Flush>(std::array<XLValue*, 0>{}, [](Arguments<0>& a) { return Inner::flush(); });
}

// Moniker precedes Arena in the exported signature.
VX_EXPORT XLValue* VXTable_Genres(XLValue* Name, XLValue* Moniker, XLValue* Arena, XLValue* IncludeFallback) {
  return entry<Members::Genres>(std::array{Name, Moniker, Arena, IncludeFallback},
                                [](Arguments<4>& a, XlfOper& result) {
                                  auto& [name, moniker, arena, includeFallback] = a;
                                  // The inner call takes arena first, then moniker, then the
                                  // fallback flag.
                                  return Inner::genres(name, arena, moniker, includeFallback, result);
                                });
}

// Takes no Name, so this member reads from Source rather than naming a new table.
VX_EXPORT XLValue* VXTable_Get(XLValue* Source, XLValue* Orientation, XLValue* Fill, XLValue* NotifyOnOverflow) {
  return entry<Members::Get>(std::array{Source, Orientation, Fill, NotifyOnOverflow},
                             [](Arguments<4>& a, XlfOper& result) {
                               auto& [source, orientation, fill, notifyOnOverflow] = a;
                               // Inner::get takes the result view second, straight after source,
                               // with the three option views after it, not last as most inner
                               // calls do.
                               return Inner::get(source, result, orientation, fill, notifyOnOverflow);
                             });
}

// The table-operation test builds a 40000-row table and expects 40000 back as a number. That count
// is beyond 32,767, so it must not be narrowed to a worksheet integer anywhere on the way out.
VX_EXPORT XLValue* VXTable_GetDimension(XLValue* Source, XLValue* Dimension) {
  return entry<Members::GetDimension>(std::array{Source, Dimension}, [](Arguments<2>& a, XlfOper& result) {
    auto& [source, dimension] = a;
    // The result view goes second here too, between source and the dimension selector.
    return Inner::getDimension(source, result, dimension);
  });
}

// Indicator passes to the inner call before the result view.
VX_EXPORT XLValue* VXTable_IsEmpty(XLValue* Source, XLValue* Indicator) {
  return entry<Members::IsEmpty>(std::array{Source, Indicator}, [](Arguments<2>& a, XlfOper& result) {
    auto& [source, indicator] = a;
    return Inner::isEmpty(source, indicator, result);
  });
}

// In the table-operation test, the handle text "M::[1@100002]::[TBL]" gives a false flag after a
// refused merge and a true flag once a merge has stored it. The answer therefore depends on what
// is stored, not on how the text looks.
VX_EXPORT XLValue* VXTable_IsTable(XLValue* Handle) {
  return entry<Members::IsTable>(std::array{Handle}, [](Arguments<1>& a, XlfOper& result) {
    auto& [handle] = a;
    return Inner::isTable(handle, result);
  });
}

// One argument, the name of the property set list.
VX_EXPORT XLValue* VXTable_ListPropertySet(XLValue* Name) {
  return entry<Members::ListPropertySet>(std::array{Name}, [](Arguments<1>& a, XlfOper& result) {
    auto& [name] = a;
    return Inner::listPropertySet(name, result);
  });
}

// Attributes is the last host argument and goes last before the result view.
VX_EXPORT XLValue* VXTable_Load(XLValue* Name, XLValue* DravelName, XLValue* Moniker, XLValue* Attributes) {
  return entry<Members::Load>(std::array{Name, DravelName, Moniker, Attributes}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, dravelName, moniker, attributes] = a;
    return Inner::load(name, dravelName, moniker, attributes, result);
  });
}

// Class is bound as className because class is a C++ keyword.
VX_EXPORT XLValue* VXTable_Lookup(XLValue* Name, XLValue* Class) {
  return entry<Members::Lookup>(std::array{Name, Class}, [](Arguments<2>& a, XlfOper& result) {
    auto& [name, className] = a;
    return Inner::lookup(name, className, result);
  });
}

// The host supplies Source first, but Inner::mark takes domain first, so the two are swapped in
// this call only.
VX_EXPORT XLValue* VXTable_Mark(XLValue* Source, XLValue* Domain, XLValue* Copy) {
  return entry<Members::Mark>(std::array{Source, Domain, Copy}, [](Arguments<3>& a, XlfOper& result) {
    auto& [source, domain, copy] = a;
    // Copy stays third.
    return Inner::mark(domain, source, copy, result);
  });
}

// No Name argument.
VX_EXPORT XLValue* VXTable_Match(XLValue* Left, XLValue* Right, XLValue* Exact) {
  return entry<Members::Match>(std::array{Left, Right, Exact}, [](Arguments<3>& a, XlfOper& result) {
    auto& [left, right, exact] = a;
    // Inner::match takes the result view first, before left, right and exact.
    return Inner::match(result, left, right, exact);
  });
}

// The table-operation test passes a worksheet error as Overwrite. The call then answers "#Err -
// Failed to merge table : input is Excel error invalid overwrite flag specified" and stores
// nothing under the name's handle, while the same call without the flag does store a table.
VX_EXPORT XLValue* VXTable_Merge(XLValue* Name, XLValue* Source, XLValue* Merge, XLValue* Overwrite) {
  return entry<Members::Merge>(std::array{Name, Source, Merge, Overwrite}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, source, merge, overwrite] = a;
    return Inner::merge(name, source, merge, overwrite, result);
  });
}

// Passes "*" to the shared arithmetic operation.
VX_EXPORT XLValue* VXTable_Multiply(XLValue* Name, XLValue* Left, XLValue* Right, XLValue* Template) {
  return entry<Members::Multiply>(std::array{Name, Left, Right, Template}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, left, right, templateTable] = a;
    return Inner::operation(name, left, right, templateTable, "*", result);
  });
}

// Objects has no body of its own. It calls VXTable_Dravels with the same eight arguments, so
// ObjectType fills Type and ObjectName fills DravelName, and the Dravels row of the policy table
// applies.
VX_EXPORT XLValue* VXTable_Objects(XLValue* Name, XLValue* Moniker, XLValue* Arena, XLValue* Genre, XLValue* Categories,
                                   XLValue* ObjectType, XLValue* IncludeFallback, XLValue* ObjectName) {
  return VXTable_Dravels(Name, Moniker, Arena, Genre, Categories, ObjectType, IncludeFallback, ObjectName);
}

// The three flags reach Inner::overlay in host order after the overlay table.
VX_EXPORT XLValue* VXTable_Overlay(XLValue* Name, XLValue* Source, XLValue* Overlay, XLValue* OverwriteOnly,
                                   XLValue* OverwriteWithBlanks, XLValue* Extend) {
  return entry<Members::Overlay>(std::array{Name, Source, Overlay, OverwriteOnly, OverwriteWithBlanks, Extend},
                                 [](Arguments<6>& a, XlfOper& result) {
                                   auto& [name, source, overlay, overwriteOnly, overwriteWithBlanks, extend] = a;
                                   return Inner::overlay(name, source, overlay, overwriteOnly, overwriteWithBlanks,
                                                         extend, result);
                                 });
}

// Location and Local follow the property set in both orders.
VX_EXPORT XLValue* VXTable_Properties(XLValue* Name, XLValue* PropertySet, XLValue* Location, XLValue* Local) {
  return entry<Members::Properties>(std::array{Name, PropertySet, Location, Local},
                                    [](Arguments<4>& a, XlfOper& result) {
                                      auto& [name, propertySet, location, local] = a;
                                      return Inner::properties(name, propertySet, location, local, result);
                                    });
}

// No host arguments, but unlike Flush this lambda does receive a result view and passes it to
// Inner::recalcOnLoad.
VX_EXPORT XLValue* VXTable_RecalcOnLoad() {
  return entry<Members::RecalcOnLoad>(std::array<XLValue*, 0>{},
                                      [](Arguments<0>& a, XlfOper& result) { return Inner::recalcOnLoad(result); });
}

// The only member here that calls outside Inner, going straight to xlReadRegistryValue with hive,
// key and default.
VX_EXPORT XLValue* VXTable_RegistryKey(XLValue* Hive, XLValue* Key, XLValue* DefaultValue) {
  return entry<Members::RegistryKey>(std::array{Hive, Key, DefaultValue}, [](Arguments<3>& a, XlfOper& result) {
    auto& [hive, key, defaultValue] = a;
    return xlReadRegistryValue(hive, key, defaultValue, result);
  });
}

// Source takes the place of Name as the first argument, since the table being saved is read from
// there.
VX_EXPORT XLValue* VXTable_Save(XLValue* Source, XLValue* DravelName, XLValue* Moniker, XLValue* Attributes) {
  return entry<Members::Save>(std::array{Source, DravelName, Moniker, Attributes},
                              [](Arguments<4>& a, XlfOper& result) {
                                auto& [source, dravelName, moniker, attributes] = a;
                                return Inner::save(source, dravelName, moniker, attributes, result);
                              });
}

// Distinct sits between includeBlanks and notInSelection in both the host and the inner order.
VX_EXPORT XLValue* VXTable_Select(XLValue* Name, XLValue* Source, XLValue* Select, XLValue* IncludeBlanks,
                                  XLValue* Distinct, XLValue* NotInSelection) {
  return entry<Members::Select>(
      std::array{Name, Source, Select, IncludeBlanks, Distinct, NotInSelection}, [](Arguments<6>& a, XlfOper& result) {
        auto& [name, source, select, includeBlanks, distinct, notInSelection] = a;
        return Inner::select(name, source, select, includeBlanks, distinct, notInSelection, result);
      });
}

// Class and Type are bound as className and typeName, following the Lookup naming.
VX_EXPORT XLValue* VXTable_SetLookup(XLValue* Class, XLValue* Type, XLValue* Handle, XLValue* AllowUpdates) {
  return entry<Members::SetLookup>(std::array{Class, Type, Handle, AllowUpdates}, [](Arguments<4>& a, XlfOper& result) {
    auto& [className, typeName, handle, allowUpdates] = a;
    return Inner::setLookup(className, typeName, handle, allowUpdates, result);
  });
}

// PropertySet comes before Location in the host's order.
VX_EXPORT XLValue* VXTable_SetProperties(XLValue* Name, XLValue* Properties, XLValue* PropertySet, XLValue* Location) {
  return entry<Members::SetProperties>(std::array{Name, Properties, PropertySet, Location},
                                       [](Arguments<4>& a, XlfOper& result) {
                                         auto& [name, properties, propertySet, location] = a;
                                         // Inner::setProperties takes location before propertySet,
                                         // so those two swap here.
                                         return Inner::setProperties(name, properties, location, propertySet, result);
                                       });
}

// A member with no Name argument.
VX_EXPORT XLValue* VXTable_SetUser(XLValue* Arena, XLValue* Genre, XLValue* Category, XLValue* User, XLValue* Roles) {
  // Like Flush, this lambda gets no result view, so Inner::setUser returns the call's outcome
  // through entry on its own.
  return entry<Members::SetUser>(std::array{Arena, Genre, Category, User, Roles}, [](Arguments<5>& a) {
    auto& [arena, genre, category, user, roles] = a;
    return Inner::setUser(arena, genre, category, user, roles);
  });
}

// Ascending is passed after the keys view.
VX_EXPORT XLValue* VXTable_Sort(XLValue* Name, XLValue* Source, XLValue* Keys, XLValue* Ascending) {
  return entry<Members::Sort>(std::array{Name, Source, Keys, Ascending}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, source, keys, ascending] = a;
    return Inner::sort(name, source, keys, ascending, result);
  });
}

// Passes "-" to the shared arithmetic operation.
VX_EXPORT XLValue* VXTable_Subtract(XLValue* Name, XLValue* Left, XLValue* Right, XLValue* Template) {
  return entry<Members::Subtract>(std::array{Name, Left, Right, Template}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, left, right, templateTable] = a;
    return Inner::operation(name, left, right, templateTable, "-", result);
  });
}

// Takes only Source and Template, with no Name and no second table.
VX_EXPORT XLValue* VXTable_Sum(XLValue* Source, XLValue* Template) {
  return entry<Members::Sum>(std::array{Source, Template}, [](Arguments<2>& a, XlfOper& result) {
    auto& [source, templateTable] = a;
    // Inner::sum takes the result view first and a fixed "+" last, so the operator is never chosen
    // by the host.
    return Inner::sum(result, source, templateTable, "+");
  });
}

// One argument, the domain to sweep, passed with the result view.
VX_EXPORT XLValue* VXTable_Sweep(XLValue* Domain) {
  return entry<Members::Sweep>(std::array{Domain}, [](Arguments<1>& a, XlfOper& result) {
    auto& [domain] = a;
    return Inner::sweep(domain, result);
  });
}

// Two arguments, name and source.
VX_EXPORT XLValue* VXTable_Transpose(XLValue* Name, XLValue* Source) {
  return entry<Members::Transpose>(std::array{Name, Source}, [](Arguments<2>& a, XlfOper& result) {
    auto& [name, source] = a;
    return Inner::transpose(name, source, result);
  });
}

// Permissive is the last host argument and the last view before the result.
VX_EXPORT XLValue* VXTable_Validate(XLValue* Name, XLValue* Source, XLValue* Schema, XLValue* UserTypes,
                                    XLValue* Permissive) {
  return entry<Members::Validate>(std::array{Name, Source, Schema, UserTypes, Permissive},
                                  [](Arguments<5>& a, XlfOper& result) {
                                    auto& [name, source, schema, userTypes, permissive] = a;
                                    return Inner::validate(name, source, schema, userTypes, permissive, result);
                                  });
}

// Base and Path sit around Source exactly as in ContextAction, and all seven pass in host order.
VX_EXPORT XLValue* VXTable_ValidateContext(XLValue* Name, XLValue* Base, XLValue* Source, XLValue* Path,
                                           XLValue* Schema, XLValue* UserTypes, XLValue* Permissive) {
  return entry<Members::ValidateContext>(
      std::array{Name, Base, Source, Path, Schema, UserTypes, Permissive}, [](Arguments<7>& a, XlfOper& result) {
        auto& [name, base, source, path, schema, userTypes, permissive] = a;
        return Inner::validateContext(name, base, source, path, schema, userTypes, permissive, result);
      });
}

// Value, the host parameter, is bound as value and precedes Source in both the host and the inner
// order.
VX_EXPORT XLValue* VXTable_ValidateItem(XLValue* Name, XLValue* Value, XLValue* Source, XLValue* Schema,
                                        XLValue* UserTypes, XLValue* Permissive) {
  return entry<Members::ValidateItem>(
      std::array{Name, Value, Source, Schema, UserTypes, Permissive}, [](Arguments<6>& a, XlfOper& result) {
        auto& [name, value, source, schema, userTypes, permissive] = a;
        return Inner::validateItem(name, value, source, schema, userTypes, permissive, result);
      });
}

// A single view selects what Inner::version reports.
VX_EXPORT XLValue* VXTable_Version(XLValue* Version) {
  return entry<Members::Version>(std::array{Version}, [](Arguments<1>& a, XlfOper& result) {
    auto& [version] = a;
    return Inner::version(version, result);
  });
}

// Unlike AtXPath, this takes a Name first and then the same source, path and delimiter.
VX_EXPORT XLValue* VXTable_XPath(XLValue* Name, XLValue* Source, XLValue* XPath, XLValue* Delimiter) {
  return entry<Members::XPath>(std::array{Name, Source, XPath, Delimiter}, [](Arguments<4>& a, XlfOper& result) {
    auto& [name, source, xPath, delimiter] = a;
    return Inner::xPath(name, source, xPath, delimiter, result);
  });
}

}  // extern "C"
