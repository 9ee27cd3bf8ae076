/*
 * Reads a workbook file line by line into a WorkbookFile: its sheets with their ids, and one
 * Statement per sheet, put or call line. It stops with a SyntaxError at the first fault. A Parser
 * holds the stream, the file being built, the physical line number and the current sheet, and run
 * dispatches on each line's first word. A sheet line must come before any put or call line, since
 * both copy the current sheet into their statement. Put blocks keep their raw text, which
 * parseConstant later turns into values through forEachConstant, and echo rebuilds a call's text
 * from the texts its arguments kept.
 */
#include "platform/xlhost/WorkbookFile.h"

#include "platform/xlhost/Address.h"
#include "platform/xlhost/Workbook.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace xlhost {

// The message reads "file:line: what", e.g. "book.wbk:3: sheet without a name"; the line number is
// also kept on its own for callers.
SyntaxError::SyntaxError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + what), line_(line)
{
}

SyntaxError::~SyntaxError() = default;

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Strips only spaces and tabs, and only at the two ends: "\t a b \t" becomes "a b".
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The lengths must match first, then each byte is compared through toupper on unsigned char, so
// "true" equals "TRUE" but "TRUEX" does not.
bool equalsNoCase(const std::string& a, const char* b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The length of UTF-8 text in UTF-16 units: one per character, two for one beyond the basic plane.
size_t utf16Length(const std::string& text)
{
    // Continuation bytes (10xxxxxx) are skipped, so each character is counted once, at its lead
    // byte; a lead byte of 0xF0 or above starts a four-byte character, which takes a surrogate
    // pair. For example, "é€" plus one emoji counts 1 + 1 + 2 = 4.
    size_t units = 0;
    for (char c : text) {
        unsigned char const b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool validSheetName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']' || c == '!'
            || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// Every physical line is read through next, so lineNo_ stays right for each fault, including
// faults inside put blocks.
class Parser {
public:
    Parser(const std::string& path, std::istream& in) : in_(in) { file_.path = path; }

    WorkbookFile run()
    {
        std::string raw;
        // Lines are trimmed, then blank lines and lines starting with '#' are skipped. The
        // keywords compare case-sensitively, and a line with any other first word goes whole to
        // callLine as RANGE = FUNC(...).
        while (next(raw)) {
            std::string line = trim(raw);
            if (line.empty() || line[0] == '#')
                continue;
            std::string word = line.substr(0, line.find_first_of(" \t"));
            std::string rest = trim(line.substr(word.size()));
            if (word == "sheet")
                sheetLine(rest);
            else if (word == "put")
                putBlock(rest);
            else if (word == "macro")
                callLine(rest, Statement::Kind::Macro);
            else if (word == "wizard")
                callLine(rest, Statement::Kind::Wizard);
            else
                callLine(line, Statement::Kind::Call);
        }
        // file_ is moved out, so run gives its result only once per Parser.
        return std::move(file_);
    }

private:
    bool next(std::string& line)
    {
        // Drops one trailing '\r' so CRLF files read like LF ones; lineNo_ counts every line read,
        // comments and put lines included.
        if (!std::getline(in_, line))
            return false;
        ++lineNo_;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

    // Always names the line most recently read.
    [[noreturn]] void fail(const std::string& what) const { throw SyntaxError(file_.path, lineNo_, what); }

    // Returns the spelling first given for the sheet: names match without case, so "data" after
    // "Data" yields "Data" and adds no entry. An id given for a known sheet must equal that
    // sheet's id, and an id given for a new sheet must be free. Without an id, the search starts
    // at count + 1 and climbs past taken ids: with sheets at ids 2 and 3, 3 is taken, so the new
    // sheet gets 4.
    std::string mention(const std::string& name, std::optional<uint64_t> id = std::nullopt)
    {
        if (!validSheetName(name))
            fail("not a sheet name: " + name);
        for (auto& [known, knownId] : file_.sheets)
            if (known.size() == name.size() && equalsNoCase(known, name.c_str())) {
                if (id && *id != knownId)
                    fail("sheet " + known + " already has id " + std::to_string(knownId));
                return known;
            }
        auto taken = [&](uint64_t n) {
            for (auto& entry : file_.sheets)
                if (entry.second == n)
                    return true;
            return false;
        };
        if (id && taken(*id))
            fail("sheet id " + std::to_string(*id) + " is already taken");
        uint64_t n = id ? *id : file_.sheets.size() + 1;
        while (!id && taken(n))
            ++n;
        file_.sheets.emplace_back(name, n);
        return name;
    }

    void sheetLine(const std::string& rest)
    {
        std::string nameText = rest;
        std::optional<uint64_t> id;
        size_t last = rest.find_last_of(" \t");
        // An id is recognised only as the last blank-separated word starting "id=". Its digits
        // must fill the rest of the word and parse as a nonzero uint64, and from_chars fails on
        // overflow. "'My Data' id=4" gives the name My Data and id 4.
        if (last != std::string::npos && rest.compare(last + 1, 3, "id=") == 0) {
            std::string digits = rest.substr(last + 4);
            uint64_t v = 0;
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // Sheet ids start at 1.
            if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v == 0)
                fail("not a sheet id: " + digits);
            id = v;
            nameText = trim(rest.substr(0, last));
        }
        std::string name;
        // A quoted name must end exactly at its closing quote; an unquoted name may hold no blanks
        // or quotes.
        if (!nameText.empty() && nameText[0] == '\'') {
            size_t pos = 0;
            name = quotedSheet(nameText, pos);
            if (pos != nameText.size())
                fail("unexpected text after the sheet name");
        } else {
            if (nameText.find_first_of(" \t'\"") != std::string::npos)
                fail("a sheet name with blanks or quotes is written 'quoted'");
            name = nameText;
        }
        if (name.empty())
            fail("sheet without a name");
        Statement s;
        s.kind = Statement::Kind::Sheet;
        s.line = lineNo_;
        s.sheet = mention(name, id);
        // Every later put and call line lands on this sheet until the next sheet line.
        current_ = s.sheet;
        file_.statements.push_back(std::move(s));
    }

    // The anchor cell is on the put line itself. The lines that follow are kept verbatim until one
    // that trims to "end".
    void putBlock(const std::string& rest)
    {
        Statement s;
        s.kind = Statement::Kind::Put;
        s.line = lineNo_;
        if (current_.empty())
            fail("put before any sheet line");
        if (outsideSheet(rest))
            fail("put needs a cell: " + outsideSheetText(rest));
        if (!parseCell(rest, s.row, s.col))
            fail("put needs a cell, not '" + rest + "'");
        s.sheet = current_;
        int startLine = lineNo_;
        std::string raw;
        bool ended = false;
        size_t cells = 0, rows = 0;
        while (next(raw)) {
            if (trim(raw) == "end") {
                ended = true;
                break;
            }
            // Bounded like a calling range, counted before anything is made.
            cells += size_t(std::count(raw.begin(), raw.end(), '\t')) + 1;
            // The running total covers the whole block, not one line: a line with two tabs adds
            // three cells.
            if (cells > kMaxCallingCells)
                fail("a put block of more than " + std::to_string(kMaxCallingCells) + " cells");
            // The text is kept and the values are made when the block is put: a constant costs its bytes.
            size_t width = size_t(std::count(raw.begin(), raw.end(), '\t')) + 1;
            // rows counts the lines kept before this one, so s.row + rows is the row this line
            // lands on, and s.col + width - 1 is its last column.
            if (s.row + rows >= size_t(kMaxRows) || s.col + width > size_t(kMaxCols))
                fail("constants beyond the sheet's edge");
            ++rows;
            s.constants.append(raw).push_back('\n');
        }
        // At end of input lineNo_ is past the block, so the error names the put line instead.
        if (!ended)
            throw SyntaxError(file_.path, startLine, "put block without a line 'end'");
        file_.statements.push_back(std::move(s));
    }

    void callLine(const std::string& text, Statement::Kind kind)
    {
        Statement s;
        s.kind = kind;
        s.line = lineNo_;
        std::string call = text;
        // For plain and wizard calls, the text before the first '=' is the calling range on the
        // current sheet. A macro has no range, so its area stays default.
        if (kind != Statement::Kind::Macro) {
            size_t eq = text.find('=');
            if (eq == std::string::npos)
                fail("expected RANGE = FUNCTION(arguments), 'sheet', 'put', 'macro' or 'wizard'");
            std::string range = trim(text.substr(0, eq));
            if (range.find('!') != std::string::npos)
                fail("a call is entered in the current sheet: no sheet in its range");
            if (outsideSheet(range))
                fail("the calling range " + outsideSheetText(range));
            if (!parseArea(range, s.area))
                fail("not a range: '" + range + "'");
            // The size is the product in size_t: A1:C2 is 2 × 3 = 6 cells.
            if (size_t(s.area.rows()) * size_t(s.area.cols()) > kMaxCallingCells)
                fail("a calling range of more than " + std::to_string(kMaxCallingCells) + " cells");
            call = trim(text.substr(eq + 1));
        }
        // This check comes after the range checks, so a bad range is reported even before any
        // sheet line.
        if (current_.empty())
            fail("a call before any sheet line");
        // The formula as the host holds it: "=" and the call.
        if (1 + utf16Length(call) > kMaxFormulaLength)
            fail("a formula of more than " + std::to_string(kMaxFormulaLength) + " characters");
        s.sheet = current_;
        size_t pos = 0;
        // The function name runs over letters, digits, '_' and '.', so "Toy.Join" is one name.
        // Blanks may come before '('.
        while (pos < call.size()
            && (std::isalnum(static_cast<unsigned char>(call[pos])) || call[pos] == '_' || call[pos] == '.'))
            ++pos;
        s.function = call.substr(0, pos);
        if (s.function.empty() || std::isdigit(static_cast<unsigned char>(s.function[0])))
            fail("expected a function name");
        skip(call, pos);
        if (pos >= call.size() || call[pos] != '(')
            fail("expected '(' after " + s.function + " (one call per statement, no operators)");
        ++pos;
        // arguments consumes through the closing ')', and only blanks may follow it.
        arguments(call, pos, s.arguments);
        skip(call, pos);
        if (pos != call.size())
            fail("unexpected text after the call: '" + call.substr(pos) + "'");
        file_.statements.push_back(std::move(s));
    }

    static void skip(const std::string& s, size_t& pos)
    {
        while (pos < s.size() && blank(s[pos]))
            ++pos;
    }

    // "()" and "( )" give no arguments. Each empty slot between commas becomes a Missing argument:
    // "F(1,,x)" yields Constant, Missing, Reference, and "F(,)" yields two Missing.
    void arguments(const std::string& s, size_t& pos, std::vector<Argument>& out)
    {
        skip(s, pos);
        if (pos < s.size() && s[pos] == ')') {
            ++pos;
            return;
        }
        for (;;) {
            skip(s, pos);
            if (pos >= s.size())
                fail("missing ')'");
            Argument a;
            if (s[pos] != ',' && s[pos] != ')')
                a = argument(s, pos);
            out.push_back(std::move(a));
            skip(s, pos);
            if (pos >= s.size())
                fail("missing ')'");
            if (s[pos] == ',') {
                ++pos;
                continue;
            }
            if (s[pos] == ')') {
                ++pos;
                return;
            }
            // Anything else after an argument, such as "1+2" or "G(1)", stops here.
            fail("expected ',' or ')' at '" + s.substr(pos) + "' (no operators or nested calls)");
        }
    }

    // Entered with pos on the opening quote. Two quotes in a row stand for one, and pos ends just
    // past the closing quote, so "'It''s'!A1" gives It's with pos on '!'.
    std::string quotedSheet(const std::string& s, size_t& pos)
    {
        std::string name;
        ++pos; // opening quote
        for (;;) {
            if (pos >= s.size())
                fail("unterminated quoted sheet name");
            if (s[pos] == '\'') {
                if (pos + 1 < s.size() && s[pos + 1] == '\'') {
                    name += '\'';
                    pos += 2;
                    continue;
                }
                ++pos;
                return name;
            }
            name += s[pos++];
        }
    }

    // Uses the same doubling as quotedSheet, with '"': "say ""hi""" becomes say "hi".
    std::string stringLiteral(const std::string& s, size_t& pos)
    {
        std::string text;
        ++pos;
        for (;;) {
            if (pos >= s.size())
                fail("unterminated text");
            if (s[pos] == '"') {
                if (pos + 1 < s.size() && s[pos + 1] == '"') {
                    text += '"';
                    pos += 2;
                    continue;
                }
                ++pos;
                return text;
            }
            text += s[pos++];
        }
    }

    static bool wordChar(char c)
    {
        // Letters, digits, '_', '.' and '$' can form an unquoted sheet name before '!'. '$' lets a
        // cell such as $A$1 be scanned in one piece, after which argument rewinds because no '!'
        // follows.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
    }

    // Takes characters up to a blank, the end of the text, or any character in stops. It may
    // return an empty string.
    std::string token(const std::string& s, size_t& pos, const char* stops)
    {
        size_t start = pos;
        while (pos < s.size() && !blank(s[pos]) && !std::strchr(stops, s[pos]))
            ++pos;
        return s.substr(start, pos - start);
    }

    Area rangeAfter(const std::string& s, size_t& pos)
    {
        std::string text = token(s, pos, ",;)}");
        Area a;
        if (outsideSheet(text))
            fail("the reference " + outsideSheetText(text));
        if (!parseArea(text, a))
            fail("not a reference: '" + text + "'");
        return a;
    }

    // A number, text, truth value or error literal.
    bool constant(const std::string& s, size_t& pos, Value& out)
    {
        // Only a leading '"', '#', digit, '.', '-' or '+' commits to a constant and fails on bad
        // text. TRUE/FALSE is scanned with a scratch position, so pos is untouched when false is
        // returned and argument can try a reference such as A1.
        char c = s[pos];
        if (c == '"') {
            out = Value(stringLiteral(s, pos));
            return true;
        }
        if (c == '#') {
            std::string t = token(s, pos, ",;)}");
            int code;
            if (!parseErrorLiteral(t, code))
                fail("not an error value: '" + t + "'");
            out = Value::error(code);
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+') {
            std::string t = token(s, pos, ",;)}");
            double d;
            if (!parseNumber(t, d))
                fail("not a number: '" + t + "'");
            out = Value(d);
            return true;
        }
        size_t p = pos;
        std::string w = token(s, p, ",;)}");
        if (equalsNoCase(w, "TRUE") || equalsNoCase(w, "FALSE")) {
            out = Value(equalsNoCase(w, "TRUE"));
            pos = p;
            return true;
        }
        return false;
    }

    Argument argument(const std::string& s, size_t& pos)
    {
        // Tries, in order: an inline array, a quoted sheet reference, a constant, an unquoted
        // NAME!range, then a range on the current sheet. Sheet names go through mention, so a
        // sheet named only in an argument is also registered with the next free id.
        Argument a;
        char c = s[pos];
        if (c == '{') {
            a.kind = Argument::Kind::Constant;
            a.constant = inlineArray(s, pos);
            a.text = a.constant.literal();
            return a;
        }
        if (c == '\'') {
            std::string sheet = quotedSheet(s, pos);
            if (pos >= s.size() || s[pos] != '!')
                fail("expected '!' after the sheet name");
            ++pos;
            return reference(mention(sheet), true, rangeAfter(s, pos));
        }
        if (constant(s, pos, a.constant)) {
            a.kind = Argument::Kind::Constant;
            a.text = a.constant.literal();
            return a;
        }
        size_t start = pos;
        while (pos < s.size() && wordChar(s[pos]))
            ++pos;
        std::string word = s.substr(start, pos - start);
        if (pos < s.size() && s[pos] == '!') {
            ++pos;
            return reference(mention(word), true, rangeAfter(s, pos));
        }
        pos = start;
        std::string t = token(s, pos, ",;)}");
        Area area;
        if (outsideSheet(t))
            fail("the reference " + outsideSheetText(t));
        if (!parseArea(t, area))
            fail("not an argument: '" + t + "' (no names, operators or nested calls)");
        return reference(current_, false, area);
    }

    static Argument reference(const std::string& sheet, bool named, const Area& area)
    {
        Argument a;
        a.kind = Argument::Kind::Reference;
        a.sheet = sheet;
        a.namesSheet = named;
        a.area = area;
        // The echo text carries a sheet prefix only when the source named a sheet, and it is
        // rebuilt through sheetPrefix and areaName rather than copied as typed.
        a.text = (named ? sheetPrefix(sheet) + "!" : std::string()) + areaName(area);
        return a;
    }

    // The items an inline array starting at pos would hold: its separators outside quoted texts, plus one.
    static size_t arrayItems(const std::string& s, size_t pos)
    {
        // "{1,2;3,4}" has three separators, so four items; a comma inside "a,b" is not counted.
        size_t items = 1;
        bool quoted = false;
        for (++pos; pos < s.size(); ++pos) {
            char c = s[pos];
            if (c == '"')
                quoted = !quoted; // a doubled quote leaves and enters again
            else if (!quoted && (c == ',' || c == ';'))
                ++items;
            else if (!quoted && c == '}')
                break;
        }
        return items;
    }

    // Bounded like a calling range, counted before anything is made; the items go straight into the one
    // array, row by row, with no copy per row.
    Value inlineArray(const std::string& s, size_t& pos)
    {
        size_t const count = arrayItems(s, pos);
        if (count > kMaxCallingCells)
            fail("an inline array of more than " + std::to_string(kMaxCallingCells) + " cells");
        ++pos;
        std::vector<Value> items;
        items.reserve(count);
        // The first row fixes the column count, and each later row must match it, so "{1,2;3}"
        // fails. "{}" fails too, because every slot needs a constant.
        size_t rows = 1, cols = 0, inRow = 0;
        auto endRow = [&] {
            if (rows == 1)
                cols = inRow;
            else if (inRow != cols)
                fail("the rows of an inline array differ in length");
            inRow = 0;
        };
        for (;;) {
            skip(s, pos);
            Value v;
            if (pos >= s.size() || !constant(s, pos, v))
                fail("an inline array holds numbers, texts, TRUE/FALSE and error values");
            items.push_back(std::move(v));
            ++inRow;
            skip(s, pos);
            if (pos >= s.size())
                fail("missing '}'");
            if (s[pos] == ',') {
                ++pos;
            } else if (s[pos] == ';') {
                ++pos;
                endRow();
                ++rows;
            } else if (s[pos] == '}') {
                ++pos;
                endRow();
                break;
            } else {
                fail("expected ',', ';' or '}' in an inline array");
            }
        }
        // "{1,2;3,4}" becomes a 2×2 array holding 1, 2, 3, 4 row by row.
        return Value::array(static_cast<int>(rows), static_cast<int>(cols), std::move(items));
    }

    std::istream& in_;
    WorkbookFile file_;
    int lineNo_ = 0;
    // The sheet that put and call lines land on; it stays empty until the first sheet line, and
    // put and call lines fail while it is empty.
    std::string current_;
};

} // namespace

Value parseConstant(const std::string& field)
{
    // The order of checks matters. An empty field is nil, a leading apostrophe forces text ("'12"
    // is the text 12), then come number, TRUE/FALSE and error literal, and anything left is text:
    // "12" is a number, "abc" is text.
    if (field.empty())
        return Value::nil();
    if (field[0] == '\'')
        return Value(field.substr(1));
    double d;
    if (parseNumber(field, d))
        return Value(d);
    if (equalsNoCase(field, "TRUE") || equalsNoCase(field, "FALSE"))
        return Value(equalsNoCase(field, "TRUE"));
    int code;
    if (parseErrorLiteral(field, code))
        return Value::error(code);
    return Value(field);
}

WorkbookFile parseWorkbook(const std::string& path, std::istream& in) { return Parser(path, in).run(); }

// Arguments are joined by "," with no blanks. Sheet and put statements echo as an empty string,
// and a macro echoes with no range.
std::string WorkbookFile::echo(const Statement& s) const
{
    std::string args;
    for (size_t i = 0; i < s.arguments.size(); ++i)
        args += (i ? "," : "") + s.arguments[i].text;
    std::string call = s.function + "(" + args + ")";
    switch (s.kind) {
    case Statement::Kind::Call: return sheetPrefix(s.sheet) + "!" + areaName(s.area) + " = " + call;
    case Statement::Kind::Wizard: return "wizard " + sheetPrefix(s.sheet) + "!" + areaName(s.area) + " = " + call;
    case Statement::Kind::Macro: return "macro " + call;
    default: return std::string();
    }
}

} // namespace xlhost
