// The kit's values, conversions and host calls, served by the real host attached to this process.
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/Address.h"
#include "platform/xlkit/TempMemory.h"
#include "platform/xlkit/XlfException.h"
#include "platform/xlkit/XlfExcel.h"
#include "platform/xlkit/XlfOper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace xlw;
using xlhost::Value;

namespace {

// Each test runs as if inside one exported call made from cell range Calc!B3:C4, with a small data
// sheet in an in-process host.
class Kit : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.attachInProcess();
        // Data!A1:C2 holds 1.5, "two" and TRUE on row one, and an error, an empty cell and 7 on
        // row two. Later tests read these cells through references.
        host.put("Data", "A1", {{1.5, "two", true}, {Value::error(42), Value(), 7}});
        host.beginCall(xlhost::Caller::cell("Calc", "B3:C4"));
        // Temporary memory is entered after the call begins and left before it ends, like an
        // exported function's scope.
        TempMemory::EnterExportedFunction();
    }
    void TearDown() override
    {
        TempMemory::LeaveExportedFunction();
        // A test that ends the call itself sets ended, so the fixture does not end it again.
        if (!ended) {
            EXPECT_NO_THROW(host.endCall());
        }
        // Every lent value must have been handed back by now, so each test also checks that
        // conversions free the host's answers.
        EXPECT_EQ(host.outstanding(), 0u);
    }
    // A host value as the add-in receives it.
    XlfOper arg(const Value& v)
    {
        // The block is kept in blocks because XlfOper only views the record, which must live until
        // the test ends.
        blocks.push_back(std::make_unique<xlhost::ValueBlock>(std::vector<Value> {v}));
        return XlfOper((*blocks.back())[0]);
    }
    Value ref(const char* sheet, const char* range)
    {
        xlhost::Ref r {host.workbook().sheet(sheet).id, {}};
        // The range text fills the area of a reference that carries the named sheet's id.
        xlhost::parseArea(range, r.area);
        return Value::reference(r);
    }

    xlhost::AddinHost host;
    std::vector<std::unique_ptr<xlhost::ValueBlock>> blocks;
    bool ended = false;
};

} // namespace

TEST_F(Kit, TypeBitsAreTestedOneByOneAndTextIgnoresTheMarks)
{
    XLValue v {};
    v.type = XLT_STR | XLBIT_HOSTFREE;
    XlfOper text(&v);
    // IsString masks the kind bits, so the XLBIT_HOSTFREE mark does not hide the text.
    EXPECT_TRUE(text.IsString());
    EXPECT_TRUE(text.IsHostOwned());
    v.type = XLT_STR | XLT_NUM; // not a text: more than the text bit
    EXPECT_FALSE(text.IsString());
    // IsNumber tests one bit, so it stays true when other kind bits are set, while IsString turns
    // false.
    EXPECT_TRUE(text.IsNumber());
    v.type = XLT_ERR;
    EXPECT_TRUE(text.IsError());
    EXPECT_FALSE(text.IsMissing());
    EXPECT_TRUE(XlfOper().IsMissing());
}

TEST_F(Kit, ConversionsToText)
{
    struct Case {
        Value in;
        const char* text; // null: refused
    } cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {1e20, "1E+20"},
        {1e-7, "1E-07"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {-999999999999999.0, "-999999999999999"},
        {1e15, "1E+15"},
        {100.0, "100"},
        {-0.0, "0"},
        {-42.5, "-42.5"},
        {true, "TRUE"},
        {false, "FALSE"},
        {Value::integer(-7), "-7"},
        {Value::missing(), ""},
        {Value::nil(), ""},
        {"as is", "as is"},
        {Value::error(7), nullptr},
        {Value::array(2, 1, {"top", "bottom"}), "top"},
        {Value::array(0, 0, {}), nullptr},
    };
    // Each case converts with a code slot. Refused cases convert once more without a slot, to
    // check for the throw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.literal());
        int code = -1;
        // Numbers, booleans, integers and nil are coerced by the host; only texts and missing
        // values are read directly.
        std::string got = arg(c.in).AsString(&code);
        if (c.text) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(got, c.text);
        } else {
            // A refusal leaves XLRET_FAILED in the slot and yields an empty text.
            EXPECT_EQ(code, XLRET_FAILED);
            EXPECT_EQ(got, "");
            EXPECT_THROW(arg(c.in).AsString(), XlfException);
        }
    }
}

TEST_F(Kit, ConversionsToNumberBooleanAndInteger)
{
    struct Case {
        Value in;
        int numberCode;
        double number;
        int boolCode;
        bool flag;
    } cases[] = {
        {" 12.5 ", 0, 12.5, XLRET_FAILED, false},
        {"1e3", 0, 1000, XLRET_FAILED, false},
        {"-.5", 0, -0.5, XLRET_FAILED, false},
        {"inf", XLRET_FAILED, 0, XLRET_FAILED, false},
        {"0x10", XLRET_FAILED, 0, XLRET_FAILED, false},
        {"+-5", XLRET_FAILED, 0, XLRET_FAILED, false},
        {" +5 ", 0, 5, XLRET_FAILED, false},
        {"", XLRET_FAILED, 0, XLRET_FAILED, false},
        {"tRuE", XLRET_FAILED, 0, 0, true},
        {"false", XLRET_FAILED, 0, 0, false},
        {true, 0, 1, 0, true},
        {2.0, 0, 2, 0, true},
        {0.0, 0, 0, 0, false},
        {Value::missing(), 0, 0, 0, false},
        {Value::error(15), XLRET_FAILED, 0, XLRET_FAILED, false},
    };
    // code is reused across calls; each conversion overwrites it, with 0 on success.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.literal());
        int code = -1;
        // Both conversions run on each input. A text like "tRuE" becomes a boolean but not a
        // number, and a number becomes TRUE when it is non-zero.
        EXPECT_EQ(arg(c.in).AsDouble(&code), c.number);
        EXPECT_EQ(code, c.numberCode);
        EXPECT_EQ(arg(c.in).AsBool(&code), c.flag);
        EXPECT_EQ(code, c.boolCode);
    }
    int code = -1;
    // AsInt truncates toward zero.
    EXPECT_EQ(arg(3.9).AsInt(&code), 3);
    EXPECT_EQ(arg(-3.9).AsInt(&code), -3);
    EXPECT_EQ(code, 0);
    // 3e10 lies beyond the int range, so the slot gets XLRET_FAILED and the result is 0.
    EXPECT_EQ(arg(3e10).AsInt(&code), 0);
    EXPECT_EQ(code, XLRET_FAILED);
    EXPECT_THROW(arg("x").AsInt(), XlfException);
    EXPECT_THROW(arg(Value::error(7)).AsDouble(), XlfException);
}

TEST_F(Kit, ReferencesConvertThroughTheirCells)
{
    // A reference has no value of its own; the host coerces it through the cells of its range.
    EXPECT_EQ(arg(ref("Data", "A1")).AsDouble(), 1.5);
    EXPECT_EQ(arg(ref("Data", "B1:C2")).AsString(), "two"); // top-left cell
    EXPECT_EQ(arg(ref("Data", "Z99")).AsString(), ""); // never written
    int code = 0;
    arg(ref("Data", "A2")).AsString(&code); // #N/A in the cell
    EXPECT_EQ(code, XLRET_FAILED);

    // The whole range comes back as a 2 x 3 matrix, and its empty cell becomes an empty element.
    CellMatrix m = arg(ref("Data", "A1:C2")).AsCellMatrix();
    ASSERT_EQ(m.RowsInStructure(), 2u);
    ASSERT_EQ(m.ColumnsInStructure(), 3u);
    EXPECT_EQ(m(0, 0), CellValue(1.5));
    EXPECT_EQ(m(0, 1), CellValue("two"));
    EXPECT_EQ(m(0, 2), CellValue(true));
    EXPECT_EQ(m(1, 0), CellValue::Error(42));
    EXPECT_TRUE(m(1, 1).IsEmpty());
    EXPECT_EQ(m(1, 2), CellValue(7.0));

    // A single value that is not an array is coerced to a 1 x 1 array.
    CellMatrix one = arg("single").AsCellMatrix();
    ASSERT_EQ(one.RowsInStructure() * one.ColumnsInStructure(), 1u);
    EXPECT_EQ(one(0, 0), CellValue("single"));
    // Reading past the matrix's two rows throws XlfException.
    EXPECT_THROW(m(2, 0), XlfException);
}

TEST_F(Kit, ReferenceConversionAndSheetNumber)
{
    // The second argument gives the sheet's id: one id is above 32 bits, and the other has all low
    // 32 bits set.
    host.workbook().sheet("Big", 0x100000005ull);
    host.workbook().sheet("Neg", 0xFFFFFFFFull);
    XlfRef r = arg(ref("Big", "B2:D5")).AsRef();
    // B2:D5 becomes rows 1 to 5 and columns 1 to 4 with exclusive ends, which is 4 rows and 3
    // columns.
    EXPECT_EQ(r, XlfRef(1, 1, 5, 4, 0x100000005ull));
    EXPECT_EQ(r.GetNbRows(), 4);
    EXPECT_EQ(r.GetNbCols(), 3);
    EXPECT_EQ(r.GetSheetNumber(), 5); // low 32 bits
    // 0xFFFFFFFF read as a signed 32-bit integer is -1.
    EXPECT_EQ(arg(ref("Neg", "A1")).AsRef().GetSheetNumber(), -1);

    int code = 0;
    // Text that looks like an address is not coerced to a reference.
    arg("A1").AsRef(&code);
    EXPECT_EQ(code, XLRET_FAILED);
    EXPECT_THROW(arg(1.0).AsRef(), XlfException);
    EXPECT_EQ(arg(Value::error(23)).AsErrorCode(), 23);
    EXPECT_THROW(arg(1.0).AsErrorCode(), XlfException);
}

TEST_F(Kit, MakersWriteIntoTemporaryMemory)
{
    XlfOper v;
    // Each maker returns the XlfOper, so the record can be read straight from get().
    EXPECT_EQ(xlhost::readValue(*v.Set(2.5).get()), Value(2.5));
    std::string s = "temporary";
    v.Set(s);
    s[0] = 'X';
    EXPECT_EQ(xlhost::readValue(*v.get()), Value("temporary")); // copied, not borrowed
    EXPECT_EQ(xlhost::readValue(*v.Set(true).get()), Value(true));
    EXPECT_EQ(xlhost::readValue(*v.SetError(7).get()), Value::error(7));
    EXPECT_EQ(xlhost::readValue(*v.SetMissing().get()), Value::missing());
    // The host's integer holds 16 bits.
    EXPECT_EQ(xlhost::readValue(*v.SetInt(70000).get()), Value::integer(4464));
    // SetInt(70000) keeps only the low 16 bits, giving 70000 - 65536 = 4464. -32768, the smallest
    // 16-bit value, passes unchanged.
    EXPECT_EQ(xlhost::readValue(*v.SetInt(-32768).get()), Value::integer(-32768));
    EXPECT_EQ(xlhost::readValue(*v.Set(XlfRef(0, 1, 1, 2, 9)).get()),
        Value::reference(xlhost::Ref {9, xlhost::Area {0, 1, 1, 2}}));

    CellMatrix m(2, 2);
    m(0, 0) = 1;
    m(0, 1) = "x";
    m(1, 0) = CellValue::Error(36);
    // Items are row-major, and the unset cell (1, 1) comes out as nil.
    EXPECT_EQ(xlhost::readValue(*v.Set(m).get()), Value::array(2, 2, {1, "x", Value::error(36), Value::nil()}));
    // An empty matrix still makes an array record, of size 0 x 0.
    EXPECT_EQ(xlhost::readValue(*v.Set(CellMatrix(0, 0)).get()), Value::array(0, 0, {}));
    // Nothing a maker writes carries the host's mark.
    EXPECT_FALSE(v.IsHostOwned());
}

TEST_F(Kit, CallerCellTestWizardAndStatusBar)
{
    XlfExcel& excel = XlfExcel::Instance();
    EXPECT_TRUE(excel.IsCalledFromCell());
    EXPECT_FALSE(excel.IsCalledByFuncWiz());
    XlfOper caller = excel.Caller();
    ASSERT_TRUE(caller.IsRef());
    EXPECT_FALSE(caller.IsHostOwned()); // copied, the host's value handed back
    // B3:C4 on Calc gives rows 2 to 4 and columns 1 to 3, counted from 0 with exclusive ends.
    EXPECT_EQ(caller.AsRef(), XlfRef(2, 1, 4, 3, host.workbook().find("Calc")->id));
    host.endCall();

    // From a macro, the test expects the cell test to be false and Caller to give the XLERR_REF
    // error value.
    host.beginCall(xlhost::Caller::macro());
    EXPECT_FALSE(excel.IsCalledFromCell());
    EXPECT_EQ(excel.Caller().AsErrorCode(), XLERR_REF);
    host.endCall();

    // With the extra argument the host reports the function wizard, which IsCalledByFuncWiz reads
    // as true.
    host.beginCall(xlhost::Caller::cell("Calc", "A1"), true);
    EXPECT_TRUE(excel.IsCalledByFuncWiz());
    host.endCall();

    // A caller that is not a reference still counts as a cell call, but its Caller value does not
    // convert to an XlfRef.
    host.beginCall(xlhost::Caller::notReference());
    EXPECT_TRUE(excel.IsCalledFromCell());
    int code = 0;
    excel.Caller().AsRef(&code);
    EXPECT_NE(code, 0);

    // The host records each status text, so setting the text and then clearing it leaves two
    // entries.
    excel.StatusBar("Working...");
    EXPECT_EQ(host.statusText(), "Working...");
    excel.ClearStatusBar();
    EXPECT_EQ(host.statusText(), "");
    EXPECT_EQ(host.statusHistory(), (std::vector<std::string> {"Working...", ""}));
}

TEST_F(Kit, UnknownHostFunctionIsRefused)
{
    XLValue r {};
    // An unknown function number is refused with XLRET_INVALID_FUNCTION rather than the generic
    // failure.
    EXPECT_EQ(XlfExcel::Instance().Call(12345, &r, {}), XLRET_INVALID_FUNCTION);
}

TEST_F(Kit, LentValuesMustBeHandedBackOnce)
{
    XlfExcel& excel = XlfExcel::Instance();
    XLValue kind {};
    kind.type = XLT_INT;
    // The target kind goes to the host as a 16-bit integer, here the text kind.
    kind.v.w = XLT_STR;
    XlfOper in = arg(12.0);

    XLValue answer {};
    // A successful coercion lends its answer, and the host counts it as outstanding until it is
    // freed.
    ASSERT_EQ(excel.Call(XLFN_COERCE, &answer, {in.get(), &kind}), XLRET_SUCCESS);
    XlfOper lent(&answer);
    EXPECT_TRUE(lent.IsHostOwned());
    // Reading a lent text needs no host call and leaves the value outstanding.
    EXPECT_EQ(lent.AsString(), "12");
    EXPECT_EQ(host.outstanding(), 1u);
    lent.FreeIfHostOwned();
    EXPECT_TRUE(lent.IsMissing());
    EXPECT_EQ(host.outstanding(), 0u);
    lent.FreeIfHostOwned(); // nothing left to hand back: no second free reaches the host
    EXPECT_NO_THROW(host.endCall());

    // Kept: the end of the call reports it and drops it.
    host.beginCall(xlhost::Caller::macro());
    XLValue kept {};
    // This value is never freed. endCall reports it by throwing, and the host drops the value.
    excel.Call(XLFN_COERCE, &kept, {in.get(), &kind});
    EXPECT_THROW(host.endCall(), xlhost::ProtocolError);
    EXPECT_EQ(host.outstanding(), 0u);

    // Handed back twice.
    host.beginCall(xlhost::Caller::macro());
    XLValue twice {};
    excel.Call(XLFN_COERCE, &twice, {in.get(), &kind});
    const XLValue* p = &twice;
    excel.Call(XLFN_FREE, nullptr, 1, &p);
    // The same pointer is freed a second time, which the host reports when the call ends.
    excel.Call(XLFN_FREE, nullptr, 1, &p);
    try {
        host.endCall();
        ADD_FAILURE() << "no violation";
    } catch (const xlhost::ProtocolError& e) {
        EXPECT_NE(std::string(e.what()).find("twice"), std::string::npos) << e.what();
    }
    // The call has already ended, so TearDown must not end it again.
    ended = true;
}

TEST_F(Kit, MakersHandBackALentValueBeforeOverwritingIt)
{
    XlfExcel& excel = XlfExcel::Instance();
    XLValue kind {};
    kind.type = XLT_INT;
    kind.v.w = XLT_MULTI;
    XlfOper in = arg(ref("Data", "A1:B1"));
    XlfOper v;
    // The host writes its answer straight into v's record, which makes v host-owned.
    ASSERT_EQ(excel.Call(XLFN_COERCE, v.get(), {in.get(), &kind}), XLRET_SUCCESS);
    EXPECT_EQ(host.outstanding(), 1u);
    XlfOper copy = v.CopyToTemp();
    EXPECT_FALSE(copy.IsHostOwned());
    // Set hands the lent array back before it writes the number. The copy keeps its own items and
    // is still readable afterwards.
    v.Set(1.0);
    EXPECT_EQ(host.outstanding(), 0u);
    EXPECT_EQ(xlhost::readValue(*copy.get()), Value::array(1, 2, {1.5, "two"}));
}

TEST_F(Kit, TemporaryMemoryLivesUntilTheNextOutermostEntry)
{
    TempMemory::LeaveExportedFunction(); // leave the fixture's scope: back to no call at all
    TempMemory::EnterExportedFunction(); // a new call frees the previous one's memory
    EXPECT_EQ(TempMemory::BytesHeld(), 0u);
    XlfOper result("still here after the call");
    // A 1 MiB block, written at its last byte, is held until the next outermost entry.
    char* big = TempMemory::GetBytes(1 << 20);
    big[(1 << 20) - 1] = 'x';
    {
        TempMemoryScope nested; // an inner entry frees nothing
        EXPECT_GE(TempMemory::BytesHeld(), size_t(1) << 20);
    }
    TempMemory::LeaveExportedFunction();
    // Returned to the host: the value must outlive the call.
    EXPECT_EQ(xlhost::readValue(*result.get()), Value("still here after the call"));
    // Leaving freed nothing; the memory goes only at the next outermost entry or at Release.
    EXPECT_GE(TempMemory::BytesHeld(), size_t(1) << 20);

    TempMemory::EnterExportedFunction();
    EXPECT_EQ(TempMemory::BytesHeld(), 0u);
    TempMemory::GetBytes(100);
    TempMemory::Release(); // what xlAutoClose does
    EXPECT_EQ(TempMemory::BytesHeld(), 0u);
    TempMemory::EnterExportedFunction(); // balance the fixture's leave
}

TEST_F(Kit, AllocationsAreZeroedAndAligned)
{
    // Sizes range from 1 byte to 70000 bytes. Each block must start on max_align_t alignment and
    // arrive all zero.
    for (size_t n : {1u, 7u, 24u, 100u, 20000u, 70000u}) {
        char* p = TempMemory::GetBytes(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(p[i], 0);
        // The memset leaves non-zero bytes behind, so a later zero check would catch memory that
        // was handed out again without clearing.
        std::memset(p, 0xab, n);
    }
}

TEST(KitWithoutHost, EveryCallFails)
{
    // With no callback installed, every Call returns XLRET_FAILED, so any conversion that needs
    // coercion fails too.
    XLHost_Install(nullptr);
    XlfExcel& excel = XlfExcel::Instance();
    EXPECT_FALSE(excel.HasHost());
    EXPECT_EQ(excel.Call(XLFN_CALLER, nullptr, {}), XLRET_FAILED);
    xlw::TempMemoryScope scope;
    int code = 0;
    XlfOper(1.0).AsString(&code);
    EXPECT_EQ(code, XLRET_FAILED);
    EXPECT_EQ(XlfOper("x").AsString(), "x"); // a text needs no host
}

TEST_F(Kit, RegistrationRecordsAndTheirRefusals)
{
    // In process the procedures are looked up among the process's symbols; any exported one will do here.
    auto reg = [&](std::vector<Value> texts) {
        xlhost::ValueBlock args(texts);
        XLValue id {};
        int code = XlfExcel::Instance().Call(XLFN_REGISTER, &id, static_cast<int>(args.size()), args.pointers());
        return std::make_pair(code, id.v.num);
    };
    std::string transpose(273, 'x');
    // The stored registration is checked against the record sent: one argument, volatile, and the
    // 273-character description kept whole.
    auto [code, id] = reg({"XLHost_Install", "RR!", "Probe", "Value", 1, "Cat", "", "", " Probe.", transpose});
    ASSERT_EQ(code, XLRET_SUCCESS);
    // The lookup by "PROBE" finds the function registered as "Probe", so names match regardless of
    // case.
    const xlhost::Registration* r = host.function("PROBE");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->arity, 1);
    EXPECT_TRUE(r->isVolatile);
    EXPECT_EQ(r->argumentDescriptions, std::vector<std::string> {transpose}); // passed whole
    EXPECT_EQ(r->id, id);

    // Registering the same name again replaces the entry and returns the same id.
    EXPECT_EQ(reg({"XLHost_Install", "RR", "Probe", "Other", 1}).second, id); // replaced, same id
    EXPECT_EQ(host.functions().size(), 1u);
    EXPECT_EQ(host.function("Probe")->argumentNames, std::vector<std::string> {"Other"});

    struct Refused {
        std::vector<Value> args;
        int code;
    } refused[] = {
        {{"No_Such_Symbol", "R", "X"}, XLRET_FAILED},
        {{"XLHost_Install", "RX", "X"}, XLRET_INVALID_VALUE},
        {{"XLHost_Install", "", "X"}, XLRET_INVALID_VALUE},
        {{"XLHost_Install", "RRRRRRRRRR", "X"}, XLRET_FAILED}, // nine arguments
        {{"XLHost_Install", "RR", "X", "A,B", 1}, XLRET_INVALID_VALUE},
        {{"XLHost_Install", "R", "X", "", 2}, XLRET_FAILED}, // a command
        {{"XLHost_Install", 5, "X"}, XLRET_INVALID_VALUE},
        {{"XLHost_Install", "R"}, XLRET_INVALID_COUNT},
    };
    for (const Refused& c : refused)
        EXPECT_EQ(reg(c.args).first, c.code) << c.args[1].literal();
    // None of the refused records added a function.
    EXPECT_EQ(host.functions().size(), 1u);

    XLValue number {};
    number.type = XLT_NUM;
    number.v.num = id;
    XLValue found {};
    // Unregistering by the numeric id answers TRUE and removes the entry.
    EXPECT_EQ(XlfExcel::Instance().Call(XLFN_UNREGISTER, &found, {&number}), XLRET_SUCCESS);
    EXPECT_EQ(found.v.boolean, 1);
    EXPECT_EQ(host.function("Probe"), nullptr);
}

TEST_F(Kit, ConversionErrorsNameTheValue)
{
    try {
        arg(Value::error(7)).AsString("data");
        ADD_FAILURE() << "no exception";
    } catch (const XlfException& e) {
        // named puts the label in front of refuse's message.
        EXPECT_EQ(std::string(e.what()), "data: Conversion to string failed : code 32");
    }
    int code = 0;
    // With a code slot nothing is thrown, and the label goes unused.
    EXPECT_EQ(arg(Value::error(7)).AsString("data", &code), "");
    EXPECT_EQ(code, XLRET_FAILED);
    EXPECT_EQ(arg(2.0).AsInt("count"), 2);
}
