// xlrun as a program: its output against a golden file, its listing and its exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Outcome {
    int exit = -1;
    std::string out, err;
};

std::string sandbox()
{
    const char* s = std::getenv("VX_TEST_SANDBOX");
    return s ? s : "/tmp";
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string write(const std::string& name, const std::string& text)
{
    std::string path = sandbox() + "/" + name;
    // Overwrites any earlier file of that name in the sandbox and returns its path for the command
    // line.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

Outcome xlrun(const std::string& args)
{
    // Every run writes the same two files, so runs must not overlap; each call reads them back
    // before the next run starts.
    std::string out = sandbox() + "/xlrun.out", err = sandbox() + "/xlrun.err";
    std::string cmd = "'" XLRUN "' " + args + " >'" + out + "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    Outcome r;
    // A child ended by a signal gives -1, which no expectation here accepts.
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// Ends in a space so the next argument can follow directly.
const std::string kToy = std::string("--addin '") + TOY_ADDIN + "' ";

} // namespace

TEST(Xlrun, RunsAWorkbookAsTheGoldenFileShows)
{
    Outcome r = xlrun(kToy + "--mask-times '" XLHOST_TEST_DATA "/toy.wbk'");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, slurp(XLHOST_TEST_DATA "/toy.out"));

    Outcome unmasked = xlrun(kToy + "'" XLHOST_TEST_DATA "/toy.wbk'");
    // Without --mask-times the text below stays in the output; this run is checked only for it,
    // not against the golden file.
    EXPECT_NE(unmasked.out.find("\"saved at 12:34:56\""), std::string::npos);
}

TEST(Xlrun, ListsTheRegisteredFunctions)
{
    Outcome r = xlrun(kToy + "--list");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find("Toy_Grid(Rows, Columns)\n"
                         "  category: \"Toy Functions\"\n"
                         "  description: \" An array whose element (r, c) is 10r + c.\"\n"
                         "  Rows: \" Number of rows\"\n"
                         "  Columns: \" Number of columns\"\n"),
        std::string::npos)
        << r.out;
    // A function registered as volatile is listed with that word; Toy_Hidden, exported but never
    // registered, is not listed.
    EXPECT_NE(r.out.find("Toy_Volatile() volatile\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Toy_Hidden"), std::string::npos);
}

TEST(Xlrun, ExitCodes)
{
    struct Case {
        const char* name;
        const char* text;
        int exit;
        const char* err;
        const char* out;
    } cases[] = {
        {"syntax.wbk", "sheet S\nB1 = Toy_Answer()\nB2 = Toy_Answer() + 1\n", 1, "syntax.wbk:3: unexpected text",
            ""}, // nothing runs
        // Every line is checked against the add-in before the first call: a fault anywhere runs nothing.
        {"unknown.wbk", "sheet S\nB1 = Toy_Answer()\nB2 = Toy_Nope()\n", 1, "unknown.wbk:3: unknown function Toy_Nope",
            ""},
        {"toomany.wbk", "sheet S\nB1 = Toy_Answer()\nmacro Toy_Answer(1)\n", 1,
            "toomany.wbk:3: Toy_Answer takes 0 arguments, 1 given", ""},
        {"leak.wbk", "sheet S\nB2 = Toy_Leak(1)\nB3 = Toy_Answer()\n", 3,
            "leak.wbk:2: protocol violation: Toy_Leak did not hand back 1 value lent by the host",
            "S!B2 = Toy_Leak(1)\n"},
        {"empty.wbk", "# nothing to do\n", 0, nullptr, ""},
    };
    // Exit 1 for a book fault found before anything runs, 3 for a protocol violation after the
    // offending call was echoed, 0 for a book with no statements; a null err means stderr must be
    // empty.
    for (const Case& c : cases) {
        std::string path = write(c.name, c.text);
        Outcome r = xlrun(kToy + "'" + path + "'");
        EXPECT_EQ(r.exit, c.exit) << c.name << ": " << r.err;
        if (c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.name;
        }
        if (c.out) {
            EXPECT_EQ(r.out, c.out) << c.name;
        }
    }

    std::string book = write("ok.wbk", "sheet S\n");
    Outcome missing = xlrun("--addin /nonexistent/x.xll '" + book + "'");
    // An add-in that cannot be loaded, or whose xlAutoOpen fails, exits 2 and names the file or
    // the failure; an unknown option or an absent workbook exits 1.
    EXPECT_EQ(missing.exit, 2);
    EXPECT_NE(missing.err.find("x.xll"), std::string::npos) << missing.err;
    Outcome bad = xlrun(std::string("--addin '") + BAD_ADDIN + "' '" + book + "'");
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE(bad.err.find("xlAutoOpen failed"), std::string::npos) << bad.err;
    EXPECT_EQ(xlrun(kToy + "--bogus '" + book + "'").exit, 1);
    EXPECT_EQ(xlrun(kToy + "'" + sandbox() + "/absent.wbk'").exit, 1);
}

TEST(Xlrun, VerbosePrintsTheStatusBarAndRemoveCloses)
{
    std::string book = write("status.wbk", "sheet S\nmacro Toy_Status(\"Half way\")\n");
    Outcome r = xlrun(kToy + "--verbose --remove '" + book + "'");
    EXPECT_EQ(r.exit, 0) << r.err;
    // With --verbose each status-bar text goes to stderr after "status: ", including the empty one
    // between the registration message and the macro's text.
    EXPECT_EQ(r.err, "status: Registering library...\nstatus: \nstatus: Half way\n");
}
