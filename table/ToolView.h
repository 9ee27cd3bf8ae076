#pragma once
// What the memory tools are told about memory vx hands out itself (small blocks, slabs, kept large blocks), so
// that the code that ships is the code they check. Under AddressSanitizer memory that is free or not yet
// handed out is poisoned; under valgrind it is no-access, and blocks of the small-block pool are chunks of a
// mempool, told to leak checks one by one. In a build without either tool, and outside valgrind, each call
// does nothing. Internal to vx.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VX_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define VX_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define VX_POISON(at, bytes) ((void)(at), (void)(bytes))
#define VX_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#include <valgrind/valgrind.h>
#define VX_VALGRIND 1
#else
#define VX_VALGRIND 0
#endif

namespace VX::detail::toolview {

// Whether the process runs under valgrind.
inline bool valgrind() noexcept {
#if VX_VALGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

// Whether any tool watches: then the pools keep only memory they describe.
inline bool watched() noexcept {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return valgrind();
#endif
}

// Memory no one may touch: free, kept or not yet handed out.
inline void hide(void const* at, std::size_t bytes) noexcept {
  VX_POISON(at, bytes);
#if VX_VALGRIND
  (void)VALGRIND_MAKE_MEM_NOACCESS(at, bytes);
#endif
}

// Memory handed out: its caller may write it, and must before reading.
inline void handOut(void const* at, std::size_t bytes) noexcept {
  VX_UNPOISON(at, bytes);
#if VX_VALGRIND
  (void)VALGRIND_MAKE_MEM_UNDEFINED(at, bytes);
#endif
}

// Hidden memory the pool itself reads or writes for a moment (a free list's link).
inline void open(void const* at, std::size_t bytes) noexcept {
  VX_UNPOISON(at, bytes);
#if VX_VALGRIND
  (void)VALGRIND_MAKE_MEM_DEFINED(at, bytes);
#endif
}

// A memory pool of valgrind's, named by an address that no other pool takes while it lives, and its chunks.
inline void createPool(void const* pool) noexcept {
#if VX_VALGRIND
  VALGRIND_CREATE_MEMPOOL(pool, 0, 0);
#endif
}
inline void destroyPool(void const* pool) noexcept {
#if VX_VALGRIND
  VALGRIND_DESTROY_MEMPOOL(pool);
#endif
}
inline void poolAlloc(void const* pool, void const* at, std::size_t bytes) noexcept {
#if VX_VALGRIND
  VALGRIND_MEMPOOL_ALLOC(pool, at, bytes);
#endif
}
inline void poolFree(void const* pool, void const* at) noexcept {
#if VX_VALGRIND
  VALGRIND_MEMPOOL_FREE(pool, at);
#endif
}

}  // namespace VX::detail::toolview

#undef VX_POISON
#undef VX_UNPOISON
#undef VX_VALGRIND
