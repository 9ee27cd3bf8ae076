/*
 * Tracks values the host lends to an add-in. lend builds each value into storage owned by a
 * numbered lease. The free callback moves a matching lease to handedBack_. checkLeases runs at the
 * start and end of each call, reports leases never handed back, and drops both lists. While
 * handed-back storage is still held, refersToHandedBack can spot a result that points into it.
 */
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/AddinHostInternal.h"

#include "platform/xlhost/ValueRecords.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace xlhost {

void AddinHost::checkLeases(const std::string& when)
{
    // Dropping the handed-back leases here releases their storage, so the address check only ever
    // sees the current call's hand-backs.
    handedBack_.clear();
    if (leases_.empty())
        return;
    size_t n = leases_.size();
    violation(when + " did not hand back " + std::to_string(n) + " value" + (n == 1 ? "" : "s") + " lent by the host");
    leases_.clear();
}

void AddinHost::lend(const Value& value, XLValue& out)
{
    // Ids count up and skip 0 on wraparound, so 0 is never an id.
    uint32_t id = nextLease_++;
    if (nextLease_ == 0)
        nextLease_ = 1;
    auto lease = std::make_unique<Lease>();
    ValueBlock::build(value, out, lease->texts, lease->arrays);
    out.type |= XLBIT_HOSTFREE;
    out.lease = id;
    // The type is stored with its flag, so doFree can detect a record that was altered or reused.
    lease->type = out.type;
    leases_[id] = std::move(lease);
}

bool AddinHost::refersToHandedBack(const XLValue* result) const
{
    if (handedBack_.empty())
        return false;
    std::vector<std::pair<uintptr_t, uintptr_t>> spans; // [begin, end) of every byte handed back
    auto span = [&](const void* begin, size_t bytes) {
        auto b = reinterpret_cast<uintptr_t>(begin);
        spans.emplace_back(b, b + bytes);
    };
    for (const auto& lease : handedBack_) {
        for (const std::string& t : lease->texts)
            span(t.data(), t.size() + 1);
        for (const std::vector<XLValue>& a : lease->arrays)
            if (!a.empty())
                span(a.data(), a.size() * sizeof(XLValue));
    }
    std::sort(spans.begin(), spans.end());
    auto inside = [&](const void* p) {
        auto at = reinterpret_cast<uintptr_t>(p);
        // upper_bound finds the first span starting after p, so the span before it is the last one
        // starting at or before p. With spans [100,110) and [200,216), p=205 lands in [200,216).
        auto it = std::upper_bound(spans.begin(), spans.end(), std::make_pair(at, UINTPTR_MAX));
        return it != spans.begin() && at < std::prev(it)->second;
    };
    auto textInside = [&](const XLValue& v) { return (v.type & XLT_KIND_MASK) == XLT_STR && inside(v.v.str.bytes); };
    // The result record, its text, its item array and each item's text are checked in that order.
    if (inside(result) || textInside(*result))
        return true;
    if ((result->type & XLT_KIND_MASK) != XLT_MULTI || result->v.multi.rows <= 0 || result->v.multi.cols <= 0
        || !result->v.multi.items)
        return false;
    if (inside(result->v.multi.items))
        return true;
    size_t n = size_t(result->v.multi.rows) * size_t(result->v.multi.cols);
    // An array larger than kMaxResultCells is not scanned item by item.
    if (n > kMaxResultCells)
        return false; // refused as too large when read
    for (size_t i = 0; i < n; ++i)
        if (textInside(result->v.multi.items[i]))
            return true;
    return false;
}

int AddinHost::doFree(int argc, const XLValue* const* argv)
{
    for (int i = 0; i < argc; ++i) {
        const XLValue& v = *argv[i];
        if (!(v.type & XLBIT_HOSTFREE)) {
            violation(context_.function + " handed back a value the host did not lend");
            continue;
        }
        auto it = leases_.find(v.lease);
        // The stored type must match as well, so a record whose flags changed after lending is
        // refused along with unknown ids.
        if (it == leases_.end() || it->second->type != v.type) {
            violation(context_.function + " handed back a value twice or one the host never lent");
            continue;
        }
        // The lease is kept rather than freed until the next checkLeases, so a result pointing
        // into it can still be recognised.
        handedBack_.push_back(std::move(it->second));
        leases_.erase(it);
    }
    // Success is answered even when some values were refused; those faults are recorded as
    // violations.
    return XLRET_SUCCESS;
}

} // namespace xlhost
