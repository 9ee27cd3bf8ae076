/*
 * Holds one stream's description: name, type, edition, arena, genre, revision and categories.
 * setAttributeSet reads it from an attribute set's "Persistence" table, and getAttributeSet writes
 * it back as a new one. One constructor reads the given attribute set, or the defaults when none
 * is given. Another parses a short form and throws when that fails. setAttributeSet always
 * finishes by applying the current arena again, since the type it has just read decides whether
 * the arena is set up as CSV.
 */
#include "dataservices/propertyservice/StreamSpecification.h"

#include <utility>

#include "base/Report.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "stream/EndPoint.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

using service::readInteger;
using service::tableAt;

// A null attribute set makes the defaults serve as the attribute set too.
StreamSpecification::StreamSpecification(Str const& name, Ptr<Table>& defaults, Ptr<Table>& attributeSet)
    : m_defaults(defaults), m_name(name) {
  // The status is the caller's to find out through the arena fields.
  setAttributeSet(attributeSet.isNull() ? defaults : attributeSet).ignore();
}

StreamSpecification::StreamSpecification(Str const& shortForm, Ptr<Table>& defaults) : m_defaults(defaults) {
  Status status = processShortFormSpecification(shortForm);
  // The parse status travels inside the Except, tagged with this line.
  if (!status.ok()) throw Except(Report(status, Str("streamspecification"), __LINE__));
}

StreamSpecification::StreamSpecification(StreamSpecification const& other) = default;
StreamSpecification::StreamSpecification(StreamSpecification&& other) noexcept = default;
StreamSpecification& StreamSpecification::operator=(StreamSpecification const& other) = default;
StreamSpecification& StreamSpecification::operator=(StreamSpecification&& other) noexcept = default;
StreamSpecification::~StreamSpecification() = default;

Str StreamSpecification::fallbackArena() const {
  // A fallback that names the current arena, compared ignoring case, reads as none, so a fallback
  // walk never loads the same arena twice in a row.
  return m_fallbackArena.compare(m_arena, true) == 0 ? Str() : m_fallbackArena;
}

Status StreamSpecification::arena(Str const& name) { return setArena(name, m_type == EndPoint::CSV); }

Status StreamSpecification::setAttributeSet(Ptr<Table>& attributes) {
  if (attributes.isNull()) return Status();
  Table const& set = *attributes;
  // Without a "Persistence" table nothing changes. With one, the type is always replaced, while
  // the name changes only when the new one is not empty.
  if (Ptr<Table> persistence = tableAt(set, Str("Persistence"))) {
    Table const& p = *persistence;
    Str name = p.get(Str("Name"), 1).text();
    if (!name.empty()) m_name = name;
    m_type = p.get(Str("Type"), 1).text();
    m_edition = -1;
    // An edition is read only for an edition type; otherwise, or when the cell is not an integer,
    // it stays -1.
    if (m_type.comparePrefix(EndPoint::Edition, true, 1) == 0) {
      if (!readInteger(p.get(Str("Edition"), 1), m_edition).ok()) m_edition = -1;
    }
    if (Ptr<Table> genre = tableAt(p, Str("Genre"))) {
      Table const& g = *genre;
      m_genreClass = g.get(Str("Class"), 1).text();
      m_genre = g.get(Str("Genre"), 1).text();
      m_genreRevision = -1;
      if (!readInteger(g.get(Str("Revision"), 1), m_genreRevision).ok()) m_genreRevision = -1;
      if (Ptr<Table> categories = tableAt(g, Str("Categories"))) {
        Table const& c = *categories;
        Str const key("Categories");
        // A "Categories" index whose heading cell is empty lists nothing. The categories read here
        // are added after those already held and do not replace them.
        bool listed = c.at(key, 0).isA() != EmptyCell;
        for (std::size_t j = 1; listed && j < c.items(); ++j) {
          m_categories.push_back(c.at(key, j).text());
          // The two lists stay in step: a category read here has no path of its own.
          m_categoryPaths.push_back(Str());
        }
      }
    }
  }
  // The type may have changed, so the current arena is set again under the new type's CSV choice.
  return setArena(m_arena, m_type == EndPoint::CSV);
}

Status StreamSpecification::getAttributeSet(Ptr<Table>& out) const {
  // A table the caller passes in is reused; only its "Persistence" entry is replaced.
  if (out.isNull()) out = makePtr<Table>(Str("Attribute Set"));
  Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
  Ptr<Table> genre = makePtr<Table>(Str("Genre"));
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));

  Table& p = *persistence;
  p.at(Str("Name"), 1) = Cell::ofText(m_name);
  // The edition is written only when known, and the type is then written as EndPoint::Edition, so
  // setAttributeSet reads that edition back.
  if (m_edition != -1) p.at(Str("Edition"), 1) = Cell(static_cast<double>(m_edition));
  p.at(Str("Arena"), 1) = Cell(m_arena);
  p.at(Str("Protocol"), 1) = Cell(m_protocolName);
  p.at(Str("Revision"), 1) = Cell(static_cast<double>(m_protocolRevision));
  p.at(Str("Type"), 1) = Cell(m_edition != -1 ? EndPoint::Edition : m_type);
  p.at(Str("Genre"), 1) = Cell(genre);

  Table& g = *genre;
  bool attributeObject = m_type.comparePrefix(EndPoint::Attribute, false, 1) == 0;
  // Attribute-type streams are always audited, whatever m_audit holds.
  g.at(Str("Audit"), 1) = Cell(attributeObject || m_audit ? 1.0 : 0.0);
  g.at(Str("Class"), 1) = Cell(m_genreClass);
  g.at(Str("Genre"), 1) = Cell::ofText(m_genre);
  if (m_genreRevision != -1) g.at(Str("Revision"), 1) = Cell(static_cast<double>(m_genreRevision));
  g.at(Str("Categories"), 1) = Cell(categories);

  Table& c = *categories;
  // Touching row 0 creates both indices, even when there are no categories.
  c.at(Str("Categories"), 0);
  c.at(Str("XPath"), 0);
  for (std::size_t k = 0; k < m_categories.size(); ++k) {
    c.at(Str("Categories"), k + 1) = Cell::ofText(m_categories[k]);
    // A category without a path gets empty text, which keeps the two columns the same length.
    c.at(Str("XPath"), k + 1) = Cell::ofText(k < m_categoryPaths.size() ? m_categoryPaths[k] : Str());
  }

  out->at(Str("Persistence"), 1) = Cell(persistence);
  return Status();
}

}  // namespace VX
