// Reading workbook files: statements, constants, arguments, sheets and the faults reported with their line.
#include "platform/xlhost/WorkbookFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

using namespace xlhost;

namespace {

WorkbookFile parse(const std::string& text)
{
    std::istringstream in(text);
    // Every fault message starts with this name and the line, as book.wbk:N: .
    return parseWorkbook("book.wbk", in);
}

} // namespace

TEST(WorkbookFile, StatementsArgumentsAndEcho)
{
    // Seven statements: the two sheet lines, the put block from put to end as one, the call,
    // wizard, macro and the Other!A1 line; comments and blank lines outside the block add none,
    // and the CRLF ending is accepted.
    WorkbookFile f
        = parse("# a comment\n"
                "\n"
                "sheet Data\r\n"
                "put B2\n"
                "Key\t1.5\tTRUE\t#N/A\t'12\t\t text \n"
                "\n"
                "x\n"
                "end\n"
                "sheet 'Q''s book' id=40\n"
                "  c3:b2 = Toy_Join( \"a\"\"b\" , , -2.5e1, false, #div/0!, {1,\"x\";TRUE,#N/A}, b7, Data!$A$1:C2 )\n"
                "wizard A1 = Toy.Wiz()\n"
                "macro Toy_Answer()\n"
                "A2 = F(Other!A1,'Q''s book'!B1)\n");
    ASSERT_EQ(f.statements.size(), 7u);
    // Other exists only through the reference on the last line and is given id 3; Q's book keeps
    // its id=40.
    EXPECT_EQ(f.sheets, (std::vector<std::pair<std::string, uint64_t>> {{"Data", 1}, {"Q's book", 40}, {"Other", 3}}));

    const Statement& put = f.statements[1];
    EXPECT_EQ(put.kind, Statement::Kind::Put);
    EXPECT_EQ(put.line, 4);
    // Rows and columns are zero-based: B2 gives row 1, column 1.
    EXPECT_EQ(put.row, 1);
    EXPECT_EQ(put.col, 1);
    std::vector<std::tuple<int, int, Value>> constants;
    forEachConstant(put, [&](int row, int col, const Value& value) { constants.emplace_back(row, col, value); });
    // Positions are relative to the put cell. The first line splits on tabs: '12 stays the text
    // 12, the empty field between two tabs is an empty value and spaces round text are kept; the
    // blank line inside the block is one empty cell at (1, 0).
    EXPECT_EQ(constants,
        (std::vector<std::tuple<int, int, Value>> {{0, 0, "Key"}, {0, 1, 1.5}, {0, 2, true}, {0, 3, Value::error(42)},
            {0, 4, "12"}, {0, 5, Value()}, {0, 6, " text "}, {1, 0, Value()}, {2, 0, "x"}}));

    const Statement& call = f.statements[3];
    EXPECT_EQ(call.kind, Statement::Kind::Call);
    EXPECT_EQ(call.line, 10);
    EXPECT_EQ(call.sheet, "Q's book");
    // c3:b2 is put in order as B2:C3; an Area holds first row, row past the end, first column,
    // column past the end, so rows 1 to 2 and columns 1 to 2 give {1, 3, 1, 3}, and A1:C2 below
    // gives {0, 2, 0, 3}.
    EXPECT_EQ(call.area, (Area {1, 3, 1, 3}));
    ASSERT_EQ(call.arguments.size(), 8u);
    EXPECT_EQ(call.arguments[0].constant, Value("a\"b"));
    // Nothing between two commas is a Missing argument, not an empty constant.
    EXPECT_EQ(call.arguments[1].kind, Argument::Kind::Missing);
    EXPECT_EQ(call.arguments[2].constant, Value(-25));
    EXPECT_EQ(call.arguments[3].constant, Value(false));
    EXPECT_EQ(call.arguments[4].constant, Value::error(7));
    // Inline arrays are read row by row, ';' closing a row, so {1,"x";TRUE,#N/A} is 2 by 2.
    EXPECT_EQ(call.arguments[5].constant, Value::array(2, 2, {1, "x", true, Value::error(42)}));
    EXPECT_EQ(call.arguments[6].kind, Argument::Kind::Reference);
    EXPECT_EQ(call.arguments[6].sheet, "Q's book"); // the current sheet
    EXPECT_EQ(call.arguments[7].sheet, "Data");
    EXPECT_EQ(call.arguments[7].area, (Area {0, 2, 0, 3}));
    EXPECT_EQ(
        f.echo(call), "'Q''s book'!B2:C3 = Toy_Join(\"a\"\"b\",,-25,FALSE,#DIV/0!,{1,\"x\";TRUE,#N/A},B7,Data!A1:C2)");
    EXPECT_EQ(f.echo(f.statements[4]), "wizard 'Q''s book'!A1 = Toy.Wiz()");
    EXPECT_EQ(f.echo(f.statements[5]), "macro Toy_Answer()");
    EXPECT_TRUE(f.statements[5].arguments.empty());
    EXPECT_EQ(f.echo(f.statements[6]), "'Q''s book'!A2 = F(Other!A1,'Q''s book'!B1)");
}

TEST(WorkbookFile, FaultsNameTheirLine)
{
    // Each case gives a text, the line the fault is reported on and part of the message; an
    // unclosed put is reported at its put line, 'sheet s' clashes with S as the same sheet, and a
    // row too big for any integer is still reported as outside the sheet.
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"B2 = F()\n", 1, "before any sheet"},
        {"sheet S\nput A1\n1\t2\n", 2, "without a line 'end'"},
        {"sheet S\nput 1A\nend\n", 2, "needs a cell"},
        {"sheet S\nB2 = F() + 1\n", 2, "unexpected text after the call"},
        {"sheet S\nB2 = F(G(1))\n", 2, "not an argument"},
        {"sheet S\nB2 = F(1+2)\n", 2, "not a number"},
        {"sheet S\nB2 = F(\"open)\n", 2, "unterminated text"},
        {"sheet S\nB2 = F(1\n", 2, "missing ')'"},
        {"sheet S\nB2 = F(#BAD!)\n", 2, "not an error value"},
        {"sheet S\nB2 = F({1,2;3})\n", 2, "differ in length"},
        {"sheet S\nB2 = F({A1})\n", 2, "inline array"},
        {"sheet S\nS!B2 = F()\n", 2, "no sheet in its range"},
        // Past the sheet's last row or column: said so, wherever the address stands.
        {"sheet S\nXFE1 = F()\n", 2,
            "the calling range 'XFE1' is outside the sheet, whose last row is 1048576 and last column XFD"},
        {"sheet S\nA1048577 = F()\n", 2, "the calling range 'A1048577' is outside the sheet"},
        {"sheet S\nB2 = F(A1:A1048577)\n", 2, "the reference 'A1:A1048577' is outside the sheet"},
        {"sheet S\nB2 = F($XFE$1)\n", 2, "the reference '$XFE$1' is outside the sheet"},
        {"sheet S\nB2 = F(S!A99999999999999999999)\n", 2, "the reference 'A99999999999999999999' is outside the sheet"},
        {"sheet S\nput ZZZZZZZ1\nend\n", 2, "put needs a cell: 'ZZZZZZZ1' is outside the sheet"},
        {"sheet S\nB2 = F(A0)\n", 2, "not an argument"},
        {"sheet S\nB2 F()\n", 2, "expected RANGE = FUNCTION"},
        {"sheet S\nB2 = 1\n", 2, "expected a function name"},
        {"sheet S\nB2 = F\n", 2, "expected '('"},
        {"sheet S\nmacro F(Name)\n", 2, "not an argument"},
        {"sheet S\nB2 = F('S'B1)\n", 2, "expected '!'"},
        {"sheet S id=1\nsheet T id=1\n", 2, "already taken"},
        {"sheet S\nsheet s id=5\n", 2, "already has id 1"},
        {"sheet S id=x\n", 1, "not a sheet id"},
        {"sheet S id=0\n", 1, "not a sheet id"},
        {"sheet A B\n", 1, "'quoted'"},
        {"sheet 'a[1]'\n", 1, "not a sheet name"},
        {"sheet S\nput A1\n\n", 2, "without a line 'end'"},
        {"sheet S\nA1:XFD1048576 = F()\n", 2, "a calling range of more than"},
    };
    // A formula holds at most 8192 characters, "=" included, which bounds inline arrays; put blocks are bounded
    // like calling ranges, before their items are made.
    std::string const commas(size_t(1) << 24, ',');
    std::string const tabs(size_t(1) << 24, '\t');
    std::string const big[][3] = {
        {"sheet S\nB2 = F(1)\nB3 = F({" + commas + "})\n", "3", "a formula of more than 8192 characters"},
        {"sheet S\nB2 = F(\"" + std::string(8187, 'x') + "\")\n", "2", "a formula of more than 8192 characters"},
        {"sheet S\nmacro F(\"" + std::string(8187, 'x') + "\")\n", "2", "a formula of more than 8192 characters"},
        {"sheet S\nput A1\n1\n" + tabs + "\nend\n", "4", "a put block of more than 16777216 cells"},
    };
    for (auto const& b : big) {
        try {
            parse(b[0]);
            ADD_FAILURE() << "accepted: " << b[2];
        } catch (const SyntaxError& e) {
            EXPECT_EQ(e.line(), std::stoi(b[1])) << b[2];
            EXPECT_NE(std::string(e.what()).find(b[2]), std::string::npos) << e.what();
        }
    }
    // At the bound, counted in characters as the host counts them (é one, an emoji two), however many bytes.
    std::string longest;
    for (int k = 0; k < 8184; ++k)
        longest += "\u00e9";
    longest += "\U0001F600"; // "=F(\"" 4, 8184 + 2, "\")" 2: 8192
    EXPECT_EQ(parse("sheet S\nB2 = F(\"" + longest + "\")\n").statements.back().arguments[0].constant.text(), longest);
    std::string items;
    // 4092 copies of 1, and a final 1 make 4093 items in a formula of 4 + 8184 + 1 + 2 = 8191
    // characters, inside the bound.
    for (int k = 0; k < 4092; ++k)
        items += "1,";
    Value const array = parse("sheet S\nB2 = F({" + items + "1})\n").statements.back().arguments[0].constant;
    EXPECT_EQ(array.cols(), 4093);
    // One more character makes 8193.
    EXPECT_THROW(parse("sheet S\nB2 = F(\"" + longest + "x\")\n"), SyntaxError);
    for (const Case& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const SyntaxError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            std::string what = e.what();
            // rfind at position 0 checks that the message starts with the prefix.
            EXPECT_EQ(what.rfind("book.wbk:" + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << c.text << " -> " << what;
        }
    }
}

TEST(WorkbookFile, ConstantsOfAPutBlock)
{
    // A lone quote gives empty text, not an empty cell; 1,5 and inf are kept as text rather than
    // read as numbers, and true is read regardless of case.
    EXPECT_EQ(parseConstant(""), Value());
    EXPECT_EQ(parseConstant("-1.25e2"), Value(-125));
    EXPECT_EQ(parseConstant("true"), Value(true));
    EXPECT_EQ(parseConstant("#NUM!"), Value::error(36));
    EXPECT_EQ(parseConstant("'TRUE"), Value("TRUE"));
    EXPECT_EQ(parseConstant("'"), Value(""));
    EXPECT_EQ(parseConstant("1,5"), Value("1,5"));
    EXPECT_EQ(parseConstant("inf"), Value("inf"));
}
