#pragma once
// The settings of one installer run and the work on Excel's start-up list: the installed Excel version, the
// current user's "Options" key with its values "OPEN", OPEN1 ... OPEN100, and the add-in's value there.
#include <cstdint>

#include "base/Status.h"
#include "base/Str.h"

namespace VX::XlSetup {

class ExcelProperties {
public:
  // The last slot of the start-up list: values "OPEN" (slot 0) to OPEN100.
  static constexpr int LastSlot = 100;

  // perUser is set when perUserFlag is a prefix of "YES" without case; the other settings start empty.
  ExcelProperties(Str const& perUserFlag, Str const& addin);

  // Sets excelVersion from the default value of programId\CurVer in the classes root ("Excel.Application.16"
  // gives 16). Codes: 1 no programId key, 2 no CurVer or no readable version, -1 not a whole number.
  Status readExcelVersion(Str const& programId);
  // Writes the add-in's value into the slot that names it, else into the first free slot.
  Status registerAddin();
  // Deletes the value that names the add-in; deletes nothing and fails when no slot names it.
  Status removeAddin();
  // Builds optionsKey and chooses the slot: the first that names the add-in, else the first free one (value
  // absent or empty). Fails, with nothing chosen, when a key on the way is missing or every slot holds another
  // add-in.
  Status findOpenSlot(int& slot);

  // The add-in's extension is "xll", without case.
  bool isXll() const;
  // The value names the add-in: its file name (after a leading "/R ", the last "/" or "\", or else the first
  // double quote, and before the last double quote) equals addin without case. Throws Except when addin is empty.
  bool matchesAddin(Str const& openValue) const;
  // "OPEN" for slots below 1, else "OPEN" and the slot number.
  static Str openValueName(int slot);

  std::int32_t excelVersion() const { return m_excelVersion; }
  Str const& addin() const { return m_addin; }
  Str const& optionsKey() const { return m_optionsKey; }
  Str const& addinDirectory() const { return m_addinDirectory; }
  bool perUser() const { return m_perUser; }

private:
  std::int32_t m_excelVersion = 0;
  Str m_addin;
  Str m_optionsKey;
  Str m_addinDirectory;
  bool m_perUser = false;
  // Set by findOpenSlot: the chosen slot names the add-in (rather than being free).
  bool m_slotNamesAddin = false;
};

}  // namespace VX::XlSetup
