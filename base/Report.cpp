/*
 * Attaches a source location to a Status. The constructor cuts the path down to its file name, and
 * display prints the location after the status text.
 */
#include "base/Report.h"

#include <ostream>

namespace VX {

Report::Report(Status const& status, Str path, int line) : Status(status), line(line) {
  std::string const& p = path.str();
  // A slash or a backslash counts as the separator, so both path styles reduce. A path that ends
  // in a separator leaves an empty name.
  std::size_t cut = p.find_last_of("/\\");
  file = cut == std::string::npos ? std::move(path) : Str(p.data() + cut + 1, p.size() - cut - 1);
}

Report::~Report() = default;

std::ostream& Report::display(std::ostream& out) const {
  Status::display(out);
  return out << " => " << file << '@' << line << std::endl;
}

std::ostream& operator<<(std::ostream& out, Report const& report) { return report.display(out); }

}  // namespace VX
