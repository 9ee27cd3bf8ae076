/*
 * Helper objects created while the add-in loads only append records to the singleton registry.
 * DoTheRegistrations later turns each record into the host's type text and sends it as one
 * XLFN_REGISTER call through XlfExcel, keeping the returned ids. On the first refusal it undoes
 * the records already registered. DoTheDeRegistrations unregisters those ids in registration order
 * and forgets them.
 */
#include "platform/xlkit/XLRegistration.h"

#include "platform/xlkit/XlfExcel.h"

namespace xlw {
namespace XLRegistration {

namespace {

const char* const kAnyValue = "XLF_OPER";

// The host's letter for a kit type name; 0 when there is none.
char letterOf(const std::string& type)
{
    // Only an empty name and "XLF_OPER" have a letter; any other name gives 0, which makes
    // typeText empty and so fails the whole registration.
    if (type.empty() || type == kAnyValue)
        return 'R'; // any value, references passed as references
    return 0;
}

XLValue text(const std::string& s)
{
    XLValue v {};
    v.type = XLT_STR;
    // The value points into s and does not own the text, so s must outlive the host call; texts
    // and shortcut below do.
    v.v.str.bytes = s.c_str();
    v.v.str.len = static_cast<uint32_t>(s.size());
    return v;
}

} // namespace

std::string FunctionRecord::typeText() const
{
    // These flags have no letter here, so any one of them makes the record unregistrable.
    if (asynchronous || macroSheetEquivalent || clusterSafe)
        return std::string();
    // Example: an empty return type, two arguments of "XLF_OPER" and isVolatile give "RRR!".
    std::string t(1, letterOf(returnType));
    for (const std::string& a : argumentTypes)
        t += letterOf(a);
    // A zero byte marks a type name with no letter.
    if (t.find('\0') != std::string::npos)
        return std::string();
    if (isVolatile)
        t += '!';
    if (threadSafe)
        t += '$';
    return t;
}

ExcelFunctionRegistrationRegistry& ExcelFunctionRegistrationRegistry::Instance()
{
    static ExcelFunctionRegistrationRegistry instance;
    return instance;
}

void ExcelFunctionRegistrationRegistry::AddFunction(const FunctionRecord& record) { records_.push_back(record); }

bool ExcelFunctionRegistrationRegistry::DoTheRegistrations()
{
    const XlfExcel& excel = XlfExcel::Instance();
    for (const FunctionRecord& r : records_) {
        std::string type = r.typeText();
        // Stopping here unregisters the earlier records, so either all records are registered or
        // none are.
        if (type.empty()) {
            DoTheDeRegistrations();
            return false;
        }
        std::string names;
        for (size_t i = 0; i < r.argumentNames.size(); ++i)
            names += (i ? "," : "") + r.argumentNames[i];
        // The first four values are the entry point, the type text, the formula name and the
        // argument names joined with commas, for example "x,y".
        std::vector<std::string> texts = {r.functionName, type, r.excelName, names};
        std::vector<XLValue> values;
        // Nine fixed values, plus one per argument description.
        values.reserve(9 + r.argumentDescriptions.size());
        for (const std::string& s : texts)
            values.push_back(text(s));
        XLValue macroType {};
        macroType.type = XLT_NUM;
        macroType.v.num = 1; // a worksheet function
        values.push_back(macroType);
        const std::string shortcut;
        values.push_back(text(r.category));
        values.push_back(text(shortcut));
        values.push_back(text(r.helpTopic));
        values.push_back(text(r.description));
        for (const std::string& d : r.argumentDescriptions)
            values.push_back(text(d));
        std::vector<const XLValue*> args;
        for (const XLValue& v : values)
            args.push_back(&v);
        XLValue id {};
        int code = excel.Call(XLFN_REGISTER, &id, static_cast<int>(args.size()), args.data());
        // The id is kept only when the answer is a number, otherwise 0, and the answer is freed
        // before the return code is checked.
        double number = (id.type & XLT_KIND_MASK) == XLT_NUM ? id.v.num : 0;
        excel.Free(id);
        if (code != XLRET_SUCCESS) {
            DoTheDeRegistrations();
            return false;
        }
        ids_.push_back(number);
    }
    return true;
}

void ExcelFunctionRegistrationRegistry::DoTheDeRegistrations()
{
    const XlfExcel& excel = XlfExcel::Instance();
    for (double number : ids_) {
        XLValue id {};
        id.type = XLT_NUM;
        id.v.num = number;
        XLValue answer {};
        // The answer is ignored: each id is tried once and the list is emptied regardless.
        excel.Call(XLFN_UNREGISTER, &answer, {&id});
        excel.Free(answer);
    }
    ids_.clear();
}

XLFunctionRegistrationHelper::XLFunctionRegistrationHelper(const std::string& functionName,
    const std::string& excelName, const std::string& description, const std::string& category, const Arg* args,
    int count, bool isVolatile, bool threadSafe, const std::string& returnType, const std::string& helpTopic,
    bool asynchronous, bool macroSheetEquivalent, bool clusterSafe)
{
    // Any exception from building the record is swallowed, so only that one function goes missing.
    try {
        record(functionName, excelName, description, category, args, count, isVolatile, threadSafe, returnType,
            helpTopic, asynchronous, macroSheetEquivalent, clusterSafe);
    } catch (...) {
        // runs while the add-in loads: nothing may escape; the function is simply not offered
    }
}

void XLFunctionRegistrationHelper::record(const std::string& functionName, const std::string& excelName,
    const std::string& description, const std::string& category, const Arg* args, int count, bool isVolatile,
    bool threadSafe, const std::string& returnType, const std::string& helpTopic, bool asynchronous,
    bool macroSheetEquivalent, bool clusterSafe)
{
    FunctionRecord r;
    r.functionName = functionName;
    r.excelName = excelName;
    r.description = description;
    r.category = category;
    // A null table with a positive count is treated as no arguments.
    if (!args)
        count = 0; // no argument table: no arguments
    for (int i = 0; i < count; ++i) {
        r.argumentNames.emplace_back(args[i].name ? args[i].name : "");
        r.argumentDescriptions.emplace_back(args[i].description ? args[i].description : "");
        // A null or empty type becomes "XLF_OPER", which typeText writes as 'R'.
        r.argumentTypes.emplace_back(args[i].type && *args[i].type ? args[i].type : kAnyValue);
    }
    r.isVolatile = isVolatile;
    r.threadSafe = threadSafe;
    r.returnType = returnType;
    r.helpTopic = helpTopic;
    r.asynchronous = asynchronous;
    r.macroSheetEquivalent = macroSheetEquivalent;
    r.clusterSafe = clusterSafe;
    ExcelFunctionRegistrationRegistry::Instance().AddFunction(r);
}

} // namespace XLRegistration
} // namespace xlw
