#pragma once
// The kit's value records made from host values, and host values read from the records an add-in returns.
#include "include/Export.h"
#include "platform/xlhost/HostErrors.h"
#include "platform/xlhost/Value.h"
#include "platform/xlkit/xlvalue.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace xlhost {

// Argument records made from host values; they stay valid as long as the block. Nothing in them carries the
// host's mark: the add-in must not hand arguments back.
class VX_EXPORT ValueBlock {
public:
    explicit ValueBlock(const std::vector<Value>& values);
    ValueBlock(const ValueBlock&) = delete;
    ValueBlock& operator=(const ValueBlock&) = delete;
    ~ValueBlock();

    size_t size() const { return records_.size(); }
    XLValue* operator[](size_t i) { return &records_[i]; }
    XLValue** pointers() { return pointers_.data(); }

    // Fills `out` from `value`, keeping texts and arrays in `texts` and `arrays`.
    static void build(
        const Value& value, XLValue& out, std::deque<std::string>& texts, std::deque<std::vector<XLValue>>& arrays);

private:
    std::vector<XLValue> records_;
    std::vector<XLValue*> pointers_;
    std::deque<std::string> texts_;
    std::deque<std::vector<XLValue>> arrays_;
};

// Reads a value record into a host value; throws ProtocolError for a malformed one. Marks are not checked.
VX_EXPORT Value readValue(const XLValue& value);

} // namespace xlhost
