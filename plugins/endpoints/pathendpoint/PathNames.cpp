/*
 * Checks the names and category texts that become parts of file paths, and tells plain protocol
 * names apart. Each check answers with a filled Status or false instead of throwing, so a caller
 * can refuse a name before any path is built from it.
 */
#include "plugins/endpoints/pathendpoint/PathNames.h"

#include <string>

namespace VX::PathNames {

Status checkName(Str const& name, char const* what, std::size_t longest) {
  std::string const& text = name.str();
  bool refused = text.empty() || text == "." || text == ".." ||
                 text.find_first_of(std::string("/\\\r\n\0", 5)) != std::string::npos;
  Status result;
  if (refused) return result << what << " name '" << name << "' cannot be used as a file name";
  // The default longest of npos sets no limit on length. A refused name has already returned with
  // its own message, so a name gets at most one message.
  if (text.size() > longest)
    result << what << " name '" << name << "' is " << Str(std::to_string(text.size()))
           << " bytes long: a save takes a name of at most " << Str(std::to_string(longest)) << " bytes";
  return result;
}

Status splitCategory(Str const& text, std::vector<Str>& segments) {
  std::string const& all = text.str();
  std::size_t start = 0;
  // Using <= lets a last segment with no separator after it be taken. For example, "a//b/" gives
  // "a" and "b", the empty pieces being skipped.
  while (start <= all.size()) {
    std::size_t end = all.find_first_of("/\\", start);
    if (end == std::string::npos) end = all.size();
    std::string segment = all.substr(start, end - start);
    if (!segment.empty()) {
      if (segment == "." || segment == ".." || segment.find('\0') != std::string::npos) {
        Status result;
        return result << "Category '" << text << "' cannot be used as a folder name";
      }
      // Segments are appended to whatever the vector already holds. A refused segment returns with
      // those before it still in the vector.
      segments.emplace_back(std::move(segment));
    }
    start = end + 1;
  }
  return Status();
}

bool isPlainName(Str const& name) {
  if (name.empty()) return false;
  for (char c : name.str()) {
    // Only ASCII letters, digits and underscores count, whatever the locale.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace VX::PathNames
