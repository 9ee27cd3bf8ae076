#pragma once
// The workbook file that xlrun runs: sheets, blocks of constants and one registered call per statement.
//
//   # comment                              blank lines are ignored
//   sheet NAME [id=INT]                    select (or make) a sheet; ids 1, 2, 3... in order of first mention
//   put CELL                               tab-separated constants anchored at CELL, up to a line "end"
//   [wizard] RANGE = FUNC(arg, ...)        entered in RANGE of the current sheet
//   macro FUNC(arg, ...)                   called from a macro: no calling cell
//
// An argument is nothing (missing), a number, "text" ("" for a quote), TRUE/FALSE, an error literal, a
// reference [SHEET!]CELL[:CELL] (SHEET plain or 'quoted') or an inline array {1,2;3,4}. A constant in a put
// block is empty, a number, TRUE/FALSE, an error literal, 'text (forced text) or any other text.
#include "include/Export.h"
#include "platform/xlhost/Value.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace xlhost {

class VX_EXPORT SyntaxError : public std::runtime_error {
public:
    SyntaxError(const std::string& file, int line, const std::string& what);
    ~SyntaxError() override;
    int line() const { return line_; }

private:
    int line_;
};

struct VX_EXPORT Argument {
    enum class Kind { Missing, Constant, Reference };
    Kind kind = Kind::Missing;
    Value constant;
    std::string sheet; // the referenced sheet (the current one when the reference names none)
    bool namesSheet = false;
    Area area;
    std::string text; // as it is echoed
};

struct VX_EXPORT Statement {
    enum class Kind { Sheet, Put, Call, Wizard, Macro };
    Kind kind = Kind::Sheet;
    int line = 0;
    std::string sheet; // the sheet selected, filled or called from
    int row = 0, col = 0; // put: the anchor
    std::string constants; // put: the block's lines as written, each ended by '\n'
    Area area; // call: the calling range
    std::string function;
    std::vector<Argument> arguments;
};

struct VX_EXPORT WorkbookFile {
    std::string path;
    // Every sheet in order of first mention, with its id.
    std::vector<std::pair<std::string, uint64_t>> sheets;
    std::vector<Statement> statements;

    // The statement as the run echoes it, e.g. Calc!B2 = F(1,"a",Data!A1:C3).
    std::string echo(const Statement& statement) const;
};

// Reads a whole file; throws SyntaxError "file:line: what is wrong" at the first fault.
VX_EXPORT WorkbookFile parseWorkbook(const std::string& path, std::istream& in);
// One constant of a put block.
VX_EXPORT Value parseConstant(const std::string& field);

// Calls visit(row, col, value) for each constant of a put block, row and column counted from its anchor.
// The block keeps its text and each value is made only here, so a big block costs its bytes until it is put.
template <class Visit> void forEachConstant(const Statement& put, Visit&& visit)
{
    const std::string& text = put.constants;
    int row = 0, col = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\t' && text[i] != '\n')
            continue;
        visit(row, col, parseConstant(text.substr(start, i - start)));
        start = i + 1;
        if (text[i] == '\t') {
            ++col;
        } else {
            ++row;
            col = 0;
        }
    }
}

} // namespace xlhost
