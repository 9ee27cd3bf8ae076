/*
 * Keeps the table of worksheet functions that an add-in registers through the register and
 * unregister callbacks. doRegister reads the argument list, parses the type text into an arity and
 * flags, resolves the procedure with dlsym, and adds or replaces an entry. function finds an entry
 * by name without regard to case. doUnregister removes an entry by the id that doRegister answered
 * with. Each entry holds the resolved symbol and arity that call and callFault use.
 */
#include "platform/xlhost/Registration.h"
#include "platform/xlhost/NoCase.h"

#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/AddinHostInternal.h"

#include <dlfcn.h>

namespace xlhost {

namespace {

std::vector<std::string> splitNames(const std::string& text)
{
    std::vector<std::string> names;
    if (text.empty())
        return names;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // With no further comma, comma - start runs past the end and substr stops at the end of
        // the text. "a,,b" gives three names, the middle one empty.
        names.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return names;
}

} // namespace

const Registration* AddinHost::function(const std::string& name) const
{
    for (const Registration& r : functions_)
        if (sameNoCase(r.excelName, name))
            return &r;
    return nullptr;
}

int AddinHost::doRegister(XLValue* result, int argc, const XLValue* const* argv)
{
    if (argc < 3)
        return XLRET_INVALID_COUNT;
    // Registration needs a loaded module or the in-process mode, since the symbol is looked up
    // through one of them.
    if (!module_ && !inProcess_)
        return XLRET_FAILED; // nothing is being opened
    Registration r;
    std::string names;
    double macroType = 1;
    // Arguments by position: 0 procedure, 1 type text, 2 function name, 3 argument names, 4 macro
    // type, 5 to 8 category, shortcut, help topic and description, 9 onward argument descriptions.
    if (!textArg(argv[0], r.procedure) || !textArg(argv[1], r.typeText) || !textArg(argv[2], r.excelName))
        return XLRET_INVALID_VALUE;
    if (argc > 3 && !textArg(argv[3], names))
        return XLRET_INVALID_VALUE;
    // A missing macro type keeps the default of 1.
    if (argc > 4 && !(argv[4]->type & XLT_MISSING) && !numberArg(argv[4], macroType))
        return XLRET_INVALID_VALUE;
    std::string* texts[] = {&r.category, &r.shortcut, &r.helpTopic, &r.description};
    for (int i = 5; i < argc && i < 9; ++i)
        if (!textArg(argv[i], *texts[i - 5]))
            return XLRET_INVALID_VALUE;
    for (int i = 9; i < argc; ++i) {
        std::string d;
        if (!textArg(argv[i], d))
            return XLRET_INVALID_VALUE;
        r.argumentDescriptions.push_back(d);
    }
    if (r.procedure.empty())
        return XLRET_INVALID_VALUE;
    // An empty function name falls back to the procedure name.
    if (r.excelName.empty())
        r.excelName = r.procedure;
    if (macroType != 1)
        return XLRET_FAILED; // worksheet functions only: the host runs no commands
    // Type text: 'R' for the result and each argument (any value, references as references), then
    // '!' volatile and '$' thread-safe.
    size_t i = 0;
    int letters = 0;
    while (i < r.typeText.size() && r.typeText[i] == 'R') {
        ++letters;
        ++i;
    }
    // Each flag may appear once, and only after the letters. "RRR!" gives arity 2 and volatile,
    // while "RR!!" and "R!R" are refused.
    for (; i < r.typeText.size(); ++i) {
        if (r.typeText[i] == '!' && !r.isVolatile)
            r.isVolatile = true;
        else if (r.typeText[i] == '$' && !r.threadSafe)
            r.threadSafe = true;
        else
            return XLRET_INVALID_VALUE;
    }
    if (letters < 1)
        return XLRET_INVALID_VALUE;
    // The first letter stands for the result, so the arity is letters minus one.
    r.arity = letters - 1;
    if (r.arity > kMaxArity)
        return XLRET_FAILED;
    r.argumentNames = splitNames(names);
    // Argument names, when given, must match the arity exactly; descriptions may be fewer.
    if (!r.argumentNames.empty() && static_cast<int>(r.argumentNames.size()) != r.arity)
        return XLRET_INVALID_VALUE;
    if (static_cast<int>(r.argumentDescriptions.size()) > r.arity)
        return XLRET_INVALID_VALUE;
    // Resolution comes after every text check, so a malformed registration fails before any symbol
    // lookup.
    r.symbol = dlsym(module_ ? module_ : RTLD_DEFAULT, r.procedure.c_str());
    if (!r.symbol)
        return XLRET_FAILED;
    // A name already registered is replaced and keeps its id.
    Registration* existing = nullptr;
    for (Registration& f : functions_)
        if (sameNoCase(f.excelName, r.excelName))
            existing = &f;
    // The replaced entry takes the new symbol, type and texts, but its id stays the same, so
    // earlier unregister ids still apply.
    if (existing) {
        r.id = existing->id;
        *existing = r;
    } else {
        r.id = nextId_++;
        functions_.push_back(r);
    }
    if (result) {
        *result = XLValue {};
        result->type = XLT_NUM;
        // The id is answered as a number, which the add-in passes back to unregister.
        result->v.num = r.id;
    }
    return XLRET_SUCCESS;
}

int AddinHost::doUnregister(XLValue* result, int argc, const XLValue* const* argv)
{
    double id;
    if (argc != 1)
        return XLRET_INVALID_COUNT;
    if (!numberArg(argv[0], id))
        return XLRET_INVALID_VALUE;
    bool found = false;
    // The first entry with that id is removed. The answer is TRUE only when an entry was removed,
    // and the call succeeds either way.
    for (auto it = functions_.begin(); it != functions_.end(); ++it)
        if (it->id == id) {
            functions_.erase(it);
            found = true;
            break;
        }
    if (result) {
        *result = XLValue {};
        result->type = XLT_BOOL;
        result->v.boolean = found ? 1 : 0;
    }
    return XLRET_SUCCESS;
}

} // namespace xlhost
