#pragma once
// A name argument of a catalogue function, as a test of the names it selects: a search pattern ("%" any run of
// characters, "_" any one character, "\" taking the next character as itself), or a name taken as it is.
// Names match without case, as identifiers compare.
#include <optional>
#include <string>
#include <string_view>

namespace VX::Odbc {

class NameFilter {
public:
  // Every name.
  NameFilter() = default;
  // An absent argument selects every name.
  static NameFilter pattern(std::optional<std::string> const& text);
  static NameFilter exactly(std::string_view name);

  bool matches(std::string_view name) const;

private:
  bool any_ = true;
  // The folded pattern with every escaped character stored as "\c", so that "%" and "_" stand for themselves.
  std::string pattern_;
};

}  // namespace VX::Odbc
