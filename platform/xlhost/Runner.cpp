/*
 * Runs a parsed workbook file against an add-in host and prints a transcript. runWorkbook first
 * has firstFault check every statement's sheets and functions, so a bad line stops the run before
 * any call is made. Once the check passes, it creates the file's declared sheets and writes Put
 * constants into the host's workbook. For each call it builds argument values, echoes the
 * statement, calls the host and prints the result through printResult. A HostError or
 * ProtocolError stops the run at that statement with a "file:line:" message on err, written after
 * out is flushed.
 */
#include "platform/xlhost/Runner.h"

#include "platform/xlhost/Address.h"

#include <cctype>

namespace xlhost {

namespace {

// Lines that may carry a clock time pass through here, so masking is switched by one flag.
std::string line(const std::string& text, bool mask) { return mask ? maskTimes(text) : text; }

// The first line of the file that cannot run on this host, as "file:line: what", or empty: a sheet whose id the
// host's workbook gives another sheet, an unknown function or a call with too many arguments. The whole file is
// checked before its first call, so a fault anywhere leaves nothing done.
std::string firstFault(const AddinHost& host, const WorkbookFile& file)
{
    const Workbook& book = host.workbook();
    // Only a sheet the file declares with an id can fault here. A name the file never declares
    // gives no fault, because runWorkbook later creates it with a free id.
    auto sheetFault = [&](const std::string& name) {
        for (const auto& [known, id] : file.sheets)
            if (known == name)
                return book.sheetFault(name, id);
        return std::string();
    };
    for (const Statement& s : file.statements) {
        // The statement's own sheet is checked first, and a reference argument only while no fault
        // has been found, so the first fault on the line is the one reported.
        std::string fault = sheetFault(s.sheet);
        for (const Argument& a : s.arguments)
            if (fault.empty() && a.kind == Argument::Kind::Reference)
                fault = sheetFault(a.sheet);
        // Sheet and Put statements call no function, so only the other kinds are checked for an
        // unknown name or too many arguments.
        if (fault.empty() && s.kind != Statement::Kind::Sheet && s.kind != Statement::Kind::Put)
            fault = host.callFault(s.function, s.arguments.size());
        if (!fault.empty())
            return file.path + ":" + std::to_string(s.line) + ": " + fault;
    }
    // A sheet that no statement names.
    for (const auto& [name, id] : file.sheets) {
        // Declared sheets are checked again so that a conflicting declaration that no statement
        // uses still stops the run. This message carries no line number.
        std::string fault = book.sheetFault(name, id);
        if (!fault.empty())
            return file.path + ": " + fault;
    }
    return std::string();
}

} // namespace

std::string maskTimes(const std::string& text)
{
    // The bounds check lets the pattern test below look past the end of the text without reading
    // out of range.
    auto digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Matches two digits, a colon, two digits, a colon and two digits. For example, "at
        // 12:34:56.7" becomes "at hh:mm:ss.7". Neighbouring digits are not checked, so "123:45:67"
        // becomes "1hh:mm:ss".
        if (digit(i) && digit(i + 1) && i + 2 < text.size() && text[i + 2] == ':' && digit(i + 3) && digit(i + 4)
            && i + 5 < text.size() && text[i + 5] == ':' && digit(i + 6) && digit(i + 7)) {
            out += "hh:mm:ss";
            i += 8;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void printResult(std::ostream& out, const Workbook& book, const Value& value, bool mask)
{
    // A scalar prints on one line through the workbook's literal, so a reference shows its sheet's
    // name rather than its id.
    if (!value.is(Value::Kind::Multi)) {
        out << line("  -> " + book.literal(value), mask) << '\n';
        return;
    }
    // An array prints its size line and then one indented line per row; a 2x2 result prints "  ->
    // {2x2}" followed by two rows.
    out << "  -> {" << value.rows() << "x" << value.cols() << "}\n";
    for (int r = 0; r < value.rows(); ++r) {
        std::string row = "     ";
        for (int c = 0; c < value.cols(); ++c) {
            if (c)
                row += '\t';
            const Value& e = value.at(r, c);
            // An empty element leaves nothing between its tabs, so the row 1, empty prints as 1
            // followed by a tab.
            if (!e.is(Value::Kind::Nil))
                row += book.literal(e);
        }
        out << line(row, mask) << '\n';
    }
}

void printFunctions(std::ostream& out, const AddinHost& host)
{
    for (const Registration& r : host.functions()) {
        std::string args;
        for (size_t i = 0; i < r.argumentNames.size(); ++i)
            args += (i ? ", " : "") + r.argumentNames[i];
        out << r.excelName << "(" << args << ")" << (r.isVolatile ? " volatile" : "") << '\n';
        out << "  category: " << quoted(r.category) << '\n';
        out << "  description: " << quoted(r.description) << '\n';
        // A function with fewer argument descriptions than argument names prints "" for each name
        // that has no description.
        for (size_t i = 0; i < r.argumentNames.size(); ++i)
            out << "  " << r.argumentNames[i] << ": "
                << quoted(i < r.argumentDescriptions.size() ? r.argumentDescriptions[i] : std::string()) << '\n';
    }
}

int runWorkbook(
    AddinHost& host, const WorkbookFile& file, std::ostream& out, std::ostream& err, const RunOptions& options)
{
    // Nothing in the workbook changes until this check passes.
    std::string fault = firstFault(host, file);
    if (!fault.empty()) {
        // out is flushed first, so everything already printed appears before the message.
        out.flush();
        err << fault << '\n';
        return RunSyntaxError;
    }
    Workbook& book = host.workbook();
    // Declared sheets get their ids before any statement runs, so later statements find them by
    // name.
    for (const auto& [name, id] : file.sheets)
        book.sheet(name, id);
    for (const Statement& s : file.statements) {
        std::string where = file.path + ":" + std::to_string(s.line) + ": ";
        if (s.kind == Statement::Kind::Sheet)
            continue;
        if (s.kind == Statement::Kind::Put) {
            // A sheet the file never declared is created here with the next free id.
            uint64_t sheet = book.sheet(s.sheet).id;
            // Each constant lands at the statement's row and column plus its offset within the
            // block.
            forEachConstant(
                s, [&](int row, int col, const Value& value) { book.set(sheet, s.row + row, s.col + col, value); });
            continue;
        }
        std::vector<Value> args;
        for (const Argument& a : s.arguments) {
            switch (a.kind) {
            case Argument::Kind::Missing: args.push_back(Value::missing()); break;
            case Argument::Kind::Constant: args.push_back(a.constant); break;
            case Argument::Kind::Reference:
                // The sheet name becomes an id here, and book.sheet creates the sheet if it does
                // not yet exist.
                args.push_back(Value::reference(Ref {book.sheet(a.sheet).id, a.area}));
                break;
            }
        }
        // A macro statement runs with the macro caller; any other call is made as if from the
        // statement's sheet and area.
        Caller caller = s.kind == Statement::Kind::Macro ? Caller::macro() : Caller();
        if (s.kind != Statement::Kind::Macro) {
            caller.mode = Caller::Mode::Cell;
            caller.sheet = s.sheet;
            caller.area = s.area;
        }
        // The statement is echoed before it runs, so a failing call's message comes after its
        // line.
        out << line(file.echo(s), options.maskTimes) << '\n';
        Value result;
        try {
            // The last flag is true only for a Wizard statement.
            result = host.call(s.function, args, caller, s.kind == Statement::Kind::Wizard);
        } catch (const HostError& e) {
            out.flush();
            err << where << e.what() << '\n';
            return RunSyntaxError;
        } catch (const ProtocolError& e) {
            out.flush();
            err << where << "protocol violation: " << e.what() << '\n';
            return RunProtocolViolation;
        }
        printResult(out, book, result, options.maskTimes);
    }
    out.flush();
    return RunComplete;
}

} // namespace xlhost
