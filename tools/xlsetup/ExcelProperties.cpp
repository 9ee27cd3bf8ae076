// The installer's work on Excel's start-up list. The installed version and the way to the "Options" key are read
// straight from the registry; the list's values are read, written and deleted through the environment library.
#include "tools/xlsetup/ExcelProperties.h"

#include <string>
#include <string_view>

#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "platform/registry/Registry.h"
#include "table/Cell.h"
#include "table/Except.h"

namespace VX::XlSetup {

namespace {

// The number by which messages name the current user's root key (the Windows handle value).
constexpr char const* CurrentUserRoot = "2147483649";
// The longest version text the version read takes, its terminating NUL included.
constexpr std::size_t VersionBufferSize = 255;

Str const Yes = "YES";

void report(Status const& status, int line) { Logs::send("XS", Report(status, __FILE__, line), 5).ignore(); }

void report(Str const& text, int line) { report(Status(text, Status::OK, 0), line); }

bool noCaseEqual(std::string_view a, std::string_view b) {
  return Str(a.data(), a.size()).compare(Str(b.data(), b.size()), true) == 0;
}

// The file name an OPEN value names: a leading "/R " dropped, then the text after the last "/" or "\" (or,
// without either, after the first double quote) up to the last double quote that follows it.
std::string_view namedFile(std::string_view value) {
  if (value.size() >= 3 && noCaseEqual(value.substr(0, 3), "/R ")) value.remove_prefix(3);
  std::size_t slash = value.find_last_of("/\\");
  std::size_t start = slash != std::string_view::npos ? slash + 1 : 0;
  if (slash == std::string_view::npos && value.find('"') != std::string_view::npos) start = value.find('"') + 1;
  std::size_t quote = value.rfind('"');
  std::size_t end = quote != std::string_view::npos && quote >= start ? quote : value.size();
  return value.substr(start, end - start);
}

}  // namespace

ExcelProperties::ExcelProperties(Str const& perUserFlag, Str const& addin)
    : m_addin(addin), m_perUser(perUserFlag.comparePrefix(Yes, true) == 0) {}

Status ExcelProperties::readExcelVersion(Str const& programId) {
  Reg::Key program, current;
  if (Reg::openKey(Reg::Hive::Classes, programId.str(), Reg::Access::Read, program) != Reg::Ok)
    return Status::makeError("Could not get CLSID for Excel - check if installed", 1);
  if (Reg::openKey(program, "CurVer", Reg::Access::Read, current) != Reg::Ok)
    return Status::makeError("Could not find Current Excel version - check installation", 2);
  std::string value;
  std::size_t dot = std::string::npos;
  if (Reg::queryValue(current, "", value) == Reg::Ok && value.size() < VersionBufferSize) dot = value.rfind('.');
  if (dot == std::string::npos)
    return Status::makeError("Could not read Current Excel version - check installation", 2);
  int version = 0;
  Status status = Cell(Str(value.substr(dot + 1))).get(version);
  if (status.ok()) m_excelVersion = version;
  return status;
}

Status ExcelProperties::findOpenSlot(int& slot) {
  m_optionsKey = Str();
  m_slotNamesAddin = false;
  Status status;
  Reg::Key key;
  int code = Reg::openKey(Reg::Hive::User, "", Reg::Access::Read, key);
  if (code != Reg::Ok) {
    status = Status::makeError(Str("Failed to open Current User") + m_optionsKey + " from HKCU " + CurrentUserRoot +
                                   " error code " + Str::asString(code),
                               0);
    report(status, __LINE__);
    return status;
  }
  Str const versionKey = Str::asString(static_cast<int>(m_excelVersion)) + ".0";
  Str const parts[] = {"Software", "Microsoft", "Office", versionKey, "Excel", "Options"};
  for (Str const& part : parts) {
    Reg::Key next;
    code = Reg::openKey(key, part.str(), Reg::Access::Read, next);
    if (code != Reg::Ok) {
      status = Status::makeError(Str("Failed to extract registry location at ") + m_optionsKey + " from HKCU " +
                                     CurrentUserRoot + " error code " + Str::asString(code),
                                 0);
      report(status, __LINE__);
      return status;
    }
    key = next;
    m_optionsKey.append(part);
    if (&part != &parts[std::size(parts) - 1]) m_optionsKey.append("\\");
  }

  int free = -1, named = -1;
  for (int candidate = 0; candidate <= LastSlot && named < 0; ++candidate) {
    Str value;
    status =
        Environment::readStateVariable(Environment::CurrentUser, m_optionsKey, openValueName(candidate), value, Str());
    if (!status.ok()) return status;
    if (!value.empty()) {
      if (matchesAddin(value)) named = candidate;
    } else if (free < 0) {
      free = candidate;
    }
  }
  if (named < 0 && free < 0) {
    // Every value holds another add-in: none of them may be overwritten or deleted.
    status = Status::makeError(Str("No free OPEN slot under ") + m_optionsKey, 0);
    report(status, __LINE__);
    return status;
  }
  m_slotNamesAddin = named >= 0;
  slot = m_slotNamesAddin ? named : free;
  report(Str("Found next key at ") + m_optionsKey + "\\OPEN" + Str::asString(slot) + " from HKCU " + CurrentUserRoot,
         __LINE__);
  return status;
}

Status ExcelProperties::registerAddin() {
  int slot = 0;
  Status status = findOpenSlot(slot);
  if (!status.ok()) return status;

  bool const xll = isXll();
  Str const prefix = xll ? "/R " : "";
  Str const key = Str("Software\\") + Environment::CompanyName() + (xll ? "\\Dravels" : "\\Addins");
  Str const name = xll ? "InstallationDirectory" : "AddinDirectory";
  report(Str("Reading Addin directory From hive ") + (m_perUser ? "HKCU:" : "HKLM:") + key + "\\" + name, __LINE__);
  // A missing key leaves the folder empty and the registration goes on.
  Environment::readStateVariable(m_perUser ? Environment::CurrentUser : Environment::LocalMachine, key, name,
                                 m_addinDirectory, VX_XLSETUP_DEFAULT_ADDIN_DIR)
      .ignore();

  Str const valueName = openValueName(slot);
  report(Str("Adding to ") + valueName, __LINE__);
  Str value = prefix + "\"" + m_addinDirectory + m_addin + "\"";
  report(Str("Writing Addin location HKCU:") + m_optionsKey + "\\" + valueName + " value " + value, __LINE__);
  return Environment::setStateVariable(Environment::CurrentUser, m_optionsKey, valueName, value);
}

Status ExcelProperties::removeAddin() {
  int slot = 0;
  Status status = findOpenSlot(slot);
  if (!status.ok()) return status;
  Str const valueName = openValueName(slot);
  report(Str("Removing from ") + valueName, __LINE__);
  if (!m_slotNamesAddin) {
    // The slot is a free one: even an empty value there is no entry of this add-in, so nothing is deleted and
    // the failure reads as that of deleting an absent value.
    status << "Key " << m_optionsKey << "\\" << valueName << " not removed from registry - return code "
           << Reg::NotFound;
    return status;
  }
  return Environment::removeStateVariable(Environment::CurrentUser, m_optionsKey, valueName);
}

bool ExcelProperties::isXll() const {
  std::size_t dot = m_addin.str().rfind('.');
  return dot != std::string::npos && noCaseEqual(std::string_view(m_addin.str()).substr(dot + 1), "xll");
}

bool ExcelProperties::matchesAddin(Str const& openValue) const {
  if (m_addin.empty()) throw Except(Report(Status::makeError("No addin specified"), __FILE__, __LINE__));
  return noCaseEqual(namedFile(openValue.str()), m_addin.str());
}

Str ExcelProperties::openValueName(int slot) { return slot < 1 ? Str("OPEN") : Str("OPEN") + Str::asString(slot); }

}  // namespace VX::XlSetup
