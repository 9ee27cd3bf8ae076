// The genre's category levels against a stream specification: their table paths, and the saved table's values.
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "table/Table.h"

namespace VX {

Status StreamSpecification::setCategoryPath(Ptr<Table>& paths) {
  Status result;
  if (!paths.isNull()) {
    Table const& levels = *paths;
    // Item 0 holds the keys, so 3 items mean 2 levels. The count must equal the number of category
    // paths already held.
    std::size_t const count = levels.items() > 1 ? levels.items() - 1 : 0;
    if (count != m_categoryPaths.size()) {
      result << "Mismatch in items in category path and categories";
    } else {
      for (std::size_t k = 0; k < count; ++k) {
        Str path = levels.at(Str("XPath"), k + 1).text();
        // An empty XPath keeps the level's existing path.
        if (!path.empty()) m_categoryPaths[k] = path;
      }
    }
  }
  // paths is always replaced. After a mismatch it is an empty table; otherwise it lists the
  // current paths.
  paths = makePtr<Table>(Str("CategoryPaths"));
  if (result.ok()) {
    // Creates the "XPath" key even when there are no paths to list.
    paths->at(Str("XPath"), 0);
    for (std::size_t k = 0; k < m_categoryPaths.size(); ++k) paths->at(Str("XPath"), k + 1) = Cell(m_categoryPaths[k]);
  }
  return result;
}

Status StreamSpecification::checkCategories(Ptr<Table> const& definitions, Ptr<Table> const& table) const {
  Status result;
  if (definitions.isNull()) return result;
  Table const& levels = *definitions;
  std::size_t const levelCount = levels.items() > 1 ? levels.items() - 1 : 0;
  if (levelCount == 0) return result;  // a genre without category levels accepts any categories
  Ptr<Table> const checked = table.isNull() ? makePtr<Table>() : table;

  std::size_t paired = 0;
  Str lastType;
  // Level k pairs with category k. The loop stops at the shorter of the two lists or at the first
  // mismatch.
  for (; paired < levelCount && paired < m_categories.size() && result.ok(); ++paired) {
    Str type = levels.at(Str("Type"), paired + 1).text();
    Str xpath = levels.at(Str("XPath"), paired + 1).text();
    lastType = type;
    // A level without a type or path passes unchecked but still counts as paired.
    if (type.empty() || xpath.empty()) continue;

    Ptr<Table> values;
    Status found = checked->XPath(xpath, values, '/');
    if (!found.ok() || values.isNull()) {
      result = found;
      result << "Category " << type << " has no matching value in Dravel";
      return result;
    }
    Str const& category = m_categories[paired];
    Str value;
    bool matched = false;
    for (std::size_t j = 1; j < values->items() && !matched; ++j) {
      // Column 0 of each matched row from item 1, stopping at the first match.
      value = values->get(size_t(0), j).text();
      matched = value.compare(category, true) == 0;
    }
    if (!matched)
      result.set(Str("Element '") + value + "' from table not matched to moniker category '" + category +
                     "' for category type '" + type + "'",
                 Status::error, -1);
  }
  if (!result.ok()) return result;
  // Example: 2 levels and 3 categories pair 2, so the error names m_categories[2]. 3 levels and 2
  // categories report the type of level 2 as missing.
  if (paired < levelCount) {
    result << "Missing Category in moniker for '" << lastType << "'";
  } else if (paired < m_categories.size()) {
    result << "Categories exceed permitted depth at '" << m_categories[paired] << "'";
  }
  return result;
}

}  // namespace VX
