#pragma once
// The policy table: one row per member of the worksheet-function family, giving the function wizard's answer, the
// text before a failure's message and, for the few that differ, how the envelope treats their outcome.
// VXTable_Objects is VXTable_Dravels under its old name and has no row of its own.
#include "interfaces/xlgrid/Envelope.h"

namespace XLGrid::Members {

using enum WizardAnswer;
using enum WarningForm;
using enum Outcome;

// clang-format off
inline constexpr Policy Add{"VXTable_Add", None, "#Err - Failed to add tables : "};
inline constexpr Policy Alias{"VXTable_Alias", None, "#Err - Failed to Aliass table : "};
inline constexpr Policy Append{"VXTable_Append", True, "#Err - Failed to append table : "};
inline constexpr Policy ArenaUsers{"VXTable_ArenaUsers", True, "#Err - Failed to find Users : "};
inline constexpr Policy Arenas{"VXTable_Arenas", True, "#Err - Failed to extract Arenas : "};
inline constexpr Policy AtXPath{"VXTable_AtXPath", True, "#Err - Failed to extract data at specified XPath : "};
inline constexpr Policy Attributes{"VXTable_Attributes", True, "#Err - Failed to extract attributes : "};
inline constexpr Policy Categories{"VXTable_Categories", True, "#Err - Failed to extract Categories : "};
inline constexpr Policy CheckArena{"VXTable_CheckArena", None, "#Err - Arena cannot be accessed : ", Failure, AsLeft};
inline constexpr Policy Compare{"VXTable_Compare", True, "#Err - Failed to compare table : "};
inline constexpr Policy ContextAction{"VXTable_ContextAction", True, "#Err - Failed to validate table : "};
inline constexpr Policy Create{"VXTable_Create", None, "#Err - Failed to create table : "};
inline constexpr Policy Divide{"VXTable_Divide", None, "#Err - Failed to divide tables : "};
inline constexpr Policy Dravels{"VXTable_Dravels", True, "#Err - Failed to extract Objects : "};
inline constexpr Policy EndPointProperties{"VXTable_EndPointProperties", None,
    "#Err - Failed to extract Endpoint properties : "};
inline constexpr Policy Enumerate{"VXTable_Enumerate", None, "#Err - Failed to Enumerate plugins : "};
inline constexpr Policy Fill{"VXTable_Fill", True, "#Err - Failed to fill table : "};
inline constexpr Policy Filter{"VXTable_Filter", True, "#Err - Failed to filter table : "};
inline constexpr Policy Flush{"VXTable_Flush", True, "#Err - Failed to Flush object store : ",
    Failure, SuccessText, "Domain Cleared, you are advised to disable this function now"};
inline constexpr Policy Genres{"VXTable_Genres", True, "#Err - Failed to extract Genres : "};
inline constexpr Policy Get{"VXTable_Get", Missing, "#Err - Failed to find table : ", Notice, Result};
inline constexpr Policy GetDimension{"VXTable_GetDimension", True, "#Err - Failed to find table : ", Notice, Result};
inline constexpr Policy IsEmpty{"VXTable_IsEmpty", None, nullptr, Failure, FalseOnFailure};
inline constexpr Policy IsTable{"VXTable_IsTable", None, nullptr, Failure, FalseOnFailure};
inline constexpr Policy ListPropertySet{"VXTable_ListPropertySet", True,
    "#Err - Failed to list property configuration files : "};
inline constexpr Policy Load{"VXTable_Load", True, "#Err - Failed to load table : "};
inline constexpr Policy Lookup{"VXTable_Lookup", None, "#Err - Unable to access Static data: "};
inline constexpr Policy Mark{"VXTable_Mark", True, "#Err - Failed to mark table : "};
inline constexpr Policy Match{"VXTable_Match", True, "#Err - Failed to match table : "};
inline constexpr Policy Merge{"VXTable_Merge", True, "#Err - Failed to merge table : "};
inline constexpr Policy Multiply{"VXTable_Multiply", None, "#Err - Failed to multiply tables : "};
inline constexpr Policy Overlay{"VXTable_Overlay", True, "#Err - Failed to overlay table : "};
inline constexpr Policy Properties{"VXTable_Properties", True, "#Err - Failed to get properties : "};
inline constexpr Policy RecalcOnLoad{"VXTable_RecalcOnLoad", True, "#Err - Failed to Force recalculation : "};
inline constexpr Policy RegistryKey{"VXTable_RegistryKey", None, "#Err - Failed to read Registry Key : "};
inline constexpr Policy Save{"VXTable_Save", True, "#Err - Failed to save table : "};
inline constexpr Policy Select{"VXTable_Select", True, "#Err - Failed to select table : "};
inline constexpr Policy SetLookup{"VXTable_SetLookup", None, "#Err - Unable to access Static data: "};
inline constexpr Policy SetProperties{"VXTable_SetProperties", True, "#Err - Failed to update properties : "};
inline constexpr Policy SetUser{"VXTable_SetUser", True, "#Err - Failed to set User : ",
    Failure, SuccessText, "User created successfully"};
inline constexpr Policy Sort{"VXTable_Sort", True, "#Err - Failed to sort table : "};
inline constexpr Policy Subtract{"VXTable_Subtract", None, "#Err - Failed to subtract tables : "};
inline constexpr Policy Sum{"VXTable_Sum", None, "#Err - Failed to sum table contents : "};
inline constexpr Policy Sweep{"VXTable_Sweep", True, "#Err - Failed to Sweep domain ", Failure, FirstArgument};
inline constexpr Policy Transpose{"VXTable_Transpose", True, "#Err - Failed to transpose table : "};
inline constexpr Policy Validate{"VXTable_Validate", True, "#Err - Failed to validate table : ",
    UnreportedNotice, Result};
inline constexpr Policy ValidateContext{"VXTable_ValidateContext", True, "#Err - Failed to validate table : "};
inline constexpr Policy ValidateItem{"VXTable_ValidateItem", True, "#Err - Failed to validate table : "};
inline constexpr Policy Version{"VXTable_Version", None, "#Err - Failed to retrieve version information : "};
inline constexpr Policy XPath{"VXTable_XPath", True, "#Err - Failed to extract data : "};
// clang-format on

}  // namespace XLGrid::Members
