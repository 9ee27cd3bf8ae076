#pragma once
// The add-in's catalogue of worksheet functions. It belongs to the static library linked into every add-in, so the
// records belong to the add-in file and go when it unloads.
#include <string>
#include <vector>

namespace xlw {
namespace XLRegistration {

// One argument of a worksheet function; a null or empty type means any value ("XLF_OPER").
struct Arg {
    const char* name;
    const char* description;
    const char* type;
};

struct FunctionRecord {
    std::string functionName; // the exported entry point
    std::string excelName; // the name a formula calls
    std::string description;
    std::string category;
    std::vector<std::string> argumentNames;
    std::vector<std::string> argumentDescriptions;
    std::vector<std::string> argumentTypes;
    bool isVolatile = false;
    bool threadSafe = false;
    std::string returnType;
    std::string helpTopic;
    bool asynchronous = false;
    bool macroSheetEquivalent = false;
    bool clusterSafe = false;

    // The host's type text: a letter for the result and one per argument, then '!' when volatile and '$' when
    // thread-safe. Empty when a type or flag has no letter the host understands.
    std::string typeText() const;
};

// Process-wide list of the records made while the add-in loads.
class ExcelFunctionRegistrationRegistry {
public:
    static ExcelFunctionRegistrationRegistry& Instance();

    void AddFunction(const FunctionRecord& record);
    const std::vector<FunctionRecord>& Functions() const { return records_; }

    // Registers every record with the host; false (with nothing left registered) on the first refusal.
    bool DoTheRegistrations();
    // Takes every registered function off the host's list.
    void DoTheDeRegistrations();
    size_t RegisteredCount() const { return ids_.size(); }

private:
    ExcelFunctionRegistrationRegistry() = default;

    std::vector<FunctionRecord> records_;
    std::vector<double> ids_; // ids the host gave, in registration order
};

// A static object of this class records one worksheet function while the add-in loads.
class XLFunctionRegistrationHelper {
public:
    XLFunctionRegistrationHelper(const std::string& functionName, const std::string& excelName,
        const std::string& description, const std::string& category, const Arg* args, int count,
        bool isVolatile = false, bool threadSafe = false, const std::string& returnType = "",
        const std::string& helpTopic = "", bool asynchronous = false, bool macroSheetEquivalent = false,
        bool clusterSafe = false);

private:
    static void record(const std::string& functionName, const std::string& excelName, const std::string& description,
        const std::string& category, const Arg* args, int count, bool isVolatile, bool threadSafe,
        const std::string& returnType, const std::string& helpTopic, bool asynchronous, bool macroSheetEquivalent,
        bool clusterSafe);
};

} // namespace XLRegistration
} // namespace xlw
