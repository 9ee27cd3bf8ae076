// The moniker (short form) grammar:
//   [Arena:]\\Genre[!GenreRevision]{\Category[[XPath]]}[#Name][?Edition][=Type][&FallbackArena][/Protocol[.Revision]]
// Every step runs; the first failure is the one reported, later messages of the genre step are appended to it.
#include <string>

#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "stream/EndPoint.h"

namespace VX {

namespace {

constexpr char const* SuffixCharacters = "#?=&/";

// A later status replaces the result only while nothing has failed.
void keepFirst(Status& result, Status const& later) {
  if (result.ok()) result = later;
}

Status readNumber(std::string const& text, int& value) { return Cell(Str(text)).get(value); }

// Where the suffix part begins in rest: the first suffix character after the last category's brackets, or after
// the last backslash when that category has none; npos when there is none.
std::size_t suffixStart(std::string const& rest) {
  std::size_t lastBackslash = rest.rfind('\\');
  if (lastBackslash == std::string::npos) return std::string::npos;
  std::size_t from = lastBackslash + 1;
  std::size_t open = rest.find('[', from);
  if (open != std::string::npos) {
    std::size_t close = rest.find(']', open + 1);
    from = close == std::string::npos ? open + 1 : close + 1;
  }
  return rest.find_first_of(SuffixCharacters, from);
}

}  // namespace

Status StreamSpecification::processShortFormSpecification(Str const& moniker) {
  Status result;
  m_type = EndPoint::Object;
  std::string const& text = moniker.str();
  if (text.empty()) return result;

  std::string rest = text;
  std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    rest = text.substr(colon + 1);
    result = setArena(Str(text.substr(0, colon)), true);
  }

  std::string main = rest;
  std::size_t suffixAt = suffixStart(rest);
  if (suffixAt != std::string::npos) {
    main = rest.substr(0, suffixAt);
    processSuffixes(Str(rest.substr(suffixAt)), result);
  }

  std::string categoryText = main;
  if (main.size() > 2 && main[0] == '\\' && main[1] == '\\' && main[2] != '\\') {
    std::size_t end = main.find('\\', 2);
    std::string segment = main.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    categoryText = end == std::string::npos ? std::string() : main.substr(end + 1);
    m_genreRevision = -1;
    std::size_t bang = segment.find('!');
    if (bang == std::string::npos) {
      m_genre = Str(segment);
    } else {
      m_genre = Str(segment.substr(0, bang));
      keepFirst(result, readNumber(segment.substr(bang + 1), m_genreRevision));
    }
  } else {
    result << "Missing Genre in moniker '" << moniker << "'";
  }

  Status categoryStatus = categories(Str(categoryText));
  keepFirst(result, categoryStatus);
  return result;
}

void StreamSpecification::processSuffixes(Str suffixes, Status& result) {
  std::string part = suffixes.str();

  std::size_t slash = part.find('/');
  if (slash != std::string::npos) {
    std::string protocol = part.substr(slash + 1);
    part.erase(slash);
    std::size_t dot = protocol.find('.');
    if (dot == std::string::npos) {
      m_protocolName = Str(protocol);
      m_protocolRevision = 1;
    } else {
      m_protocolName = Str(protocol.substr(0, dot));
      // Read into a temporary: a revision that is no integer leaves the one in force, and the conversion's
      // own words are the report.
      keepFirst(result, service::readInteger(Cell(Str(protocol.substr(dot + 1))), m_protocolRevision));
    }
    // A protocol text that names no plug-in is the factory's and the end point's to refuse, not the grammar's.
    m_overridden = true;
  }

  std::size_t ampersand = part.rfind('&');
  if (ampersand != std::string::npos) {
    m_fallbackArena = Str(part.substr(ampersand + 1));
    part.erase(ampersand);
  }

  std::size_t equals = part.find('=');
  if (equals != std::string::npos) {
    m_type = Str(part.substr(equals + 1));
    part.erase(equals);
  }

  std::size_t question = part.find('?');
  if (question != std::string::npos) {
    Status edition = readNumber(part.substr(question + 1), m_edition);
    if (edition.ok()) m_type = EndPoint::Edition;
    keepFirst(result, edition);
    part.erase(question);
  }

  std::size_t hash = part.find('#');
  if (hash != std::string::npos) m_name = Str(part.substr(hash + 1));
}

Status StreamSpecification::categories(Str const& text) {
  Status result;
  m_categories.clear();
  m_categoryPaths.clear();
  std::string remaining = text.str();
  while (!remaining.empty() && result.ok()) {
    std::size_t backslash = remaining.find('\\');
    std::string segment = remaining.substr(0, backslash);
    std::string category = segment;
    std::string path;
    std::size_t open = segment.find('[');
    if (open != std::string::npos) {
      if (open == 0) result << "Xpath cannot be specified without preceeding category";
      category = segment.substr(0, open);
      path = segment.substr(open + 1);
      std::size_t close = path.find(']');
      if (close == std::string::npos)
        result << "Missing trailing ']' in category";
      else if (close + 1 != path.size())
        result << "Category specification has trailing data after location data";
      else
        path.erase(close);
    }
    m_categories.push_back(Str(category));
    m_categoryPaths.push_back(Str(path));
    remaining = backslash == std::string::npos ? std::string() : remaining.substr(backslash + 1);
  }
  return result;
}

}  // namespace VX
