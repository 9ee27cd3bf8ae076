/*
 * Builds and parses table handles. XLMonikerQualifier owns the bracketed domain and number,
 * drawing the number from a process-wide counter when none is given and reading both back with
 * fromQualifier. XLMoniker adds the table name through its VX::Moniker base and splits a full
 * handle at "::[TBL]", dropping the time after it. moniker(false) rebuilds the store key, so a
 * handle that is parsed and re-created yields the same key.
 */
#include "interfaces/xlbridge/XLMoniker.h"

#include <charconv>
#include <cmath>

#include "date/Timestamp.h"
#include "table/Cell.h"

using VX::Str;

namespace {

// Handed out from 1; never reset. Plain: calls come one at a time from the host's calculation thread.
std::int64_t g_qualifierCounter = 0;

// Beyond this a double no longer holds every integer, so a larger number would not read back as itself.
constexpr double kLargestExact = 9007199254740992.0;  // 2^53

bool contains(Str const& text, Str const& part) { return text.str().find(part.str()) != std::string::npos; }

Str decimal(std::int64_t number) {
  char buffer[24];
  // An int64 needs at most 20 characters, so the 24-byte buffer always suffices.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, number);
  return Str(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

// The text as a numeric cell reads it; only a whole number within the exact range counts.
bool readNumber(std::string const& text, std::int64_t& number) {
  // Whatever Cell reads as numeric counts, and the value must then be finite and whole: "100001"
  // passes, while "2.5" and "abc" fail.
  VX::Cell cell{Str(text)};
  if (cell.isA() != VX::NumericCell) return false;
  double value = 0;
  if (!cell.get(value).ok() || !std::isfinite(value) || std::trunc(value) != value) return false;
  // The bound also keeps the cast to int64 exact and within range.
  if (std::fabs(value) > kLargestExact) return false;
  number = static_cast<std::int64_t>(value);
  return true;
}

Str timeOfDay() {
  VX::Timestamp now;
  now.now().ignore();
  return now.getTime("hh:mm:ss");
}

}  // namespace

// XLMonikerQualifier

const Str XLMonikerQualifier::TableMoniker = "::[TBL]";
const Str XLMonikerQualifier::DomainIdentifier = "::[";
const Str XLMonikerQualifier::AddressIdentifier = "@";
const Str XLMonikerQualifier::EndOfDomainIdentifier = "]";

XLMonikerQualifier::XLMonikerQualifier() = default;

XLMonikerQualifier::XLMonikerQualifier(Str const& domain, std::int64_t number) : m_domain(domain), m_number(number) {
  // Worked cases: ("", 0) stays empty; ("", 5) becomes ("NULL", 5); ("3", 0) draws the next
  // counter value, which is 1 on the first draw.
  if (m_number == 0 && m_domain.empty()) return;
  if (m_domain.empty()) m_domain = "NULL";
  if (m_number < 1) m_number = ++g_qualifierCounter;
}

XLMonikerQualifier::XLMonikerQualifier(Str const& text) {
  Str name;
  fromQualifier(text, name);
}

XLMonikerQualifier::XLMonikerQualifier(int const&) {}

Str XLMonikerQualifier::create() const {
  Str text = DomainIdentifier + m_domain;
  // Domain "3" with number 100001 gives "::[3@100001]::[TBL]".
  text.append(AddressIdentifier).append(decimal(m_number)).append(EndOfDomainIdentifier).append(TableMoniker);
  return text;
}

// Tracing "Prices::[3@100001]": open is 6, the domain starts at 9 and the "@" sits at 10. The
// number text is characters 11 to 16, "100001", and the final "]" is dropped; name is "Prices".
bool XLMonikerQualifier::fromQualifier(Str const& text, Str& name) {
  std::string const& all = text.str();
  std::size_t open = all.find(DomainIdentifier.str());
  if (open == std::string::npos) return false;
  std::size_t restBegin = open + DomainIdentifier.size();
  std::size_t at = all.find(AddressIdentifier.str(), restBegin);
  if (at == std::string::npos) return false;
  // The number runs up to the rest's last character, which is dropped whatever it is.
  std::size_t numberBegin = at + 1;
  std::size_t numberEnd = all.size() - 1;
  if (numberEnd < numberBegin) return false;  // nothing after the "@"
  std::int64_t number = 0;
  if (!readNumber(all.substr(numberBegin, numberEnd - numberBegin), number)) return false;
  // Fields are written only after the number has parsed, so a failure leaves the qualifier as it
  // was.
  m_domain = Str(all.substr(restBegin, at - restBegin));
  m_number = number;
  name = Str(all.substr(0, open));
  return true;
}

bool XLMonikerQualifier::checkMoniker(Str const& text) { return contains(text, TableMoniker); }

// XLMoniker

const Str XLMoniker::TableMoniker = "::[TBL]";
const Str XLMoniker::DomainIdentifier = "::[";
const Str XLMoniker::AddressIdentifier = "@";
const Str XLMoniker::EndOfDomainIdentifier = "]";

XLMoniker::XLMoniker() = default;

XLMoniker::XLMoniker(Str const& text, Str const& domain, std::int64_t number) : m_qualifier(domain, number) {
  bool handle = checkMoniker(text);
  if (handle)
    fromMoniker(text);
  else
    fromBase(text);
  if (handle && number != 0 && !domain.empty()) m_qualifier = XLMonikerQualifier(domain, number);
}

XLMoniker::~XLMoniker() = default;

Str XLMoniker::create(Str const& text) {
  if (checkMoniker(text))
    fromMoniker(text);
  else
    fromBase(text);
  return moniker(true);
}

bool XLMoniker::fromMoniker(Str const& text) {
  std::size_t marker = text.str().find(TableMoniker.str());
  if (marker == std::string::npos) return false;
  // For "Prices::[3@100001]::[TBL]14:05:09" the part read is "Prices::[3@100001]"; the time after
  // the marker is never read.
  Str base(text.str().substr(0, marker));
  if (checkBase(base)) {
    Str name;
    if (m_qualifier.fromQualifier(base, name)) VX::Moniker::name(name);
  } else {
    VX::Moniker::name(base);
  }
  return true;
}

bool XLMoniker::fromBase(Str const& text) {
  if (checkBase(text)) {
    Str name;
    if (!m_qualifier.fromQualifier(text, name)) return false;
    VX::Moniker::name(name);
    return true;
  }
  VX::Moniker::name(text);
  return false;
}

Str XLMoniker::moniker(bool withTime) const {
  Str text = baseName() + m_qualifier.create();
  if (withTime) text.append(timeOfDay());
  return text;
}

bool XLMoniker::checkMoniker(Str const& text) const { return contains(text, TableMoniker); }

bool XLMoniker::checkBase(Str const& text) { return contains(text, DomainIdentifier); }

namespace {

// For example: "Domain 'a@b' cannot hold '@'".
VX::Status refusedPart(char const* what, Str const& text, Str const& part) {
  return VX::Status::makeError(Str(what) + " '" + text + "' cannot hold '" + part + "'");
}

}  // namespace

VX::Status XLMoniker::checkDomain(Str const& domain) {
  // Separators are tried in the order "::[", "@", "]", and only the first one found is reported.
  for (Str const* part : {&DomainIdentifier, &AddressIdentifier, &EndOfDomainIdentifier})
    if (contains(domain, *part)) return refusedPart("Domain", domain, *part);
  return VX::Status();
}

VX::Status XLMoniker::checkName(Str const& name) {
  // Only "::[" is refused: an "@" or "]" in the name lies before the first "::[", and the parse
  // skips it.
  if (contains(name, DomainIdentifier)) return refusedPart("Name", name, DomainIdentifier);
  return VX::Status();
}
