/*
 * Seeds the interface set with the constructor's id and lists the set as blank-separated decimals.
 */
#include "table/LibraryBase.h"

namespace VX {

LibraryBase::LibraryBase(int id) { m_interfaces.insert(id); }

LibraryBase::~LibraryBase() = default;

Str LibraryBase::interfaces() const {
  Str text;
  for (int id : m_interfaces) text.append(Str::asString(id)).append(' ');
  return text;
}

}  // namespace VX
