#pragma once
// A worksheet function the add-in registered with the host.
#include "include/Export.h"

#include <string>
#include <vector>

namespace xlhost {

struct VX_EXPORT Registration {
    double id = 0;
    std::string procedure; // exported symbol
    std::string typeText;
    std::string excelName;
    std::vector<std::string> argumentNames;
    std::string category;
    std::string shortcut;
    std::string helpTopic;
    std::string description;
    std::vector<std::string> argumentDescriptions;
    int arity = 0;
    bool isVolatile = false;
    bool threadSafe = false;
    void* symbol = nullptr;
};

} // namespace xlhost
