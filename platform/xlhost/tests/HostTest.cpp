// The host driving the toy add-in: loading, registration, calls from cells, macros and the wizard, results in
// the grid, ownership checks and unloading.
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/Address.h"
#include "platform/xlhost/Runner.h"
#include "platform/xlhost/WorkbookFile.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <sstream>

using namespace xlhost;

namespace {

bool stillLoaded(const char* path)
{
    // RTLD_NOLOAD returns a handle only when the library is already in the process and loads
    // nothing. The handle adds a reference, so it is closed at once to leave the count unchanged.
    void* h = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

class AddinHostTest : public ::testing::Test {
protected:
    // Every test starts with the toy add-in loaded, and ends by requiring that no values are
    // outstanding and that unloading does not throw.
    void SetUp() override { ASSERT_TRUE(host.load(TOY_ADDIN)) << host.loadError(); }
    void TearDown() override
    {
        EXPECT_EQ(host.outstanding(), 0u);
        EXPECT_NO_THROW(host.unload());
    }
    Value call(const std::string& f, const std::vector<Value>& args = {})
    {
        return host.call(f, args, Caller::macro());
    }
    Value ref(const char* sheet, const char* range)
    {
        // Makes the sheet if it is missing through workbook().sheet, and returns a reference value
        // to the parsed area on it.
        Ref r {host.workbook().sheet(sheet).id, {}};
        EXPECT_TRUE(parseArea(range, r.area));
        return Value::reference(r);
    }

    AddinHost host;
};

} // namespace

TEST_F(AddinHostTest, OpeningRegistersTheCatalogue)
{
    const Registration* join = host.function("toy_join"); // names compare without case
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->procedure, "Toy_Join");
    // Nine type letters: one for the return plus one per argument, matching arity 8.
    EXPECT_EQ(join->typeText, "RRRRRRRRR");
    EXPECT_EQ(join->arity, 8);
    EXPECT_EQ(join->argumentNames, (std::vector<std::string> {"A", "B", "C", "D", "E", "F", "G", "H"}));
    EXPECT_EQ(join->category, "Toy Functions");
    EXPECT_EQ(join->description, " Joins up to eight values as texts with '|'.");
    EXPECT_EQ(join->argumentDescriptions.size(), 8u);

    const Registration* answer = host.function("Toy_Answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->typeText, "R");
    EXPECT_TRUE(answer->argumentNames.empty());
    EXPECT_EQ(host.function("Toy_Volatile")->typeText, "R!");
    EXPECT_TRUE(host.function("Toy_Volatile")->isVolatile);
    // Toy_Hidden is exported but not registered, so the registry has no entry for it, while
    // callExport below still reaches it.
    EXPECT_EQ(host.function("Toy_Hidden"), nullptr);

    // Registered twice under one name: the later record replaced the earlier.
    int again = 0;
    for (const Registration& r : host.functions())
        again += r.excelName == "Toy_Again";
    EXPECT_EQ(again, 1);
    EXPECT_EQ(host.function("Toy_Again")->description, " Second.");
    EXPECT_EQ(call("Toy_Again"), Value("second"));

    // A message is shown while registering, and the status bar is then cleared.
    EXPECT_EQ(host.statusHistory(), (std::vector<std::string> {"Registering library...", ""}));
}

TEST_F(AddinHostTest, ArgumentsFromNoneToEightArePaddedWithMissing)
{
    EXPECT_EQ(call("Toy_Answer"), Value(42));
    EXPECT_EQ(
        call("Toy_Join", {"a", 1, true, Value::missing(), Value::nil(), 2.5, "", "h"}), Value("a|1|TRUE|||2.5||h"));
    // With one argument the host fills the other seven as missing, which join as seven empty
    // fields.
    EXPECT_EQ(call("Toy_Join", {"only"}), Value("only|||||||"));
    EXPECT_EQ(call("Toy_Describe"), Value("missing"));
    // More arguments than the registered arity, and an unregistered name, each give a HostError.
    // callExport goes by exported symbol and fails for one that is absent.
    EXPECT_THROW(call("Toy_Answer", {1}), HostError);
    EXPECT_THROW(call("Toy_Nothing"), HostError);
    EXPECT_EQ(host.callExport("Toy_Hidden", {}, Caller::macro()), Value("hidden"));
    EXPECT_THROW(host.callExport("Toy_Absent", {}, Caller::macro()), HostError);
}

TEST_F(AddinHostTest, ValuesArriveAsTheHostMadeThem)
{
    // The expected text names sheet 3 for this id; 3 is the id's low 32 bits.
    host.workbook().sheet("Wide", 0x7FFFFFFF00000003ull);
    struct Case {
        Value in;
        const char* seen;
    } cases[] = {
        {1.5, "number 1.5"},
        {"abc", "text \"abc\""},
        {false, "boolean FALSE"},
        {Value::error(7), "error 7"},
        {Value::integer(-3), "integer -3"},
        {Value::nil(), "empty"},
        {Value::array(2, 3, {1, 2, 3, 4, 5, 6}), "array 2x3"},
        {ref("Wide", "B2:D4"), "reference sheet 3 rows 1-4 columns 1-4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call("Toy_Describe", {c.in}), Value(c.seen)) << c.in.literal();
}

TEST_F(AddinHostTest, CoercionRulesSeenThroughTheAddin)
{
    host.put("Data", "A1", {{"12", 3.75, Value::error(42)}, {"TRUE", Value(), "x"}});
    EXPECT_EQ(call("Toy_Number", {ref("Data", "A1")}), Value(12));
    EXPECT_EQ(call("Toy_Number", {ref("Data", "A1:C2")}), Value(12)); // top-left cell
    EXPECT_EQ(call("Toy_Text", {ref("Data", "B1")}), Value("3.75"));
    // An error cell converted to text is refused with code 32; so is an error cell read as a truth
    // value, and a text read as a reference.
    EXPECT_EQ(call("Toy_Text", {ref("Data", "C1")}), Value("refused, code 32"));
    EXPECT_EQ(call("Toy_Bool", {ref("Data", "A2")}), Value(true));
    EXPECT_EQ(call("Toy_Bool", {ref("Data", "C2")}), Value("refused, code 32"));
    // 40000.7 truncates to 40000, and keeping 16 bits gives 40000 - 65536 = -25536; -2.9 truncates
    // toward zero to -2.
    EXPECT_EQ(call("Toy_Int", {40000.7}), Value::integer(-25536)); // 16 bits kept
    EXPECT_EQ(call("Toy_Int", {-2.9}), Value::integer(-2));
    EXPECT_EQ(call("Toy_Ref", {"A1"}), Value("refused, code 32"));
    EXPECT_EQ(call("Toy_Ref", {ref("Data", "A1:B2")}), ref("Data", "A1:B2"));
    EXPECT_EQ(call("Toy_Matrix", {ref("Data", "A1:C2")}),
        Value::array(2, 3, {"12", 3.75, Value::error(42), "TRUE", Value::nil(), "x"}));
    EXPECT_EQ(call("Toy_Matrix", {7}), Value::array(1, 1, {7}));
    EXPECT_EQ(call("Toy_Add", {1, "2"}), Value(3));
    EXPECT_EQ(call("Toy_Add", {1, "two"}), Value::null()); // the kit's exception: no value at all
}

TEST_F(AddinHostTest, CellCallsWriteArraysOverTheCallingRange)
{
    Caller exact = Caller::cell("Calc", "B2:D3");
    // Toy_Grid(r, c) returns 10 × row + column, so a 2×3 grid is 0, 1, 2, 10, 11, 12 and fills
    // B2:D3 exactly.
    EXPECT_EQ(host.call("Toy_Grid", {2, 3}, exact), Value::array(2, 3, {0, 1, 2, 10, 11, 12}));
    EXPECT_EQ(host.cell("Calc", "B2"), Value(0));
    EXPECT_EQ(host.cell("Calc", "D3"), Value(12));

    host.call("Toy_Grid", {2, 2}, Caller::cell("Calc", "F1:H3")); // larger range: #N/A beyond the array
    // G2 is row 1, column 1 of the 2×2 array, so it holds 11. H1 and F3 fall outside the array and
    // hold error 42.
    EXPECT_EQ(host.cell("Calc", "G2"), Value(11));
    EXPECT_EQ(host.cell("Calc", "H1"), Value::error(42));
    EXPECT_EQ(host.cell("Calc", "F3"), Value::error(42));

    host.call("Toy_Grid", {1, 2}, Caller::cell("Calc", "A10:B12")); // one row: repeated down
    // The single row {0, 1} is repeated down A10:B12, so B12 is 1.
    EXPECT_EQ(host.cell("Calc", "B12"), Value(1));
    host.call("Toy_Grid", {3, 3}, Caller::cell("Calc", "A20")); // cut at the edge
    EXPECT_EQ(host.cell("Calc", "A20"), Value(0));
    // Only A20 is in the calling range, so B20 is never written.
    EXPECT_EQ(host.cell("Calc", "B20"), Value());
    host.call("Toy_Answer", {}, Caller::cell("Calc", "A30:B31")); // a scalar in every cell
    EXPECT_EQ(host.cell("Calc", "B31"), Value(42));

    // An array of size zero is a result like any other.
    EXPECT_EQ(host.call("Toy_Grid", {0, 0}, Caller::cell("Calc", "A40")), Value::array(0, 0, {}));
    // A 0×0 array leaves every cell outside it, so A40 gets the same error 42 as any cell beyond
    // an array.
    EXPECT_EQ(host.cell("Calc", "A40"), Value::error(42));
    // No value at all.
    host.call("Toy_Add", {"x", 1}, Caller::cell("Calc", "A41"));
    // A result with no value at all writes error 36 into the calling cell.
    EXPECT_EQ(host.cell("Calc", "A41"), Value::error(36));

    // A range too large to write cell by cell is refused before anything runs.
    EXPECT_THROW(Caller::cell("Calc", "A1:XFD1048576"), HostError);
    // A1:P1048576 is 16 × 1048576 = 16777216 cells and is accepted, while the full grid is
    // refused.
    EXPECT_NO_THROW(Caller::cell("Calc", "A1:P1048576"));

    // Macro and wizard results are not written.
    host.call("Toy_Answer", {}, Caller::macro());
    // A true fourth argument makes this a wizard call, so A50 stays empty.
    host.call("Toy_Answer", {}, Caller::cell("Calc", "A50"), true);
    EXPECT_EQ(host.cell("Calc", "A50"), Value());
}

TEST_F(AddinHostTest, CallerAndWizardModes)
{
    uint64_t calc = host.workbook().sheet("Calc").id;
    // B3:C5 is reported by sheet id as R3C2, with 3 rows and 2 columns.
    EXPECT_EQ(host.call("Toy_Caller", {}, Caller::cell("Calc", "B3:C5")),
        Value("cell " + std::to_string(calc) + " R3C2 3x2"));
    EXPECT_EQ(host.call("Toy_Caller", {}, Caller::macro()), Value("macro, caller error 23"));
    EXPECT_EQ(host.call("Toy_Caller", {}, Caller::callerError()), Value("cell, caller error 23"));
    EXPECT_EQ(host.call("Toy_Caller", {}, Caller::notReference()), Value("cell, caller is no reference (code 32)"));

    // Toy_Wizard answers true only when the call carries the wizard flag; a cell or macro call
    // without it computes.
    EXPECT_EQ(host.call("Toy_Wizard", {}, Caller::cell("Calc", "A1"), true), Value(true));
    EXPECT_EQ(host.call("Toy_Wizard", {}, Caller::cell("Calc", "A1")), Value("computed"));
    EXPECT_EQ(host.call("Toy_Wizard", {}, Caller::macro()), Value("computed"));

    host.call("Toy_Status", {"Busy"}, Caller::macro());
    EXPECT_EQ(host.statusText(), "Busy");
}

TEST_F(AddinHostTest, OwnershipBreachesAreReportedAndCleanedUp)
{
    struct Case {
        const char* function;
        const char* says;
    } cases[] = {
        {"Toy_Leak", "Toy_Leak did not hand back 1 value lent by the host"},
        {"Toy_Lent", "Toy_Lent returned a value lent by the host (0x1000)"},
        {"Toy_FreeTwice", "Toy_FreeTwice handed back a value twice"},
        {"Toy_Escape", "Toy_Escape let an exception escape"},
        {"Toy_AddinFree", "Toy_AddinFree returned a value for the host to hand back (0x4000)"},
        {"Toy_MarkedElement", "Toy_MarkedElement returned a malformed value: an array element carries an ownership"},
        {"Toy_Dangling", "Toy_Dangling returned a value that points into one it handed back"},
    };
    // Each breach is called from a cell with arity copies of "x". It must raise a ProtocolError
    // whose message holds the expected text, and must leave nothing outstanding; Toy_Answer then
    // shows the host still works.
    for (const Case& c : cases) {
        try {
            std::vector<Value> args(size_t(host.function(c.function)->arity), Value("x"));
            host.call(c.function, args, Caller::cell("Calc", "A1"));
            // Reached only when the call returned without a ProtocolError.
            ADD_FAILURE() << c.function << ": no violation";
        } catch (const ProtocolError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(host.outstanding(), 0u);
        EXPECT_EQ(call("Toy_Answer"), Value(42)); // the host goes on
    }
}

TEST_F(AddinHostTest, AWorkbookWhoseSheetIdTheHostGivesAnotherSheetRunsNothing)
{
    // The host already holds sheet Other with id 2 before the file runs.
    host.workbook().sheet("Other", 2);
    std::istringstream text("sheet S\nB1 = Toy_Answer()\nsheet T id=2\nB1 = Toy_Answer()\n");
    WorkbookFile file = parseWorkbook("book.wbk", text);
    std::ostringstream out, err;
    EXPECT_EQ(runWorkbook(host, file, out, err), RunSyntaxError);
    EXPECT_EQ(err.str(), "book.wbk:3: sheet id 2 is taken by Other\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(host.cell("S", "B1"), Value());
}

TEST(AddinHostLifecycle, LoadUnloadLoadAgainReallyUnloads)
{
    AddinHost host;
    // Two load/unload rounds, the second passing true to unload. Each round must leave no
    // functions, and must take both the add-in and the kit library out of the process.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host.load(TOY_ADDIN)) << host.loadError();
        EXPECT_TRUE(stillLoaded(TOY_ADDIN));
        EXPECT_EQ(host.call("Toy_Grid", {2, 2}, Caller::macro()), Value::array(2, 2, {0, 1, 10, 11}));
        host.unload(round == 1);
        EXPECT_FALSE(host.loaded());
        EXPECT_TRUE(host.functions().empty());
        EXPECT_FALSE(stillLoaded(TOY_ADDIN));
        EXPECT_FALSE(stillLoaded(XLKIT_LIBRARY)); // the kit went with the add-in
    }
}

TEST(AddinHostLifecycle, OnlyARemovalTakesTheFunctionsOffTheList)
{
    AddinHost host;
    ASSERT_TRUE(host.load(TOY_ADDIN)) << host.loadError();
    // The handle reaches the add-in already loaded without loading it again, so its entry points
    // can be called directly as int().
    void* module = dlopen(TOY_ADDIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto entry = [&](const char* name) { return reinterpret_cast<int (*)()>(dlsym(module, name)); };
    size_t registered = host.functions().size();
    EXPECT_EQ(entry("xlAutoClose")(), 1); // closing alone leaves the registrations alone
    EXPECT_EQ(host.functions().size(), registered);
    // xlAutoRemove alone is not checked to change the list; only the close that follows it empties
    // it.
    EXPECT_EQ(entry("xlAutoRemove")(), 1);
    EXPECT_EQ(entry("xlAutoClose")(), 1); // being removed: every function goes
    EXPECT_TRUE(host.functions().empty());
    // Drops the reference dlopen took before the host unloads.
    dlclose(module);
    host.unload();
}

TEST(AddinHostLifecycle, FilesThatDoNotOpen)
{
    AddinHost host;
    // An xlAutoOpen that fails leaves nothing registered and the library out of the process.
    EXPECT_FALSE(host.load(BAD_ADDIN));
    EXPECT_NE(host.loadError().find("xlAutoOpen failed"), std::string::npos) << host.loadError();
    EXPECT_TRUE(host.functions().empty());
    EXPECT_FALSE(stillLoaded(BAD_ADDIN));

    EXPECT_FALSE(host.load("/nonexistent/none.xll"));
    EXPECT_NE(host.loadError().find("none.xll"), std::string::npos) << host.loadError();

    // A library that is no add-in of this kit.
    EXPECT_FALSE(host.load("libm.so.6"));
    // The error names the XLHost_Install symbol the library lacks.
    EXPECT_NE(host.loadError().find("XLHost_Install"), std::string::npos) << host.loadError();

    ASSERT_TRUE(host.load(TOY_ADDIN)) << host.loadError(); // the host is still usable
    EXPECT_FALSE(host.load(TOY_ADDIN)); // one add-in at a time
    host.unload();
}

TEST(AddinHostLifecycle, LoadSetsTheEnvironmentFirst)
{
    AddinHost host;
    std::string home = std::string(getenv("VX_TEST_SANDBOX") ? getenv("VX_TEST_SANDBOX") : "/tmp") + "/addin-home";
    // The options put XLHOST_TEST_HOME into the process environment, where the test reads it back
    // after loading.
    ASSERT_TRUE(host.load(TOY_ADDIN, LoadOptions {{{"XLHOST_TEST_HOME", home}}})) << host.loadError();
    EXPECT_EQ(std::string(getenv("XLHOST_TEST_HOME")), home);
    // xlAutoOpen put the add-in's folder in front of PATH.
    std::string folder = std::string(TOY_ADDIN).substr(0, std::string(TOY_ADDIN).rfind('/'));
    // rfind(x, 0) == 0 is a prefix test: PATH must start with the folder followed by ':'.
    EXPECT_EQ(std::string(getenv("PATH")).rfind(folder + ":", 0), 0u);
    host.unload();
}

TEST(AddinHostLifecycle, AnAddinExportsItsEntryPointsAndNothingElse)
{
    // nm lists the add-in's defined dynamic symbols, one per line, with the name as the last
    // blank-separated field.
    std::string cmd = std::string("nm -D --defined-only '") + TOY_ADDIN + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        // Removes the line ending before the last field is taken as the name.
        s.erase(s.find_last_not_of("\r\n") + 1);
        names.insert(s.substr(s.rfind(' ') + 1));
    }
    ASSERT_EQ(pclose(p), 0);
    std::set<std::string> expected
        = {"xlAutoOpen", "xlAutoClose", "xlAutoRemove", "xlwGenDoc", "Toy_Hidden", "Toy_Again1", "Toy_Again2"};
    AddinHost host;
    ASSERT_TRUE(host.load(TOY_ADDIN)) << host.loadError();
    // Every registered procedure must be exported, besides the entry points and the unregistered
    // Toy_Hidden. Set equality means no other symbol is exported.
    for (const Registration& r : host.functions())
        expected.insert(r.procedure);
    expected.insert("Toy_Again1"); // replaced by Toy_Again2 in the host's list, still exported
    host.unload();
    EXPECT_EQ(names, expected);
}
