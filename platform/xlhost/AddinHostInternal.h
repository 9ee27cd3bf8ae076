#pragma once
// What the source files of AddinHost share: its limits, the record of a lent value, and the readers of the
// callback's arguments. Internal to xlhost.
#include "platform/xlhost/AddinHost.h"
#include "platform/xlkit/xlvalue.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace xlhost {

constexpr size_t kMaxResultCells = size_t(1) << 24;
constexpr int kMaxArity = 8;

struct AddinHost::Lease {
    uint32_t type = 0;
    std::deque<std::string> texts;
    std::deque<std::vector<XLValue>> arrays;
};

// A text argument of the callback; a missing one is empty.
bool textArg(const XLValue* v, std::string& out);
// A number argument of the callback: a number, an integer or a boolean.
bool numberArg(const XLValue* v, double& out);

} // namespace xlhost
