#pragma once
// Table handles: the one-line texts by which worksheet cells refer to tables in the add-in's store.
//   name ::[ domain @ number ] ::[TBL] hh:mm:ss        for example Prices::[3@100001]::[TBL]14:05:09
// The store key is the handle without its time, so two handles made at different times name one table.
#include <cstdint>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Moniker.h"

// The bracketed middle of a handle: a domain (a sheet number, "vba", or a caller's domain) and a number.
class VX_EXPORT XLMonikerQualifier {
public:
  static const VX::Str TableMoniker;           // "::[TBL]"
  static const VX::Str DomainIdentifier;       // "::["
  static const VX::Str AddressIdentifier;      // "@"
  static const VX::Str EndOfDomainIdentifier;  // "]"

  // The empty qualifier: empty domain, number 0.
  XLMonikerQualifier();
  // Stores both, except that unless the pair is (empty, 0) an empty domain becomes "NULL" and a number below 1
  // becomes the next value of the process-wide qualifier counter (1 on the first draw).
  XLMonikerQualifier(VX::Str const& domain, std::int64_t number);
  // Reads a handle's qualifier from text (empty qualifier when it does not parse).
  explicit XLMonikerQualifier(VX::Str const& text);
  // The empty qualifier; the integer is not read.
  explicit XLMonikerQualifier(int const&);

  // "::[" + domain + "@" + number + "]" + "::[TBL]".
  VX::Str create() const;
  // Reads name::[domain@number...: the number text runs from after the first "@" up to, not including, the last
  // character. On success sets domain, number and name (the text before the first "::[") and answers true;
  // otherwise changes nothing. The number must be an integer of at most 2^53 in magnitude.
  bool fromQualifier(VX::Str const& text, VX::Str& name);
  // The text holds "::[TBL]".
  static bool checkMoniker(VX::Str const& text);

  VX::Str const& domain() const { return m_domain; }
  std::int64_t number() const { return m_number; }

private:
  VX::Str m_domain;
  std::int64_t m_number = 0;
};

// A table handle: the base's name is the table's name, plus one qualifier.
class VX_EXPORT XLMoniker : public VX::Moniker {
public:
  static const VX::Str TableMoniker;
  static const VX::Str DomainIdentifier;
  static const VX::Str AddressIdentifier;
  static const VX::Str EndOfDomainIdentifier;

  // Empty name, empty qualifier.
  XLMoniker();
  // The qualifier is made from domain and number, then text is read (as a handle when it holds "::[TBL]", else
  // as a base). For a handle text with a non-zero number and a non-empty domain, the given pair overrides the
  // text's qualifier.
  XLMoniker(VX::Str const& text, VX::Str const& domain, std::int64_t number);
  XLMoniker(XLMoniker const&) = default;
  XLMoniker& operator=(XLMoniker const&) = default;
  ~XLMoniker() override;

  // Reads text as the constructor does and answers moniker(true).
  VX::Str create(VX::Str const& text) override;
  // False, nothing changed, unless text holds "::[TBL]"; then the part before it is read: with a qualifier
  // that parses, name and qualifier are taken; with one that does not, nothing changes; without "::[" it is the
  // name. Answers true for every handle text.
  bool fromMoniker(VX::Str const& text);
  // A text holding "::[" is read as name and qualifier (true when it parses, false with nothing changed when
  // not); any other text becomes the name (false).
  bool fromBase(VX::Str const& text);

  // name + qualifier, then with withTime the local time of day hh:mm:ss. moniker(false) is the store key.
  VX::Str moniker(bool withTime) const;
  using VX::Moniker::moniker;
  // The text holds "::[TBL]".
  bool checkMoniker(VX::Str const& text) const override;
  // The text holds "::[".
  static bool checkBase(VX::Str const& text);

  VX::Str getRoot() const { return baseName(); }
  VX::Str domain() const { return m_qualifier.domain(); }
  std::int64_t number() const { return m_qualifier.number(); }
  XLMonikerQualifier const& qualifier() const { return m_qualifier; }
  // The domain is not empty.
  bool ok() const { return !m_qualifier.domain().empty(); }

  // OK for a domain a handle can carry; an error naming the reason for one holding a separator of the handle
  // ("::[", "@" or "]"), which would make a handle that reads back as another one or as none.
  static VX::Status checkDomain(VX::Str const& domain);
  // OK for a name a handle can carry; an error naming the reason for one holding "::[", which would make the
  // handle read back with a qualifier of the name's choosing (another cell's table).
  static VX::Status checkName(VX::Str const& name);

private:
  XLMonikerQualifier m_qualifier;
};
