/*
 * The message is joined from its pieces as given, with no quoting or escaping added.
 */
#include "stream/RepeatedKey.h"

namespace VX {

std::string repeatedKey(std::size_t later, std::string const& where, std::string const& shownKey, std::size_t first) {
  return "index " + std::to_string(later) + where + " repeats the key " + shownKey + " of index " +
         std::to_string(first) + ", and a load would make the two one index";
}

}  // namespace VX
