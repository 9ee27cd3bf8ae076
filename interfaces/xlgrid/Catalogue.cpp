// The catalogue of worksheet functions as the function wizard lists them: name, description, category and each
// argument's name and help text, in the order the entry point takes its arguments. Every text is kept exactly as
// users have always seen it, leading blank, typos and all. Recorded with the kit while the add-in file loads.
#include <cstddef>

#include "interfaces/xlgrid/Envelope.h"
#include "interfaces/xlgrid/Members.h"
#include "platform/xlkit/XLRegistration.h"

namespace {

using XLGrid::Listing;
using XLGrid::Policy;
using xlw::XLRegistration::Arg;
using xlw::XLRegistration::XLFunctionRegistrationHelper;
namespace Members = XLGrid::Members;

// Every entry below passes this one text as its category, so all these functions are grouped under
// a single category in the wizard; changing it moves all of them at once.
const char* const kCategory = "Dravel Varnelt";

// A registered member's entry under its record's name (or under another name that the member serves), with one
// argument text per argument the record counts.
template <Policy const& member, std::size_t N>
XLFunctionRegistrationHelper listed(char const* description, Arg const (&args)[N], char const* name = member.name) {
  // Checked at compile time through the Policy reference given as the template argument, so an
  // entry for a member whose record is not Registered fails the build and never reaches the kit.
  static_assert(member.listing == Listing::Registered, "only registered members are catalogued");
  // N is deduced from the array's length. kAddArgs has four entries, so Members::Add must record
  // arguments == 4. Adding a parameter to a record without adding its text here, or the reverse,
  // stops compilation.
  static_assert(N == static_cast<std::size_t>(member.arguments), "one argument text per argument");
  // The same name is passed in both of the first two positions. The count handed to the kit is N
  // narrowed to int, which the assert above ties to the record. The helper returned is what each
  // namespace-scope reg object below holds.
  return XLFunctionRegistrationHelper(name, name, description, kCategory, args, static_cast<int>(N));
}

// A separate overload for members that take no arguments, because a C++ array cannot have zero
// length, so the array overload cannot be called with an empty list.
template <Policy const& member>
XLFunctionRegistrationHelper listed(char const* description) {
  // Both conditions sit in one assert: a member that does take arguments would otherwise be
  // registered here with none, so the build stops instead.
  static_assert(member.listing == Listing::Registered && member.arguments == 0, "a member without arguments");
  // No argument table is passed, only a null pointer and a count of zero. This overload has no
  // alternative-name parameter, so such a member is listed only under its record's name.
  return XLFunctionRegistrationHelper(member.name, member.name, description, kCategory, nullptr, 0);
}

// Each Arg is built from an argument name, its help text and a null third field. The array has
// static storage, so the pointer listed passes on stays valid for as long as the add-in is loaded.
const Arg kAddArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Left", " Handle to first Input Table", nullptr},
    {"Right", " Handle to second Input Table", nullptr},
    {"Template",
     " Handle to Table specifying the pairs of corresponding cells to be added. A Table cell "
     "containing '%D' indicates addition.",
     nullptr},
};
// These objects sit in an unnamed namespace, so no other file can name them and nothing in this
// file reads them; each exists only for the work its constructor does. Within this file they are
// constructed in the order they are written.
XLFunctionRegistrationHelper regAdd = listed<Members::Add>(
    " Creates a Table with cells either L + R (the sum) or L , L and R being corresponding cell values from the "
    "each Table and dependent on the corresponding Template cell - Returns Handle to Table holding cell sums of "
    "indicated by the Template.",
    kAddArgs);

// Three texts, so Members::Alias must record exactly three arguments.
const Arg kAliasArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to Source Table", nullptr},
    {"Alias", " Handle of Table holding Key Aliases.", nullptr},
};
// The description is written as adjacent string literals that the compiler joins. Each piece
// carries its own space at the end, so splitting or rejoining a piece must keep that space or two
// words run together.
XLFunctionRegistrationHelper regAlias = listed<Members::Alias>(
    " Creates a Table with the Keys of the Source Table relabelled to the Names in the Alias Table - Returns Handle "
    "to Table holding the aliased results.",
    kAliasArgs);

// Five texts. The defaults the two flags' help describes are only words shown to the user; nothing
// in this file supplies or checks them.
const Arg kAppendArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to Source Table", nullptr},
    {"Append", " Handle of Table to append to Source.", nullptr},
    {"AppendKeys",
     " [True/False] Flag to include additional keys in append Table. Optional : default = False - "
     "Additional keys within 'Append' are not added to combined Table",
     nullptr},
    {"UniqueItems",
     " [True/False] Flag to exclude duplicate rows. Optional : default = False - Duplicate rows are "
     "not excluded in results Table",
     nullptr},
};
// The record behind this entry must count five arguments to match kAppendArgs.
XLFunctionRegistrationHelper regAppend = listed<Members::Append>(
    " Creates a Table with the rows of data from the Append Table added to the end of the data from the Source "
    "Table - Returns Handle to Table holding the combined results.",
    kAppendArgs);

// Three texts; AttributeSet is the one the help calls optional.
const Arg kAttributesArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to Table whose Attributes are to be retrieved.", nullptr},
    {"AttributeSet",
     " Identifies the subset of Attributes to return. Optional : default = Blank - returns all "
     "attributes",
     nullptr},
};
XLFunctionRegistrationHelper regAttributes = listed<Members::Attributes>(
    " Retrieves Attribute information for the Source Table - Returns Handle to Table of attributes of original Table.",
    kAttributesArgs);

// Unlike most entries, this list has no Name prefix and begins at Source, so Members::AtXPath must
// record three arguments, not four.
const Arg kAtXPathArgs[] = {
    {"Source", " Handle to the Source Table from which data is retrieved.", nullptr},
    {"XPath",
     " the path which specifies the data to be retrieved, typically in the form Key1[Offset1] "
     "/Key2[Offset2]/..etc",
     nullptr},
    {"Delimiter", " the delimiter used to separate the path components Optional : default = /'", nullptr},
};
// The description states a single value is returned rather than a handle; nothing here enforces
// that, since the kit receives only texts and the count.
XLFunctionRegistrationHelper regAtXPath = listed<Members::AtXPath>(
    " Retrieves a single item of data from a specified XPath location in the Source Table , returns single value - "
    "Returns Single value at the location specified by the XPath within Table.",
    kAtXPathArgs);

// Four texts, with the Caseless flag last, so the record must count four.
const Arg kCompareArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Left", " Handle to first Input Table", nullptr},
    {"Right", " Handle to second Input Table", nullptr},
    {"Caseless",
     " [True/False] flag to ignore case when performing comparison. Optional : default = True - Ignore "
     "cases",
     nullptr},
};
// Checked against kCompareArgs by the static_assert in listed when this initialiser is compiled.
XLFunctionRegistrationHelper regCompare = listed<Members::Compare>(
    " Creates a Table showing non-matching cell values from Input Tables , - Returns Handle to Table of cell value "
    "differences. The Table shows the XPath locations of the difference. Absent data at a location is also noted.",
    kCompareArgs);

// Seven texts, the longest list in the first run of entries. Genre, GenreRevision and Domain are
// the help's "(Advanced)" items; that marker is part of the help text only.
const Arg kCreateArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Data", " Spreadsheet data incorporated into the Table.", nullptr},
    {"Orientation",
     " Identifies whether the spreadsheet data has keys above columns or beside rows. Optional : "
     "default = Column - Headings are assumed to be in the first row",
     nullptr},
    {"Genre",
     " (Advanced) Identifies which Genre the Table belongs to, specified if validation within Excel is "
     "required. Optional : default = Blank - Genre unspecified",
     nullptr},
    {"GenreRevision",
     " (Advanced) Identifies the Genre Revision the Table belongs to. Only used if Genre is specified "
     "and identifies the schema revision. Optional : default = -1",
     nullptr},
    {"Domain",
     " (Advanced) Specifies the Domain the Table is assigned to. Optional : default = Blank - "
     "workbook/worksheet id is used",
     nullptr},
    {"NotifyWhenFull",
     " [True/False] flag to warn if data may exceed Table range. If True returns warning when input "
     "range has values in last row or column. Optional : default = False - Does not report undisplayed "
     "data",
     nullptr},
};
// A change to Members::Create's argument count must be matched here by adding or removing one of
// the seven texts.
XLFunctionRegistrationHelper regCreate = listed<Members::Create>(
    " Creates a Table incorporating the data from the selected range on the spreadsheet - Returns Handle to Table "
    "holding the data to be accessed by other Dravels functions.",
    kCreateArgs);

// The same four-part shape as Add, Multiply and Subtract, but each array is separate; changing one
// help text leaves the others as they are.
const Arg kDivideArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Left", " Handle to first Input Table.", nullptr},
    {"Right", " Handle to second Input Table.", nullptr},
    {"Template",
     " Handle to Table specifying the pairs of corresponding cells to be divided. A Table cell "
     "containing '%D' indicates division.",
     nullptr},
};
// Four texts, so Members::Divide must record four arguments.
XLFunctionRegistrationHelper regDivide = listed<Members::Divide>(
    " Creates a Table where each cell in Left which has an equivalent cell in Template marked with %D is divided by "
    "the matching cell in Right - Returns Handle to Table holding the data to be accessed by other Dravels "
    "functions.",
    kDivideArgs);

// Four texts, with Length last.
const Arg kFillArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to Base Table", nullptr},
    {"Fill", " Handle of Table with additional Indices and values to fill", nullptr},
    {"Length",
     " Integer indicateing minimum length of filled Table Optional : default = -1 - Create Fill Table "
     "as long as Source",
     nullptr},
};
// Compiled against kFillArgs; the record must count four.
XLFunctionRegistrationHelper regFill = listed<Members::Fill>(
    " Creates a Table extending Source with the Indexes in Fill and the items filled with the values in second row "
    "of each new Index. If Length specified then minimum length of result Table - Returns Table Handle to extended "
    "Table.",
    kFillArgs);

// Five texts; the two trailing flags are described as optional with TRUE defaults.
const Arg kFilterArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to Table holding data to be filtered", nullptr},
    {"Filter",
     " Handle to Table of keys to use to filter Source Table data - the first row item is the key on "
     "the Source Table to filter on.",
     nullptr},
    {"IncludeBlanks",
     " [True/False] Flag to indicate whether blank rows should be included in the results. Optional : "
     "default = TRUE - Include blank rows found in filter column",
     nullptr},
    {"NotInFilter",
     " [True/False] Flag to indicate if the results match the filter or exclude those found in the "
     "filter. Optional : default = TRUE - Include rows where the filter column matches any item in the "
     "Filter",
     nullptr},
};
// Members::Filter must count five arguments to match kFilterArgs.
XLFunctionRegistrationHelper regFilter = listed<Members::Filter>(
    " Creates a Table with rows of data selected from the Source Table based on the Filter's key and values. - "
    "Returns a Table containing the Source keys plus Source data rows having a key and item value match with a "
    "Filter Table value.",
    kFilterArgs);

// No Name prefix here either: four texts starting at Source.
const Arg kGetArgs[] = {
    {"Source", " Handle to Table from which data is retrieved", nullptr},
    {"Orientation",
     " Identifies whether data from Table is displayed with keys at top (Column) or beside on left "
     "(Row). Optional : default = Column",
     nullptr},
    {"Fill",
     " The string to display in the spreadsheet range beyond that covered by the Source Table's data. "
     "Optional : default = Blank - Cells within the range of the VXTable_Get array function that "
     "exceed the data held in the Table are displayed as #N/A",
     nullptr},
    {"NotifyOnOverflow",
     " [True/False] flag. If True returns warning if chosen range of formula array is insufficient to "
     "display fully contents of Source Table. Optional : default = False - No warning where cells in "
     "the Table are not displayed",
     nullptr},
};
// The description tells the user to enter this as an array formula. That is text only; nothing in
// this file sets how the function returns.
XLFunctionRegistrationHelper regGet = listed<Members::Get>(
    " Retrieves data from a Table and returns this data as a spreadsheet array - use 'Ctrl-Shift-Enter' to generate "
    "array object - Returns an Excel array filled with the the data in the Table displayed according to the "
    "orientation and fill parameters supplied.",
    kGetArgs);

// Two texts, Source and Dimension.
const Arg kGetDimensionArgs[] = {
    {"Source", " Handle to Table for which Dimension data is found", nullptr},
    {"Dimension", " Dimension required, no. of columns or no. of rows. Optional : default = Column", nullptr},
};
// Members::GetDimension must count two arguments.
XLFunctionRegistrationHelper regGetDimension = listed<Members::GetDimension>(
    " Retrieves Dimension information from a Table - returns count of columns or rows as specified after taking "
    "account of orientation initially specified - Returns The number of rows (items) or columns (keys) in the "
    "Source Table.",
    kGetDimensionArgs);

// Two texts; the Indicator default is described as TRUE.
const Arg kIsEmptyArgs[] = {
    {"Source", " Handle of Table to test if empty", nullptr},
    {"Indicator",
     " The string to display if the Table is empty. Optional : default = True - Displays Boolean value "
     "True if empty",
     nullptr},
};
// Compiled against kIsEmptyArgs; the record must count two.
XLFunctionRegistrationHelper regIsEmpty = listed<Members::IsEmpty>(
    " Checks to see if a Table contains any data - Returns Boolean value to indicate if Table has no contents. If "
    "Indicator is specified returns that string if empty else Source Table Handle if not empty.",
    kIsEmptyArgs);

// A one-element array still goes through the array overload, with N deduced as 1.
const Arg kIsTableArgs[] = {
    {"Handle", " Table Handle to be checked", nullptr},
};
// Members::IsTable must count exactly one argument.
XLFunctionRegistrationHelper regIsTable = listed<Members::IsTable>(
    " Reports if the Handle provided corresponds to a currently valid Table - returns True if it does correspond - "
    "Returns True if the cell contents represents a Table Handle that is currently resident in memory (Table "
    "Library).",
    kIsTableArgs);

// Three texts with no Name prefix: Left, Right and Exact.
const Arg kMatchArgs[] = {
    {"Left", " Handle to first Table to match", nullptr},
    {"Right", " Handle to second Table to match", nullptr},
    {"Exact",
     " Flag to indicate whether Tables are identical (True) or contains the same data with columns "
     "rearranged (False). Optional : default = True",
     nullptr},
};
// Members::Match must count three arguments.
XLFunctionRegistrationHelper regMatch = listed<Members::Match>(
    " Compares two Tables to see if they are identical. Allows comparison to ignore case, layout if Exact is False. "
    "- Returns True if Tables are equivalent.",
    kMatchArgs);

// Four texts, with the Overwrite flag last.
const Arg kMergeArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to base Table", nullptr},
    {"Merge", " Handle of Table to merge with Source Table", nullptr},
    {"Overwrite",
     " [True/False] Flag to indicate if columns under keys from Merge Table should overwrite matching "
     "keys in Source Table. Optional : default = True - Overwrites existing keys in Source with values "
     "from Merge",
     nullptr},
};
// Compiled against kMergeArgs; the record must count four.
XLFunctionRegistrationHelper regMerge = listed<Members::Merge>(
    " Creates a Table by placing the Merge Table alongside the Source Table - Returns  a Table of the merged "
    "contents. Additional keys from Merge extend the Source keys and conflicting item values are resolved as per "
    "Overwrite.",
    kMergeArgs);

// Four texts. Its Template help text is worded differently from Add's and is kept as a separate
// copy.
const Arg kMultiplyArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Left", " Handle to first Input Table", nullptr},
    {"Right", " Handle to second Input Table", nullptr},
    {"Template",
     " Handle to Table specifying the pairs of corresponding cells to be multiplied. A Table cell "
     "containing '%D' indicates equivalent cells in Left and Right should be multiplied",
     nullptr},
};
// Members::Multiply must count four arguments.
XLFunctionRegistrationHelper regMultiply = listed<Members::Multiply>(
    " Creates a Table where each cell in Left which has an equivalent cell in Template marked with %D is multiplied "
    "by the matching cell in Right - Returns a Table containing the results of multiplying Left by Right.",
    kMultiplyArgs);

// Six texts, three of them trailing flags, so the record must count six.
const Arg kOverlayArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to Source Table", nullptr},
    {"Overlay", " Handle of Table to overlay onto Source Table.", nullptr},
    {"OverwriteOnly",
     " [True/False] Flag to indicate if data from Overlay Table should only overwrite matching data in "
     "Source Table. Optional : default = True - Does not extend results if Overlay Table contains more "
     "items of data than Source",
     nullptr},
    {"OverwriteWithBlanks",
     " [True/False] Flag to indicate if a blank in Overlay Table should overwrite value in Source "
     "Table. Optional : default = False - does not clear filed in Source if Overlay has blank",
     nullptr},
    {"Extend",
     " [True/False] Flag to indicate if Source Table should be extended when more rows are present in "
     "Overlay Table. Optional : default = True - Append data in Overlay Table onto Source",
     nullptr},
};
// Compiled against kOverlayArgs.
XLFunctionRegistrationHelper regOverlay = listed<Members::Overlay>(
    " Creates a Table where the contents of Source is Overwritten by matching entries in Overlay - Returns a Table "
    "where the copy of Source has the values in Overlay where keys match. Will extend reults Table where Extend "
    "option is true.",
    kOverlayArgs);

// Six texts, the last three being flags described as optional.
const Arg kSelectArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle of Table to select from", nullptr},
    {"Select", " Handle to Table of keys to select out of Source Table", nullptr},
    {"IncludeBlanks",
     " [True/False] Flag to indicate whether missing (blank) keys should be included in the results. "
     "Optional : default = True - Will include blank keys in results",
     nullptr},
    {"Distinct",
     " [True/False] Flag to indicate only distinct rows should be returned. Optional : default = False "
     "- Will include duplicate keys",
     nullptr},
    {"NotInSelection",
     " [True/False] Flag to exclude selected items from results. Optional : default = False - Selects "
     "matching Columns",
     nullptr},
};
// Members::Select must count six arguments.
XLFunctionRegistrationHelper regSelect = listed<Members::Select>(
    " Selects the columns of data from Source Table based on the list of Keys provided in the Select Table - "
    "Returns a Table containing a copy of the data from Source where the keys match those specified in Select.",
    kSelectArgs);

// Four texts, with Ascending last.
const Arg kSortArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle of Table to be sorted", nullptr},
    {"Keys",
     " Handle to Table holding a list of Keys to sort on. The left most Key in the Table being the "
     "primary sort order",
     nullptr},
    {"Ascending",
     " Indicates if sort order should be ascending or descending Optional : default = True - Sort by "
     "Ascending Value A -> Z or 0 -> 9",
     nullptr},
};
// Compiled against kSortArgs; the record must count four.
XLFunctionRegistrationHelper regSort = listed<Members::Sort>(
    " Sorts the contents of Source based on the keys listed in the Keys Table with the first (left most) key "
    "providing the primary sort order - Returns the Table sorted alphabetically or numerically by the keys "
    "specified in the Keys Table.",
    kSortArgs);

// Four texts in the Name, Left, Right, Template pattern shared by the arithmetic entries.
const Arg kSubtractArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Left", " Handle to first Input Table", nullptr},
    {"Right", " Handle to second Input Table", nullptr},
    {"Template",
     " Handle to Table specifying the pairs of corresponding cells to be subtracted. A Table cell "
     "containing '%D' indicates subtraction.",
     nullptr},
};
// Members::Subtract must count four arguments.
XLFunctionRegistrationHelper regSubtract = listed<Members::Subtract>(
    " Subtracts the contents of Right from contents of Left where Template has the value %D in the equivalent "
    "location - Returns a Table containing the results of subtraction operation.",
    kSubtractArgs);

// Two texts with no Name prefix, so the record counts two.
const Arg kSumArgs[] = {
    {"Source", " Handle to Table whose contents are to be summed", nullptr},
    {"Template",
     " Handle to Table specifying the cells from Source to be summed. A Table cell containing '%D' "
     "indicates that the corresponding cell in Source should be included in Sum",
     nullptr},
};
// Compiled against kSumArgs.
XLFunctionRegistrationHelper regSum = listed<Members::Sum>(
    " Sums the contents of Source where the equivalent cells in Template conatin the value %D - Returns the result "
    "of summing the contents of Source Table.",
    kSumArgs);

// Two texts, Name and Source.
const Arg kTransposeArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle of Table to be transposed", nullptr},
};
// Members::Transpose must count two arguments.
XLFunctionRegistrationHelper regTranspose = listed<Members::Transpose>(
    " Rotates a Table so that the items under the left most key become the keys of the transposed Table and each "
    "row of data becomes the items under those keys - Returns the transposed Table where the keys are specified by "
    "the items below the left most key of the Source Table .",
    kTransposeArgs);

// Four texts. This list has a Name prefix that AtXPath's lacks, so the two records count four and
// three.
const Arg kXPathArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle to Table from which data is retrieved.", nullptr},
    {"XPath",
     " The path which specifies the data to be retrieved, typically in the form Key1[Offset1] "
     "/Key2[Offset2]/..etc.",
     nullptr},
    {"Delimiter", " The delimiter used to separate the XPath components. Optional : default = '/' - fs", nullptr},
};
// The last entry of the first alphabetical run; the entries from Arenas onward start a second
// alphabetical run.
XLFunctionRegistrationHelper regXPath = listed<Members::XPath>(
    " Extracts data from Source Table based on the supplied XPath - Returns a Handle to a Table containing the data "
    "found in all XPaths matching the supplied XPath.",
    kXPathArgs);

// Five texts. Here the Name help does not say it is optional, unlike the earlier lists.
const Arg kArenasArgs[] = {
    {"Name", " User specified prefix to results Table Handle", nullptr},
    {"Arena",
     " Arena name to filter. Optional : default = Blank - (All arenas listed)- if specified will list "
     "only the named arena (if it exists) and its fallback arena(s) in sequence",
     nullptr},
    {"ActiveArena",
     " If specified as 'Selected' lists the currently selected arena or dictionary. Only effective "
     "when Arena = Blank. Optional : default = Blank",
     nullptr},
    {"IncludeFallback",
     " Include fallback Arena(s) in list. Optional : default = False - results will not list fallback "
     "Arenas.",
     nullptr},
    {"AdditionalProperties",
     " Enables the reporting of Arena Properties in results returned. Optional : default = False - "
     "results will not list properties.",
     nullptr},
};
// Members::Arenas must count five arguments.
XLFunctionRegistrationHelper regArenas = listed<Members::Arenas>(
    " Reports Arenas that exist - Returns Handle to Table listing available Arenas.", kArenasArgs);

// Five texts, from Name through Role.
const Arg kArenaUsersArgs[] = {
    {"Name", " User specified prefix to results Table Handle", nullptr},
    {"Arena", " Name of Arena for which Users are to be listed.", nullptr},
    {"Genre",
     " If specified, lists only users associated with Genre and Role. Optional : default = Blank - "
     "list all Users associated with Arena[/Role].",
     nullptr},
    {"Category",
     " If specified, lists only users associated with Category, Genre and Role. Optional : default = "
     "Blank - list all Users associated with Arena://Genre[/Role].",
     nullptr},
    {"Role",
     " If specified lists only users with the specified Role. Optional : default = Blank - return all "
     "users associated with Arena",
     nullptr},
};
// Compiled against kArenaUsersArgs; the record must count five.
XLFunctionRegistrationHelper regArenaUsers = listed<Members::ArenaUsers>(
    " Lists the users associated with the Arena[/Role/Genre] - Returns Handle to Table listing Users.",
    kArenaUsersArgs);

// Seven texts, with Moniker given before Arena and Genre.
const Arg kCategoriesArgs[] = {
    {"Name", " User specified prefix to results Table Handle", nullptr},
    {"Moniker",
     " Short form name describing the storage location of a Dravel which is contained in the subject "
     "Arena and Genre. (Arena and Genre can be specified separately if preferred). Optional : default "
     "= Blank",
     nullptr},
    {"Arena", " Name of Arena to search for Genres Optional : default = Blank - use selected Arena", nullptr},
    {"Genre", " Name of Genre under Arena to search for Categories.", nullptr},
    {"Categories",
     " Category and sub-categories under Genre to be searched. Optional : default = Blank - reports "
     "Categories immediately under the named Genre",
     nullptr},
    {"IncludeFallback",
     " Include Categories in matching Genres in fallback Arena if specified. Optional : default = True "
     "- lists Categories matching the search specification in fallback Arenas",
     nullptr},
    {"DravelsType",
     " (Advanced) Type of Dravel being searched for - Dravel/Attribute/Edition. Optional : default = "
     "'Dravel' - Excludes Editions from Search",
     nullptr},
};
// Members::Categories must count seven arguments.
XLFunctionRegistrationHelper regCategories = listed<Members::Categories>(
    " Reports Categories available in the Arena, Genre and any specified Categories  - Returns Handle to results "
    "Table listing the Categories that match the search criteria across the specified Arena and any fallback "
    "Arena(s).",
    kCategoriesArgs);

// A single Arena text, so the record counts one.
const Arg kCheckArenaArgs[] = {
    {"Arena",
     " Name of Arena to check access to or Handle to Arena specification : default =  - Displays "
     "connectivity to default Arena",
     nullptr},
};
// The description's trailing space is part of the literal and is passed on as written.
XLFunctionRegistrationHelper regCheckArena = listed<Members::CheckArena>(
    " (Advanced) Checks to see if the named Arena is accessible - Returns TRUE to indicate the Arena can be "
    "accessed or an error string if not. ",
    kCheckArenaArgs);

// Seven texts. Schema, UserTypes and Permissive repeat the help used by the Validate entries, but
// each is its own literal, so editing one does not change the others.
const Arg kContextActionArgs[] = {
    {"Name", " User specified prefix to the transformed Table Handle. Optional : default = Blank", nullptr},
    {"Base", " The original base Table to which the action is being applied", nullptr},
    {"Current", " The current Table which generated the action", nullptr},
    {"Path", " The path to the action being executed.", nullptr},
    {"Schema",
     " Handle to Table containing schema to validate against or the Dravels moniker to where the "
     "object would be stored",
     nullptr},
    {"UserTypes",
     " Handle to a Table of types used by data dictionary. Optional : default = Blank - No user "
     "defined types are used in validation",
     nullptr},
    {"Permissive",
     " [True/False] Flag to indicate whether additional data in Source Table can be ignored if not in "
     "schema. Optional : default = False - Additional Keys in Source that are not in Schema will be "
     "flagged as error",
     nullptr},
};
// Members::ContextAction must count seven arguments.
XLFunctionRegistrationHelper regContextAction = listed<Members::ContextAction>(
    " (Advanced) Performs transformation on a Table for the specified action - Returns a Table containing the "
    "proposed modified Table hierarchy.",
    kContextActionArgs);

// Eight texts, the largest count in the catalogue. The doubled backslashes in these literals
// become single backslashes after escaping.
const Arg kDravelsArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Moniker",
     " Short form name describing the storage location of a Dravel. The Arena, Genre and Category "
     "elements are used to specify where to search for Dravels. Optional : default = Blank",
     nullptr},
    {"Arena", " Name of Arena to search for Genres. Optional : default = Blank - uses currently selected Arena",
     nullptr},
    {"Genre", " Name of Genre where Categories are being searched for", nullptr},
    {"Categories",
     " Categories under genre to be searched. Optional : default = Blank - search top level Categories "
     "of Genres",
     nullptr},
    {"Type",
     " Type of Dravel requested - Dravel/Attribute/Edition. Optional : default = 'Object' - Returns "
     "list of standard Dravel objects",
     nullptr},
    {"IncludeFallback",
     " Include Genres in fallback Arena(s) if specified. Optional : default = True - Includes objects "
     "within Fallback Arenas",
     nullptr},
    {"DravelName", " Filters results for Dravel that match this name Optional : default = Blank - returns all objects",
     nullptr},
};
// In C++ source, "\\\\" writes two backslash characters, so the wizard shows "Arena:\\Genre".
// Halving the escapes would show one backslash.
XLFunctionRegistrationHelper regDravels = listed<Members::Dravels>(
    " Reports Dravels available in the location specified (Moniker or Arena:\\\\Genre \\ Category) - Returns "
    "Returns a Table listing the Dravels found in the specified arena/genre/categories location of the type "
    "requested.",
    kDravelsArgs);

// Three texts; this list words the optional default differently ("Optional - default").
const Arg kEndPointPropertiesArgs[] = {
    {"Name", " Table name. Optional - default Blank ", nullptr},
    {"EndPoint", " EndPoint type. ", nullptr},
    {"Version", " EndPoint Version. Optional - default = 1 ", nullptr},
};
// Members::EndPointProperties must count three arguments.
XLFunctionRegistrationHelper regEndPointProperties = listed<Members::EndPointProperties>(
    " Returns table handle to list of Properties associated with EndPoint type ", kEndPointPropertiesArgs);

// Three texts, so the record counts three.
const Arg kEnumerateArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Category", " Category of plug-ins to be enumerated", nullptr},
    {"Plug-in", " User specified prefix to results Table Handle Optional : default = Blank", nullptr},
};
// Compiled against kEnumerateArgs.
XLFunctionRegistrationHelper regEnumerate = listed<Members::Enumerate>(
    " (Advanced) Enumerates the available plug-ins of a specified category or the revisions of a plug-in if a "
    "plug-in name is supplied. - Returns Handle to Table listing plug-ins and version.",
    kEnumerateArgs);

// The only entry without arguments, so it takes the second overload, whose assert requires the
// record to count zero.
XLFunctionRegistrationHelper regFlush = listed<Members::Flush>(
    " (Advanced) Removes from memory all Tables generated in the current Excel session - Returns Indicator of "
    "success or failure.");

// Four texts: Name, Moniker, Arena and IncludeFallback.
const Arg kGenresArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Moniker",
     " Short form name describing the storage location of a Dravel which is contained in the subject "
     "Arena. (Arena can be specified separately if preferred). Optional : default = Blank - selection "
     "is based on specified Arena name",
     nullptr},
    {"Arena", " Name of Arena to search for Genres. Optional : default = Blank - queries the 'Selected' Arena",
     nullptr},
    {"IncludeFallback",
     " include Genres in fallback Arena if specified. Optional : default = True - will list all Genres "
     "in specified and all fallback Arenas",
     nullptr},
};
// Members::Genres must count four arguments.
XLFunctionRegistrationHelper regGenres = listed<Members::Genres>(
    " Reports Genres available in the specified Arena (and any fallback Arenas if specified) - Returns a Table "
    "which lists all the Genres found in the specified Arena and fallback Arenas associated with the specified "
    "Arena.",
    kGenresArgs);

// Four texts; the Moniker help uses the same doubled-backslash escaping as Dravels.
const Arg kLoadArgs[] = {
    {"Name", " User specified prefix to new (loaded) Table Handle. Optional : default = Blank", nullptr},
    {"DravelName", " Name of Dravel being retrieved from Persistence Store.", nullptr},
    {"Moniker",
     " address in Persistence Store of Table to be retrieved - normally in form  "
     "[Arena]:\\\\Genre[\\Categories]",
     nullptr},
    {"Attributes", " (Advanced) Additional attributes used by the streaming protocol Optional : default = Blank",
     nullptr},
};
// Compiled against kLoadArgs; the record must count four.
XLFunctionRegistrationHelper regLoad = listed<Members::Load>(
    " Loads a Table from Persistence Store  - Returns Handle of the loaded Dravel object. Can load Objects, "
    "Editions or Attributes.",
    kLoadArgs);

// Two texts, Name and Class.
const Arg kLookupArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Class",
     " Key to the individual item of data within the specified Static Data Class Optional : default = "
     "Blank - Lists all available Static Data Domains",
     nullptr},
};
// Members::Lookup must count two arguments.
XLFunctionRegistrationHelper regLookup = listed<Members::Lookup>(
    " Retrieves static data associated with named Classs - Returns Handle to static data for Class.", kLookupArgs);

// Three texts with no Name prefix, so the record counts three.
const Arg kMarkArgs[] = {
    {"Source", " Handle of Table to be moved to new domain", nullptr},
    {"Domain", " Name of domain to which the Table is to be added", nullptr},
    {"Copy",
     " Indicates if a copy of Table is added to new domain. Optional : default = False - Table is "
     "removed from its original domain",
     nullptr},
};
// The description names VXTable_Sweep only as text; nothing here links this entry to the Sweep
// entry below.
XLFunctionRegistrationHelper regMark = listed<Members::Mark>(
    " (Advanced) Marks a Table to be in a specified domain so it can be selectively removed by VXTable_Sweep - "
    "Returns a Handle to the Table (or copy if specified) which is marked as belonging to the given domain.",
    kMarkArgs);

// Eight texts, the same count as kDravelsArgs, because this list is checked against the Dravels
// record; the two lists differ only in wording and the names of two arguments.
const Arg kObjectsArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Moniker",
     " A short form name describing the storage location of a Dravel. The Arena, Genre and Category "
     "elements are used to specify where to search for Objects. Optional : default = Blank",
     nullptr},
    {"Arena", " Name of Arena to search for Genres. Optional : default = Blank - uses currently selected Arena",
     nullptr},
    {"Genre", " Name of Genre where Categories are being searched for", nullptr},
    {"Categories",
     " Categories under genre to be searched. Optional : default = Blank - search top level Categories "
     "of Genres",
     nullptr},
    {"ObjectType",
     " Type of Dravel requested - Object/Attribute/Edition. Optional : default = 'Object' - Returns "
     "list of standard Dravel objects",
     nullptr},
    {"IncludeFallback",
     " Include Genres in fallback Arena(s) if specified. Optional : default = True - Includes objects "
     "within Fallback Arenas",
     nullptr},
    {"ObjectName", " Filters results for Dravel that match this name Optional : default = Blank - returns all objects",
     nullptr},
};
// Listed under "VXTable_Objects" through listed's name parameter but checked against
// Members::Dravels. If that record gains or loses an argument, both this array and kDravelsArgs
// must change, or the build stops at one of them.
XLFunctionRegistrationHelper regObjects =
    listed<Members::Dravels>(" DEPRECATED - USE VXTABLE_DRAVELS FUNCTION.", kObjectsArgs, "VXTable_Objects");

// Four texts, with Local last.
const Arg kPropertiesArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"PropertySet", " Subset of Properties to be retrieved. Optional : default = Blank - returns all properties",
     nullptr},
    {"Location",
     " Specifies the location of the property file to query Optional : default = Blank - returns "
     "Property Set from local Property file",
     nullptr},
    {"Local",
     " Indicates if only the properties within the property file specified by location should be "
     "returned Optional : default = False - Reports relevant Properties in Local and referenced "
     "Property Files",
     nullptr},
};
// Members::Properties must count four arguments.
XLFunctionRegistrationHelper regProperties = listed<Members::Properties>(
    " (Advanced) Creates a Table of Properties based on the local property Set and those referenced by the Property "
    "Set depending on the selected options - Returns a Table containing the requested Property Set.",
    kPropertiesArgs);

// Three texts with no Name prefix: Hive, Key and DefaultValue.
const Arg kRegistryKeyArgs[] = {
    {"Hive", " The registry hive to search", nullptr},
    {"Key", " The key required", nullptr},
    {"DefaultValue", " Default value to use if value not found Optional : default = Blank", nullptr},
};
// Compiled against kRegistryKeyArgs; the record must count three.
XLFunctionRegistrationHelper regRegistryKey = listed<Members::RegistryKey>(
    " Extracts a value from the Registry  - Returns the value from a registry key if found or the default value if "
    "not.",
    kRegistryKeyArgs);

// Four texts in the same shape as kLoadArgs, but starting at Source instead of Name.
const Arg kSaveArgs[] = {
    {"Source", " Handle of Table to be saved", nullptr},
    {"DravelName", " Name of saved Table in Persistence Store", nullptr},
    {"Moniker",
     " Address in Persistence Store to which Table is saved - normally in form  "
     "[Arena]:\\\\Genre[\\Categories]",
     nullptr},
    {"Attributes", " (Advanced) Additional attributes used by the streaming protocol# Optional : default = Blank",
     nullptr},
};
// Members::Save must count four arguments.
XLFunctionRegistrationHelper regSave = listed<Members::Save>(
    " Saves a Table to the specified location in the Dravel store - Returns a message indicating the Table was "
    "saved successfully.",
    kSaveArgs);

// Four texts with no Name prefix, AllowUpdates last.
const Arg kSetLookupArgs[] = {
    {"Class", " Class of Static Data", nullptr},
    {"Type", " Identifies an element of static data within this Domain", nullptr},
    {"Handle", " Table containing static data definitions for this Domain and Type", nullptr},
    {"AllowUpdates",
     " Indicates whether existing static data associated with this Domain and Type should be updated "
     "Optional : default = False - Do not update existing static data for this Domain and Type",
     nullptr},
};
// Compiled against kSetLookupArgs; the record must count four.
XLFunctionRegistrationHelper regSetLookup = listed<Members::SetLookup>(
    " (Advanced) Allows user to define static data which can be referenced by other functions - Returns Returns "
    "Handle to Static Data Set.",
    kSetLookupArgs);

// Four texts; the PropertySet help lists its accepted values only as words.
const Arg kSetPropertiesArgs[] = {
    {"Name",
     " User specified prefix to Handle to results Table showing updated Property Set. Optional : "
     "default = Blank",
     nullptr},
    {"Properties",
     " Handle to full or subset of Properties to be overridden. Optional : default = Blank - resets "
     "Properties to default state",
     nullptr},
    {"PropertySet",
     " Identifies the subset of Properties to be revised / overridden.  Valid values: Configuration, "
     "Library, Stream Optional : default = Blank - updates all Properties.",
     nullptr},
    {"Location",
     " Specifies location of the Properties file to be updated. Optional : default = Blank - updates "
     "local Properties Files",
     nullptr},
};
// Members::SetProperties must count four arguments.
XLFunctionRegistrationHelper regSetProperties = listed<Members::SetProperties>(
    " (Advanced) Updates Properties File with values supplied. Can be used to reset Properties to default values, "
    "update all Properties or a subset of the Properties - Returns Returns Handle to updated property set .",
    kSetPropertiesArgs);

// Five texts with no Name prefix, from Arena through Roles.
const Arg kSetUserArgs[] = {
    {"Arena", " Name of Arena to which User roles are to be updated.", nullptr},
    {"Genre", " Name of Genre the User roles are to be applied to ", nullptr},
    {"Category",
     " If specified, the categories within the Genre that the User roles are to apply to. Optional : "
     "default = Blank - Adds User roles to whole Genre.",
     nullptr},
    {"User", " Name of User whose roles are to be updated", nullptr},
    {"Roles", " A Table listing the roles and actions (Add/Delete) the user will have within the Genre.", nullptr},
};
// Compiled against kSetUserArgs; the record must count five.
XLFunctionRegistrationHelper regSetUser = listed<Members::SetUser>(
    " Adds or Removes a user to an Arena://Genre with the set of roles specified - Returns Status.", kSetUserArgs);

// A single Domain text, so the record counts one.
const Arg kSweepArgs[] = {
    {"Domain",
     " Name of domain that is to be cleared of cached Tables. Optional : default = Blank - Removes all "
     "cached Tables from the current Excel session",
     nullptr},
};
// Members::Sweep must count one argument.
XLFunctionRegistrationHelper regSweep = listed<Members::Sweep>(
    " (Advanced) Clears Tables cached in the Excel session memory which match the Domain name - Returns Indicates "
    "success with text 'Domain Cleared, you are advised to disable this function now.'.",
    kSweepArgs);

// Five texts: the three shared validation texts follow Name and Source.
const Arg kValidateArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Source", " Handle of Table to validate.", nullptr},
    {"Schema",
     " Handle to Table containing schema to validate against or the Dravels moniker to where the "
     "object would be stored",
     nullptr},
    {"UserTypes",
     " Handle to a Table of types used by data dictionary. Optional : default = Blank - No user "
     "defined types are used in validation",
     nullptr},
    {"Permissive",
     " [True/False] Flag to indicate whether additional data in Source Table can be ignored if not in "
     "schema. Optional : default = False - Additional Keys in Source that are not in Schema will be "
     "flagged as error",
     nullptr},
};
// Compiled against kValidateArgs; the record must count five.
XLFunctionRegistrationHelper regValidate = listed<Members::Validate>(
    " Validates the contents of Source against the Schema and additional Types specified by the user.  - Returns a "
    "Table with a list of validation errors, which will be empty if validation is successful.",
    kValidateArgs);

// Seven texts, the same count as ContextAction, with Source in place of Current.
const Arg kValidateContextArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Base", " The Base Table the current Table is from - required for Key validation", nullptr},
    {"Source", " The Source Table this item is from - required for Key validation", nullptr},
    {"Path", " Path to the action being validated.", nullptr},
    {"Schema",
     " Handle to Table containing schema to validate against or the Dravels moniker to where the "
     "object would be stored",
     nullptr},
    {"UserTypes",
     " Handle to a Table of types used by data dictionary. Optional : default = Blank - No user "
     "defined types are used in validation",
     nullptr},
    {"Permissive",
     " [True/False] Flag to indicate whether additional data in Source Table can be ignored if not in "
     "schema. Optional : default = False - Additional Keys in Source that are not in Schema will be "
     "flagged as error",
     nullptr},
};
// Members::ValidateContext must count seven arguments.
XLFunctionRegistrationHelper regValidateContext = listed<Members::ValidateContext>(
    " (Advanced) Performs context validation of a Table for the specified action - Returns a Table containing a "
    "description of errors found.",
    kValidateContextArgs);

// Six texts: Value comes before Source, and the three shared validation texts come last.
const Arg kValidateItemArgs[] = {
    {"Name", " User specified prefix to results Table Handle. Optional : default = Blank", nullptr},
    {"Value", " Item of data to be validated.", nullptr},
    {"Source", " The Source Table this item is from - required for Key validation", nullptr},
    {"Schema",
     " Handle to Table containing schema to validate against or the Dravels moniker to where the "
     "object would be stored",
     nullptr},
    {"UserTypes",
     " Handle to a Table of types used by data dictionary. Optional : default = Blank - No user "
     "defined types are used in validation",
     nullptr},
    {"Permissive",
     " [True/False] Flag to indicate whether additional data in Source Table can be ignored if not in "
     "schema. Optional : default = False - Additional Keys in Source that are not in Schema will be "
     "flagged as error",
     nullptr},
};
// Compiled against kValidateItemArgs; the record must count six.
XLFunctionRegistrationHelper regValidateItem = listed<Members::ValidateItem>(
    " (Advanced) Validates a single item of data against a Type and set of enumerations - Returns a Table "
    "containing a description of the error if the value is not valid against the type specified.",
    kValidateItemArgs);

// A single Version flag, so the record counts one.
const Arg kVersionArgs[] = {
    {"Version",
     " [True/False] displays or suppresses display of plug-in version information. Optional : default "
     "= True - Shows version information for plug-ins",
     nullptr},
};
// The last object in this file, so the last of these constructors to run here.
XLFunctionRegistrationHelper regVersion = listed<Members::Version>(
    " Provides information about the installed Varnelt package - Returns a Table containing the details of the "
    "version of the Varnelt package.",
    kVersionArgs);

}  // namespace
