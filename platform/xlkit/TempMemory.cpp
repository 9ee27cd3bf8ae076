/*
 * One process-wide arena serves all of TempMemory's static calls. Requests are cut from 64 KiB
 * blocks, or from a block of their own when they are large. All of them live until the outermost
 * entry into an exported function, or Release, clears the arena. depth counts nested entries, so
 * an inner call never frees what an outer one handed out.
 */
#include "platform/xlkit/TempMemory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace xlw {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kAlign = alignof(std::max_align_t);

struct Arena {
    std::vector<std::unique_ptr<char[]>> blocks; // bump blocks of kBlockSize; the last one is current
    std::vector<std::unique_ptr<char[]>> large; // one block per large request
    size_t used = 0; // bytes taken from the current block
    // Counts whole blocks, including the unused tail of each bump block.
    size_t held = 0;
    int depth = 0;

    void clear()
    {
        blocks.clear();
        large.clear();
        used = 0;
        held = 0;
    }

    char* take(size_t bytes)
    {
        // Rounds up to the alignment; with a 16-byte kAlign, 20 becomes 32 and 0 becomes 16, so
        // every call gets its own address.
        bytes = bytes == 0 ? kAlign : (bytes + kAlign - 1) / kAlign * kAlign;
        // Anything over a quarter block (16 KiB) gets its own block, so a full bump block leaves a
        // tail smaller than the request that did not fit.
        if (bytes > kBlockSize / 4) {
            large.emplace_back(new char[bytes]);
            held += bytes;
            std::memset(large.back().get(), 0, bytes);
            return large.back().get();
        }
        if (blocks.empty() || used + bytes > kBlockSize) {
            blocks.emplace_back(new char[kBlockSize]);
            used = 0;
            held += kBlockSize;
        }
        char* p = blocks.back().get() + used;
        used += bytes;
        std::memset(p, 0, bytes);
        return p;
    }
};

Arena& arena()
{
    static Arena instance; // destroyed when the kit unloads, so nothing is left behind
    return instance;
}

} // namespace

void TempMemory::EnterExportedFunction()
{
    Arena& a = arena();
    // Only the outermost entry clears, because depth is 0 before that entry.
    if (a.depth++ == 0)
        a.clear();
}

void TempMemory::LeaveExportedFunction()
{
    Arena& a = arena();
    // An unmatched leave is ignored, so depth never goes below zero.
    if (a.depth > 0)
        --a.depth;
}

char* TempMemory::GetBytes(size_t bytes) { return arena().take(bytes); }

void TempMemory::Release()
{
    Arena& a = arena();
    a.clear();
    // depth is reset too, so the next entry counts as outermost and clears the arena.
    a.depth = 0;
}

size_t TempMemory::BytesHeld() { return arena().held; }

TempMemoryScope::TempMemoryScope() { TempMemory::EnterExportedFunction(); }

TempMemoryScope::~TempMemoryScope() { TempMemory::LeaveExportedFunction(); }

} // namespace xlw
