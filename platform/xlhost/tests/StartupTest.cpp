// xlrun --startup: the add-in comes from Excel's start-up list in the registry store, as Excel opens it.
#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "platform/xlhost/StartupList.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace Reg = VX::Reg;

const std::string kOptions = "Software\\Microsoft\\Office\\16.0\\Excel\\Options";

std::string sandbox()
{
    // VX_TEST_SANDBOX, when set, replaces /tmp as the root for the per-case registry directories
    // and the captured output.
    const char* s = std::getenv("VX_TEST_SANDBOX");
    return s ? s : "/tmp";
}

std::string slurp(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which is what an absent output file
    // compares as.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void set(Reg::Hive hive, const std::string& key, const std::string& name, const std::string& value)
{
    // ASSERT_ inside a void helper returns only from the helper, so a failed store lets the
    // calling test go on and fail later.
    ASSERT_EQ(Reg::createKey(hive, key), Reg::Ok);
    Reg::Key opened;
    ASSERT_EQ(Reg::openKey(hive, key, Reg::Access::Write, opened), Reg::Ok);
    ASSERT_EQ(Reg::setValue(opened, name, value), Reg::Ok);
}

// Each case starts from empty hives of its own.
class Startup : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // Puts back the directory read at construction; when none was set, the variable is left set to
    // an empty string rather than removed.
    void TearDown() override { setenv("VX_REGISTRY_DIR", saved_.c_str(), 1); }

    void fresh()
    {
        std::string pattern = sandbox() + "/startup.XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so pattern then names the new directory; pointing
        // VX_REGISTRY_DIR at it gives every later Reg call and each xlrun child empty hives.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        setenv("VX_REGISTRY_DIR", pattern.c_str(), 1);
    }

    // Excel as installed and once started, with the entries given (name, value) in its start-up list.
    static void excel(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        set(Reg::Hive::Classes, "Excel.Application\\CurVer", "", "Excel.Application.16");
        // Created even with no entries, so the empty list reaches the no-.xll error rather than
        // the unreadable-key error checked at the end of ExitsTwo.
        ASSERT_EQ(Reg::createKey(Reg::Hive::User, kOptions), Reg::Ok);
        for (const auto& [name, value] : entries)
            set(Reg::Hive::User, kOptions, name, value);
    }

    struct Outcome {
        int exit = -1;
        std::string out, err;
    };

    static Outcome xlrun(const std::string& args)
    {
        std::string out = sandbox() + "/startup.out", err = sandbox() + "/startup.err";
        // Arguments reach the shell as given, so callers quote paths themselves; a child ended by
        // a signal reports exit -1.
        int status = std::system(("'" XLRUN "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }

private:
    std::string saved_ = std::getenv("VX_REGISTRY_DIR") ? std::getenv("VX_REGISTRY_DIR") : "";
};

const std::string kBook = "--mask-times '" XLHOST_TEST_DATA "/toy.wbk'";

TEST_F(Startup, ListsTheEntriesInSlotOrderAndSplitsOffTheXll)
{
    // Only open (matched regardless of case), OPEN2 and OPEN10 count, in slot order: a.xll and
    // b.XLL, whose extension also matches regardless of case, become add-ins and c.xlam is
    // skipped, while the empty OPEN1, OPEN01, OPEN101, OPENED and Other appear in neither list.
    excel({{"OPEN2", "\"/opt/c.xlam\""}, {"open", "/R \"/opt/a.xll\""}, {"OPEN1", ""}, {"OPEN101", "\"x.xll\""},
        {"OPEN01", "\"y.xll\""}, {"OPENED", "\"z.xll\""}, {"OPEN10", "\"/opt/b.XLL\""}, {"Other", "\"w.xll\""}});
    xlhost::StartupList list = xlhost::readStartupList();
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(list.optionsKey, kOptions);
    EXPECT_EQ(list.addins, (std::vector<std::string> {"/opt/a.xll", "/opt/b.XLL"}));
    EXPECT_EQ(list.skipped, (std::vector<std::string> {"\"/opt/c.xlam\""}));
    // A /R switch and the quotes round the path are stripped; an unquoted path keeps its inner
    // space.
    EXPECT_EQ(xlhost::startupEntryFile("/R \"xlGrid.xll\""), "xlGrid.xll");
    EXPECT_EQ(xlhost::startupEntryFile("/opt/a b.xll"), "/opt/a b.xll");
}

TEST_F(Startup, RunsTheListedAddinAndNamesTheSkippedEntries)
{
    excel({{"OPEN", "\"/opt/Grid_xla.xlam\""}, {"OPEN1", std::string("/R \"") + TOY_ADDIN + "\""}});
    Outcome r = xlrun("--startup " + kBook);
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, slurp(XLHOST_TEST_DATA "/toy.out"));
    // A skipped entry is reported on stderr, yet the run still exits 0; --startup together with
    // --addin is rejected with exit 1.
    EXPECT_EQ(r.err, "xlrun: start-up entry skipped, not an .xll add-in: \"/opt/Grid_xla.xlam\"\n");
    EXPECT_EQ(xlrun("--startup --addin '" TOY_ADDIN "' " + kBook).exit, 1);
}

TEST_F(Startup, ExitsTwoWithoutExactlyOneLoadableXll)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries; // {"-", ...}: no Excel at all
        std::string err;
    } const cases[] = {
        {"no Excel", {{"-", ""}},
            "xlrun: no installed Excel: the classes root has no Excel.Application\\CurVer version\n"},
        {"empty list", {}, "xlrun: the start-up list HKCU\\" + kOptions + " names no .xll add-in\n"},
        {"two add-ins", {{"OPEN", "/R \"/a/one.xll\""}, {"OPEN1", "/R \"/b/two.xll\""}},
            "xlrun: the start-up list HKCU\\" + kOptions + " names more than one .xll add-in: /a/one.xll /b/two.xll\n"},
        {"missing file", {{"OPEN", "/R \"" + sandbox() + "/absent.xll\""}}, "absent.xll"},
    };
    for (const Case& c : cases) {
        fresh();
        // The "-" sentinel skips excel() so the classes hive lacks CurVer; fresh() gives each case
        // its own hives, and the missing-file case matches only the file name.
        if (c.entries.empty() || c.entries[0].first != "-")
            excel(c.entries);
        Outcome r = xlrun("--startup " + kBook);
        EXPECT_EQ(r.exit, 2) << c.name;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
    // Excel installed but never started by this user: no Options key.
    fresh();
    set(Reg::Hive::Classes, "Excel.Application\\CurVer", "", "Excel.Application.16");
    // With CurVer present but no Options key, the read fails and the message names the registry
    // status.
    Outcome r = xlrun("--startup " + kBook);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err,
        "xlrun: the current user has no start-up list: HKCU\\" + kOptions + " cannot be read (ERROR_FILE_NOT_FOUND)\n");
}

} // namespace
