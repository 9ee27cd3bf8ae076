// A small add-in that exercises the host: every argument count from 0 to 8, arrays, the caller, the function
// wizard, coercions, the status bar, and deliberate breaches of the value-ownership rules.
#include "include/Export.h"
#include "platform/xlkit/TempMemory.h"
#include "platform/xlkit/XLRegistration.h"
#include "platform/xlkit/XlfException.h"
#include "platform/xlkit/XlfExcel.h"
#include "platform/xlkit/XlfOper.h"

#include <stdexcept>
#include <string>

using xlw::CellMatrix;
using xlw::XlfExcel;
using xlw::XlfOper;
using xlw::XLRegistration::Arg;
using xlw::XLRegistration::XLFunctionRegistrationHelper;

namespace {

// Category shared by every function registered below; --list prints it quoted.
const char* const kCategory = "Toy Functions";

// Temporary memory around the call; the kit's exception gives no value, others a text.
template <class Body> XLValue* envelope(Body body)
{
    // Entered before the body so its temporary allocations belong to this call; each of the three
    // exits leaves exactly once.
    xlw::TempMemory::EnterExportedFunction();
    try {
        XlfOper result;
        body(result);
        // A result still carrying the host's mark is copied into temporary memory and the host's
        // value handed back, so the returned pointer never carries that mark.
        if (result.IsHostOwned()) {
            XlfOper copy = result.CopyToTemp();
            result.FreeIfHostOwned();
            result = copy;
        }
        xlw::TempMemory::LeaveExportedFunction();
        return result;
    } catch (const xlw::XlfException&) {
        xlw::TempMemory::LeaveExportedFunction();
        return nullptr;
    } catch (const std::exception& e) {
        xlw::TempMemory::LeaveExportedFunction();
        return XlfOper(std::string(e.what()));
    }
}

std::string describe(const XlfOper& x)
{
    // The checks run in this order and the first match wins; a type none of them recognises is
    // shown by its raw number.
    const XLValue& v = *x.get();
    if (x.IsString())
        return "text \"" + x.AsString() + "\"";
    if (x.IsNumber())
        return "number " + x.AsString();
    if (x.IsBool())
        return std::string("boolean ") + (v.v.boolean ? "TRUE" : "FALSE");
    if (x.IsError())
        return "error " + std::to_string(v.v.err);
    if (x.IsInt())
        return "integer " + std::to_string(v.v.w);
    if (x.IsMissing())
        return "missing";
    if (x.IsNil())
        return "empty";
    if (x.IsMulti())
        return "array " + std::to_string(v.v.multi.rows) + "x" + std::to_string(v.v.multi.cols);
    if (x.IsRef()) {
        xlw::XlfRef r = x.AsRef();
        return "reference sheet " + std::to_string(r.GetSheetNumber()) + " rows " + std::to_string(r.GetRowBegin())
            + "-" + std::to_string(r.GetRowEnd()) + " columns " + std::to_string(r.GetColBegin()) + "-"
            + std::to_string(r.GetColEnd());
    }
    return "type " + std::to_string(v.type);
}

std::string refused(int code) { return "refused, code " + std::to_string(code); }

const Arg kOne[] = {{"Value", " Any value", nullptr}};
const Arg kTwo[] = {{"Left", " First value", ""}, {"Right", " Second value", "XLF_OPER"}};
const Arg kEight[] = {{"A", " 1", nullptr}, {"B", " 2", nullptr}, {"C", " 3", nullptr}, {"D", " 4", nullptr},
    {"E", " 5", nullptr}, {"F", " 6", nullptr}, {"G", " 7", nullptr}, {"H", " 8", nullptr}};
const Arg kGrid[] = {{"Rows", " Number of rows", nullptr}, {"Columns", " Number of columns", nullptr}};

// The third argument is the text --list shows as the description, its leading space included, as
// the Toy_Grid listing shows.
XLFunctionRegistrationHelper regAnswer("Toy_Answer", "Toy_Answer", " Returns 42.", kCategory, nullptr, 0);
XLFunctionRegistrationHelper regJoin(
    "Toy_Join", "Toy_Join", " Joins up to eight values as texts with '|'.", kCategory, kEight, 8);
XLFunctionRegistrationHelper regAdd(
    "Toy_Add", "Toy_Add", " Adds two numbers; no value when one is none.", kCategory, kTwo, 2);
XLFunctionRegistrationHelper regDescribe(
    "Toy_Describe", "Toy_Describe", " Says what the host passed.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regGrid(
    "Toy_Grid", "Toy_Grid", " An array whose element (r, c) is 10r + c.", kCategory, kGrid, 2);
XLFunctionRegistrationHelper regWizard(
    "Toy_Wizard", "Toy_Wizard", " TRUE in the function wizard.", kCategory, nullptr, 0);
XLFunctionRegistrationHelper regCaller("Toy_Caller", "Toy_Caller", " Who is calling.", kCategory, nullptr, 0);
XLFunctionRegistrationHelper regText("Toy_Text", "Toy_Text", " The value as text.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regNumber("Toy_Number", "Toy_Number", " The value as a number.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regBool("Toy_Bool", "Toy_Bool", " The value as a boolean.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regInt("Toy_Int", "Toy_Int", " The value as a 16-bit integer.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regRef("Toy_Ref", "Toy_Ref", " The value as a reference.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regMatrix("Toy_Matrix", "Toy_Matrix", " The value as an array.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regStatus(
    "Toy_Status", "Toy_Status", " Shows a text on the status bar.", kCategory, kOne, 1);
// Registered with a trailing true; --list shows this function as volatile.
XLFunctionRegistrationHelper regNow(
    "Toy_Volatile", "Toy_Volatile", " Volatile; returns 1.", kCategory, nullptr, 0, true);
XLFunctionRegistrationHelper regLeak("Toy_Leak", "Toy_Leak", " Keeps a value the host lent.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regLent("Toy_Lent", "Toy_Lent", " Returns the host's own value.", kCategory, nullptr, 0);
XLFunctionRegistrationHelper regTwice(
    "Toy_FreeTwice", "Toy_FreeTwice", " Hands a value back twice.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regDangling(
    "Toy_Dangling", "Toy_Dangling", " Returns a text the host lent, after handing it back.", kCategory, kOne, 1);
XLFunctionRegistrationHelper regAddinFree(
    "Toy_AddinFree", "Toy_AddinFree", " Returns a value marked for the add-in to free.", kCategory, nullptr, 0);
XLFunctionRegistrationHelper regMarkedElement("Toy_MarkedElement", "Toy_MarkedElement",
    " Returns an array with an element marked as the host's.", kCategory, nullptr, 0);
XLFunctionRegistrationHelper regEscape("Toy_Escape", "Toy_Escape", " Lets an exception out.", kCategory, nullptr, 0);
// The same name twice: the later record replaces the earlier, as the host requires.
XLFunctionRegistrationHelper regAgain1("Toy_Again1", "Toy_Again", " First.", kCategory, nullptr, 0);
// Both records register the name Toy_Again, with Toy_Again1 and Toy_Again2 as their entry points.
XLFunctionRegistrationHelper regAgain2("Toy_Again2", "Toy_Again", " Second.", kCategory, nullptr, 0);

} // namespace

extern "C" {

VX_EXPORT XLValue* Toy_Answer()
{
    return envelope([](XlfOper& r) { r.Set(42.0); });
}

VX_EXPORT XLValue* Toy_Join(
    XLValue* a, XLValue* b, XLValue* c, XLValue* d, XLValue* e, XLValue* f, XLValue* g, XLValue* h)
{
    // Each of the eight arguments is turned into text; one that refuses shows as ?, and the parts
    // are joined with |, so eight texts a to h give a|b|c|d|e|f|g|h.
    return envelope([&](XlfOper& r) {
        std::string s;
        XLValue* all[] = {a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; ++i) {
            int code = 0;
            std::string t = XlfOper(all[i]).AsString(&code);
            s += (i ? "|" : "") + (code ? "?" : t);
        }
        r.Set(s);
    });
}

VX_EXPORT XLValue* Toy_Add(XLValue* a, XLValue* b)
{
    return envelope([&](XlfOper& r) { r.Set(XlfOper(a).AsDouble() + XlfOper(b).AsDouble()); });
}

VX_EXPORT XLValue* Toy_Describe(XLValue* x)
{
    return envelope([&](XlfOper& r) { r.Set(describe(XlfOper(x))); });
}

VX_EXPORT XLValue* Toy_Grid(XLValue* rows, XLValue* cols)
{
    return envelope([&](XlfOper& r) {
        // A negative size throws invalid_argument, which envelope returns as the text negative
        // size; Toy_Grid(2, 3) gives {0, 1, 2; 10, 11, 12}.
        int n = XlfOper(rows).AsInt(), m = XlfOper(cols).AsInt();
        if (n < 0 || m < 0)
            throw std::invalid_argument("negative size");
        CellMatrix matrix(static_cast<size_t>(n), static_cast<size_t>(m));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                matrix(i, j) = 10 * i + j;
        r.Set(matrix);
    });
}

VX_EXPORT XLValue* Toy_Wizard()
{
    return envelope([](XlfOper& r) {
        // TRUE only while the host says the function wizard is calling; otherwise a text.
        if (XlfExcel::Instance().IsCalledByFuncWiz())
            r.Set(true);
        else
            r.Set("computed");
    });
}

VX_EXPORT XLValue* Toy_Caller()
{
    return envelope([](XlfOper& r) {
        const XlfExcel& excel = XlfExcel::Instance();
        std::string where = excel.IsCalledFromCell() ? "cell" : "macro";
        XlfOper caller = excel.Caller();
        // An error caller is reported by its error code, a non-reference caller by the coercion
        // code.
        if (caller.IsError()) {
            r.Set(where + ", caller error " + std::to_string(caller.AsErrorCode()));
            return;
        }
        int code = 0;
        xlw::XlfRef ref = caller.AsRef(&code);
        if (code) {
            r.Set(where + ", caller is no reference (code " + std::to_string(code) + ")");
            return;
        }
        // Row and column begins are zero-based and printed plus one, so a one-cell caller starting
        // at row 1, column 1 reads R2C2 1x1.
        r.Set(where + " " + std::to_string(ref.GetSheetNumber()) + " R" + std::to_string(ref.GetRowBegin() + 1) + "C"
            + std::to_string(ref.GetColBegin() + 1) + " " + std::to_string(ref.GetNbRows()) + "x"
            + std::to_string(ref.GetNbCols()));
    });
}

VX_EXPORT XLValue* Toy_Text(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        int code = 0;
        std::string t = XlfOper(x).AsString(&code);
        // A refused coercion is returned as the text refused, code N rather than as an error, so
        // the code shows in the output; Toy_Number, Toy_Bool, Toy_Int, Toy_Ref and Toy_Matrix do
        // the same.
        code ? r.Set(refused(code)) : r.Set(t);
    });
}

VX_EXPORT XLValue* Toy_Number(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        int code = 0;
        double d = XlfOper(x).AsDouble(&code);
        code ? r.Set(refused(code)) : r.Set(d);
    });
}

VX_EXPORT XLValue* Toy_Bool(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        int code = 0;
        bool b = XlfOper(x).AsBool(&code);
        code ? r.Set(refused(code)) : r.Set(b);
    });
}

VX_EXPORT XLValue* Toy_Int(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        int code = 0;
        int n = XlfOper(x).AsInt(&code);
        code ? r.Set(refused(code)) : r.SetInt(n);
    });
}

VX_EXPORT XLValue* Toy_Ref(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        int code = 0;
        xlw::XlfRef ref = XlfOper(x).AsRef(&code);
        code ? r.Set(refused(code)) : r.Set(ref);
    });
}

VX_EXPORT XLValue* Toy_Matrix(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        int code = 0;
        CellMatrix m = XlfOper(x).AsCellMatrix(&code);
        code ? r.Set(refused(code)) : r.Set(m);
    });
}

VX_EXPORT XLValue* Toy_Status(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        // With xlrun --verbose the text appears on stderr after status: .
        XlfExcel::Instance().StatusBar(XlfOper(x).AsString());
        r.Set(true);
    });
}

VX_EXPORT XLValue* Toy_Volatile()
{
    return envelope([](XlfOper& r) { r.Set(1.0); });
}

VX_EXPORT XLValue* Toy_Leak(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        // The coercion target is passed as an integer value holding the text type code.
        XLValue kind {};
        kind.type = XLT_INT;
        kind.v.w = XLT_STR;
        XLValue* answer = reinterpret_cast<XLValue*>(xlw::TempMemory::GetBytes(sizeof(XLValue)));
        // The coerced value in temporary bytes keeps the host's mark and xlrun stops at this
        // statement with exit 3, as leak.wbk expects.
        XlfExcel::Instance().Call(XLFN_COERCE, answer, {x, &kind}); // never handed back
        r.Set("leaked");
    });
}

VX_EXPORT XLValue* Toy_Lent()
{
    // No envelope here: nothing copies the caller value out of the host's hands before it is
    // returned.
    xlw::TempMemory::EnterExportedFunction();
    XLValue* answer = reinterpret_cast<XLValue*>(xlw::TempMemory::GetBytes(sizeof(XLValue)));
    XlfExcel::Instance().Call(XLFN_CALLER, answer, {});
    xlw::TempMemory::LeaveExportedFunction();
    return answer; // still carries the host's mark
}

VX_EXPORT XLValue* Toy_FreeTwice(XLValue* x)
{
    return envelope([&](XlfOper& r) {
        XLValue kind {};
        kind.type = XLT_INT;
        kind.v.w = XLT_STR;
        // The coerced value lives on the stack, and the same address goes to XLFN_FREE twice, each
        // time with a count of one and an array of one pointer.
        XLValue answer {};
        const XlfExcel& excel = XlfExcel::Instance();
        excel.Call(XLFN_COERCE, &answer, {x, &kind});
        const XLValue* arg = &answer;
        excel.Call(XLFN_FREE, nullptr, 1, &arg);
        excel.Call(XLFN_FREE, nullptr, 1, &arg);
        r.Set("freed twice");
    });
}

VX_EXPORT XLValue* Toy_Dangling(XLValue* x)
{
    xlw::TempMemory::EnterExportedFunction();
    XLValue kind {};
    kind.type = XLT_INT;
    kind.v.w = XLT_STR;
    XLValue* answer = reinterpret_cast<XLValue*>(xlw::TempMemory::GetBytes(sizeof(XLValue)));
    XlfExcel::Instance().Call(XLFN_COERCE, answer, {x, &kind});
    // The copy shares answer's text pointer, so handing it back through Free leaves answer
    // pointing at the returned text.
    XLValue back = *answer;
    XlfExcel::Instance().Free(back);
    answer->type &= ~static_cast<uint32_t>(XLBIT_HOSTFREE); // the mark goes, the bytes are still the host's
    xlw::TempMemory::LeaveExportedFunction();
    return answer;
}

VX_EXPORT XLValue* Toy_AddinFree()
{
    return envelope([](XlfOper& r) {
        r.Set(1.0);
        // The add-in-free bit is set after Set, so the host receives a value marked for the add-in
        // to free.
        r.get()->type |= XLBIT_ADDINFREE;
    });
}

VX_EXPORT XLValue* Toy_MarkedElement()
{
    return envelope([](XlfOper& r) {
        r.Set(CellMatrix(1, 2));
        // The second element of the 1 by 2 array gets the host's mark while the array itself does
        // not.
        r.get()->v.multi.items[1].type |= XLBIT_HOSTFREE;
    });
}

// No envelope: the exception leaves the exported function and temporary memory is never entered.
VX_EXPORT XLValue* Toy_Escape() { throw std::runtime_error("escaped"); }

VX_EXPORT XLValue* Toy_Again1()
{
    return envelope([](XlfOper& r) { r.Set("first"); });
}

VX_EXPORT XLValue* Toy_Again2()
{
    return envelope([](XlfOper& r) { r.Set("second"); });
}

// Exported but not registered: reachable only by its symbol.
VX_EXPORT XLValue* Toy_Hidden()
{
    // Left out of --list, which shows registered functions only.
    return envelope([](XlfOper& r) { r.Set("hidden"); });
}

} // extern "C"
