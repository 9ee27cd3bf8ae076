/*
 * Each Policy row ties one worksheet-function member to its export name, its count of input
 * arguments, a WizardAnswer, the text put before a failure's message and, after that, optional
 * WarningForm, Outcome, success text and Listing values. Rows that stop at the prefix take
 * whatever Policy gives the later fields by default. For the members whose inner operations are
 * shown, the count equals that operation's inputs without the result: Load 4, Categories 7,
 * Dravels 8, CheckArena 1. The prefix text does not identify a member on its own, since four rows
 * share the validate text, Get and GetDimension share theirs, and so do Lookup and SetLookup.
 */
#pragma once
// The members' records: one row per member of the worksheet-function family, giving its name and argument count
// (which the export, the envelope and the catalogue read), the function wizard's answer, the text before a
// failure's message and, for the few that differ, how the envelope treats their outcome and whether it is registered.
// VXTable_Objects is VXTable_Dravels under its old name and has no row of its own.
#include "interfaces/xlgrid/Envelope.h"

namespace XLGrid::Members {

using enum WizardAnswer;
using enum WarningForm;
using enum Outcome;
using enum Listing;

// clang-format off
inline constexpr Policy Add{"VXTable_Add", 4, None, "#Err - Failed to add tables : "};
inline constexpr Policy Alias{"VXTable_Alias", 3, None, "#Err - Failed to Aliass table : "};
// From this row on, most members give True as their wizard answer; the rest give None, and Get
// alone gives Missing.
inline constexpr Policy Append{"VXTable_Append", 5, True, "#Err - Failed to append table : "};
inline constexpr Policy ArenaUsers{"VXTable_ArenaUsers", 5, True, "#Err - Failed to find Users : "};
inline constexpr Policy Arenas{"VXTable_Arenas", 5, True, "#Err - Failed to extract Arenas : "};
inline constexpr Policy AtXPath{"VXTable_AtXPath", 3, True, "#Err - Failed to extract data at specified XPath : "};
inline constexpr Policy Attributes{"VXTable_Attributes", 3, True, "#Err - Failed to extract attributes : "};
inline constexpr Policy Categories{"VXTable_Categories", 7, True, "#Err - Failed to extract Categories : "};
// CheckArena is the only row with AsLeft: checkArena writes TRUE or the failure message into its
// result itself, and this row keeps the envelope from replacing it.
inline constexpr Policy CheckArena{"VXTable_CheckArena", 1, None, "#Err - Arena cannot be accessed : ", Failure, AsLeft};
inline constexpr Policy Compare{"VXTable_Compare", 4, True, "#Err - Failed to compare table : "};
inline constexpr Policy ContextAction{"VXTable_ContextAction", 7, True, "#Err - Failed to validate table : "};
inline constexpr Policy Create{"VXTable_Create", 7, None, "#Err - Failed to create table : "};
inline constexpr Policy Divide{"VXTable_Divide", 4, None, "#Err - Failed to divide tables : "};
// The eight inputs are those of dravels, in order: Name, Arena, Moniker, Genre, Categories,
// TypeName, IncludeFallback and DravelName.
inline constexpr Policy Dravels{"VXTable_Dravels", 8, True, "#Err - Failed to extract Objects : "};
inline constexpr Policy EndPointProperties{"VXTable_EndPointProperties", 3, None,
    "#Err - Failed to extract Endpoint properties : "};
inline constexpr Policy Enumerate{"VXTable_Enumerate", 3, None, "#Err - Failed to Enumerate plugins : "};
inline constexpr Policy Fill{"VXTable_Fill", 4, True, "#Err - Failed to fill table : "};
inline constexpr Policy Filter{"VXTable_Filter", 5, True, "#Err - Failed to filter table : "};
// Flush takes no arguments and, like SetUser, shows a fixed text on success instead of a computed
// value; these are the only two rows using SuccessText.
inline constexpr Policy Flush{"VXTable_Flush", 0, True, "#Err - Failed to Flush object store : ",
    Failure, SuccessText, "Domain Cleared, you are advised to disable this function now"};
inline constexpr Policy Genres{"VXTable_Genres", 4, True, "#Err - Failed to extract Genres : "};
// Get and GetDimension report failure as a Notice with Result, while Validate uses
// UnreportedNotice for its notice.
inline constexpr Policy Get{"VXTable_Get", 4, Missing, "#Err - Failed to find table : ", Notice, Result};
inline constexpr Policy GetDimension{"VXTable_GetDimension", 2, True, "#Err - Failed to find table : ", Notice, Result};
// IsEmpty and IsTable have no failure prefix and use FalseOnFailure; they are the only two rows
// with either.
inline constexpr Policy IsEmpty{"VXTable_IsEmpty", 2, None, nullptr, Failure, FalseOnFailure};
inline constexpr Policy IsTable{"VXTable_IsTable", 1, None, nullptr, Failure, FalseOnFailure};
// ListPropertySet and RecalcOnLoad are the only Unregistered rows; the nullptr fills the
// success-text field so that the Listing value can follow it.
inline constexpr Policy ListPropertySet{"VXTable_ListPropertySet", 1, True,
    "#Err - Failed to list property configuration files : ", Failure, Result, nullptr, Unregistered};
inline constexpr Policy Load{"VXTable_Load", 4, True, "#Err - Failed to load table : "};
// The counts 2 and 4 of Lookup and SetLookup match lookup(name, className) and
// setLookup(className, typeName, handle, allowUpdates).
inline constexpr Policy Lookup{"VXTable_Lookup", 2, None, "#Err - Unable to access Static data: "};
inline constexpr Policy Mark{"VXTable_Mark", 3, True, "#Err - Failed to mark table : "};
inline constexpr Policy Match{"VXTable_Match", 3, True, "#Err - Failed to match table : "};
inline constexpr Policy Merge{"VXTable_Merge", 4, True, "#Err - Failed to merge table : "};
inline constexpr Policy Multiply{"VXTable_Multiply", 4, None, "#Err - Failed to multiply tables : "};
inline constexpr Policy Overlay{"VXTable_Overlay", 6, True, "#Err - Failed to overlay table : "};
inline constexpr Policy Properties{"VXTable_Properties", 4, True, "#Err - Failed to get properties : "};
inline constexpr Policy RecalcOnLoad{"VXTable_RecalcOnLoad", 0, True, "#Err - Failed to Force recalculation : ", Failure, Result, nullptr,
    Unregistered};
inline constexpr Policy RegistryKey{"VXTable_RegistryKey", 3, None, "#Err - Failed to read Registry Key : "};
inline constexpr Policy Save{"VXTable_Save", 4, True, "#Err - Failed to save table : "};
inline constexpr Policy Select{"VXTable_Select", 6, True, "#Err - Failed to select table : "};
inline constexpr Policy SetLookup{"VXTable_SetLookup", 4, None, "#Err - Unable to access Static data: "};
inline constexpr Policy SetProperties{"VXTable_SetProperties", 4, True, "#Err - Failed to update properties : "};
// setUser has no result parameter, so this row's text is all a successful call shows.
inline constexpr Policy SetUser{"VXTable_SetUser", 5, True, "#Err - Failed to set User : ",
    Failure, SuccessText, "User created successfully"};
inline constexpr Policy Sort{"VXTable_Sort", 4, True, "#Err - Failed to sort table : "};
inline constexpr Policy Subtract{"VXTable_Subtract", 4, None, "#Err - Failed to subtract tables : "};
inline constexpr Policy Sum{"VXTable_Sum", 2, None, "#Err - Failed to sum table contents : "};
// Sweep is the only row whose outcome is FirstArgument.
inline constexpr Policy Sweep{"VXTable_Sweep", 1, True, "#Err - Failed to Sweep domain ", Failure, FirstArgument};
inline constexpr Policy Transpose{"VXTable_Transpose", 2, True, "#Err - Failed to transpose table : "};
inline constexpr Policy Validate{"VXTable_Validate", 5, True, "#Err - Failed to validate table : ",
    UnreportedNotice, Result};
inline constexpr Policy ValidateContext{"VXTable_ValidateContext", 7, True, "#Err - Failed to validate table : "};
inline constexpr Policy ValidateItem{"VXTable_ValidateItem", 6, True, "#Err - Failed to validate table : "};
inline constexpr Policy Version{"VXTable_Version", 1, None, "#Err - Failed to retrieve version information : "};
inline constexpr Policy XPath{"VXTable_XPath", 4, True, "#Err - Failed to extract data : "};
// clang-format on

}  // namespace XLGrid::Members
