// Arena resolution: the arena definitions row of a name fills the stream specification's arena fields.
#include "base/Report.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "table/Except.h"
#include "table/Table.h"

namespace VX {

namespace {

[[noreturn]] void refuse(char const* text, int line) {
  throw Except(Report(Status::makeError(Str(text)), Str("streamspecification"), line));
}

// The row's text under key; a cell without a text form throws.
Str requiredText(Table const& rows, char const* key, std::size_t row, char const* refusal, int line) {
  Str text;
  if (!rows.at(Str(key), row).get(text, 0).ok()) refuse(refusal, line);
  return text;
}

int revisionOr(Table const& rows, char const* key, std::size_t row) {
  int revision = -1;
  if (!service::readInteger(rows.at(Str(key), row), revision).ok()) return -1;
  return revision;
}

}  // namespace

Status StreamSpecification::setArena(Str const& name, bool takeProtocol) {
  if (m_defaults.isNull()) return Status::makeError(Str("No default settings supplied"));
  m_arena = name;

  Ptr<Table> criteria = makePtr<Table>(Str("Filter"));
  if (name.empty())
    criteria->at(Str("Selection"), 1) = Cell(Str("Selected"));
  else
    criteria->at(Str("Arena"), 1) = Cell(name);
  Ptr<Table> matching;
  Status result = m_defaults->filter(Ptr<Table const>(criteria), matching, false, false);
  if (!result.ok()) return result;
  if (matching.isNull() || matching->items() < 2) {
    result << "Arena '" << m_arena << "' not found";
    return result;
  }

  // The last row wins: a property file's own rows follow those merged in from the files it references.
  Table const& rows = *matching;
  std::size_t const row = rows.items() - 1;
  m_arena = requiredText(rows, "Arena", row, "Unable to extract Arena Details", __LINE__);
  if (m_arena.empty()) refuse("No Arena name specified", __LINE__);
  m_arenaLocation = requiredText(rows, "Base", row, "Unable to find Arena Location", __LINE__);
  Str endPoint = requiredText(rows, "EndPoint", row, "Unable to find EndPoint type", __LINE__);
  // Another end point cannot use the protocol chosen for the previous one.
  if (!m_endPointName.empty() && m_endPointName.compare(endPoint, false) != 0) takeProtocol = true;
  m_endPointName = endPoint;
  m_endPointRevision = revisionOr(rows, "EndPoint Revision", row);
  if (takeProtocol || m_protocolName.empty()) {
    m_protocolName = requiredText(rows, "Protocol", row, "Unable to determine protocol", __LINE__);
    m_protocolRevision = revisionOr(rows, "Protocol Revision", row);
  }
  m_fallbackArena = rows.at(Str("Fallback Arena"), row).text();
  return result;
}

}  // namespace VX
