#pragma once
// Per-call scratch memory for the values an add-in hands to the host. The outermost entry into an exported
// function frees what the previous call took, so a returned value stays valid until the next call.
#include "include/Export.h"

#include <cstddef>

namespace xlw {

class VX_EXPORT TempMemory {
public:
    static void EnterExportedFunction();
    static void LeaveExportedFunction();
    // Zeroed memory, aligned for any value record.
    static char* GetBytes(size_t bytes);
    // Frees everything at once (the add-in closes).
    static void Release();
    // Bytes the arena holds now.
    static size_t BytesHeld();
};

// Enters on construction and leaves on every way out of a scope.
class VX_EXPORT TempMemoryScope {
public:
    TempMemoryScope();
    ~TempMemoryScope();
    TempMemoryScope(const TempMemoryScope&) = delete;
    TempMemoryScope& operator=(const TempMemoryScope&) = delete;
};

} // namespace xlw
