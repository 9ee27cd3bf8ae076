#pragma once
// Shared pointer of every interface. The count block carries the deleter and tag of the module that made the
// object, so an object is always destroyed by its own module's code, wherever the last share is dropped.
//
// One thread: the reference count is a plain integer, not atomic. An object shared through Ptr is shared,
// copied and released on one thread at a time; hand it to another thread only together with every share of it.
// (The count blocks come from SmallBlocks, whose pools serve the first thread only; other threads use malloc.)
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "include/Export.h"
#include "table/SmallBlocks.h"

#ifndef VX_MODULE_TAG
#error "VX_MODULE_TAG must name the module (set by the build)"
#endif

namespace VX {

class Cell;

class VX_EXPORT PtrRefCount {
public:
  using Deleter = void (*)(PtrRefCount*, void*);
  // The tag of the module that made the object and the deleter of its type: one constant per module and
  // type, so that a block holds its address only (16 bytes a block; joint text cells fit a 64-byte chunk).
  struct Maker {
    char const* location;
    Deleter deleter;
  };

  explicit PtrRefCount(Maker const& maker) : m_count(1), m_maker(&maker) {}
  ~PtrRefCount() { m_maker = nullptr; }
  PtrRefCount& operator=(PtrRefCount const& other) = default;

  // Every shared object has one: recycled rather than taken from malloc each time.
  static void* operator new(std::size_t size) { return SmallBlocks::allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallBlocks::release(block, size); }

  void increment() { ++m_count; }
  bool decrement() { return --m_count == 0; }
  bool canDelete() const { return m_count == 0; }
  std::uint32_t count() const { return m_count; }
  char const* location() const { return m_maker ? m_maker->location : nullptr; }
  Deleter deleter() const { return m_maker ? m_maker->deleter : nullptr; }
  // Ends the object through the deleter of the module that made it.
  void remove(void* object) { m_maker->deleter(this, object); }

  // Frees a block and object made by vx itself; refuses blocks of other modules.
  static void release(PtrRefCount* block, void* object);

private:
  PtrRefCount(PtrRefCount const&) {}

  std::uint32_t m_count;
  Maker const* m_maker;
};

// Per-module pieces: hidden, so every module binds its own copy and no other module's.
[[gnu::visibility("hidden")]] inline constexpr char moduleTag[] = VX_MODULE_TAG;

template <class D>
[[gnu::visibility("hidden")]] void moduleDeleter(PtrRefCount* block, void* object) {
  if (!block->canDelete()) throw std::runtime_error("Reference Count non zero");
  if (object) delete static_cast<D*>(object);
  delete block;
}

// An object made together with its count block: the block first, the object after it, in one allocation.
template <class D>
struct JointBlock {
  static constexpr std::size_t offset = (sizeof(PtrRefCount) + alignof(D) - 1) / alignof(D) * alignof(D);
  static constexpr std::size_t size = offset + sizeof(D);
};

template <class D>
[[gnu::visibility("hidden")]] void jointDeleter(PtrRefCount* block, void* object) {
  if (!block->canDelete()) throw std::runtime_error("Reference Count non zero");
  static_cast<D*>(object)->~D();
  block->~PtrRefCount();
  SmallBlocks::release(block, JointBlock<D>::size);
}

// The makers of this module's blocks: for objects made alone, and for objects made together with their block.
template <class D>
[[gnu::visibility("hidden")]] inline constexpr PtrRefCount::Maker moduleMaker{moduleTag, &moduleDeleter<D>};
template <class D>
[[gnu::visibility("hidden")]] inline constexpr PtrRefCount::Maker jointMaker{moduleTag, &jointDeleter<D>};

template <class T>
class Ptr {
public:
  using element_type = T;

  Ptr() noexcept : m_object(nullptr), m_count(nullptr) {}
  Ptr(std::nullptr_t) noexcept : Ptr() {}
  // Takes ownership of a newly made object; the block records this module as its maker.
  explicit Ptr(T* object) : m_object(object), m_count(new PtrRefCount(moduleMaker<std::remove_const_t<T>>)) {}

  Ptr(Ptr const& other) noexcept : Ptr() { share(other.m_object, other.m_count); }
  Ptr(Ptr&& other) noexcept : m_object(other.m_object), m_count(other.m_count) {
    other.m_object = nullptr;
    other.m_count = nullptr;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(Ptr<U> const& other) noexcept : Ptr() {
    share(other.get(), other.block());
  }

  ~Ptr() { release(); }

  Ptr& operator=(Ptr const& other) {
    assign(other.m_object, other.m_count);
    return *this;
  }
  // The source is taken before the old share goes: it may live inside the object being released.
  Ptr& operator=(Ptr&& other) {
    if (this != &other) {
      Ptr taken(std::move(other));
      std::swap(m_object, taken.m_object);
      std::swap(m_count, taken.m_count);
    }
    return *this;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr& operator=(Ptr<U> const& other) {
    assign(other.get(), other.block());
    return *this;
  }

  // Drops this share; the last share hands the object to its maker's deleter, which throws
  // std::runtime_error "Reference Count non zero" if the count was broken.
  void release() {
    PtrRefCount* block = m_count;
    T* object = m_object;
    m_object = nullptr;
    m_count = nullptr;
    if (block && block->decrement()) block->remove(addressOf(object));
  }
  void reset() { release(); }

  // Throws std::runtime_error "Empty Pointer" on an empty pointer.
  T* operator->() const {
    if (!m_object) throw std::runtime_error("Empty Pointer");
    return m_object;
  }
  T& operator*() const { return *m_object; }
  T* get() const noexcept { return m_object; }
  PtrRefCount* block() const noexcept { return m_count; }
  bool isNull() const noexcept { return !m_object || !m_count; }
  explicit operator bool() const noexcept { return !isNull(); }
  std::uint32_t useCount() const noexcept { return m_count ? m_count->count() : 0; }

  // A share of the same object seen as another type; empty when the object is not of that type.
  template <class U>
  Ptr<U> dynamicCast() const {
    Ptr<U> result;
    if (U* cast = dynamic_cast<U*>(m_object)) result.adopt(cast, m_count);
    return result;
  }
  template <class U>
  Ptr<U> constCast() const {
    Ptr<U> result;
    result.adopt(const_cast<U*>(m_object), m_count);
    return result;
  }

  friend bool operator==(Ptr const& a, Ptr const& b) noexcept { return a.m_object == b.m_object; }

private:
  template <class U>
  friend class Ptr;
  friend class Cell;  // holds its implementation's object and block itself, beside inline values
  template <class D, class... Args>
  friend Ptr<D> makeJointPtr(Args&&... args);

  // Takes an object and a count block already counting it.
  Ptr(T* object, PtrRefCount* block) noexcept : m_object(object), m_count(block) {}

  // The deleter was made for the object's own type: hand it the whole object's address.
  static void* addressOf(T* object) {
    if constexpr (std::is_polymorphic_v<T>)
      return const_cast<void*>(dynamic_cast<void const volatile*>(object));
    else
      return const_cast<void*>(static_cast<void const volatile*>(object));
  }

  template <class U>
  void share(U* object, PtrRefCount* block) {
    if (!object || !block) return;  // an empty source gives an empty pointer and takes no share
    block->increment();
    m_object = object;
    m_count = block;
  }
  template <class U>
  void adopt(U* object, PtrRefCount* block) {
    share(object, block);
  }
  template <class U>
  void assign(U* object, PtrRefCount* block) {
    if (block == m_count && block) {
      m_object = object;
      return;
    }
    if (object && block) block->increment();
    release();
    if (object && block) {
      m_object = object;
      m_count = block;
    }
  }

  T* m_object;
  PtrRefCount* m_count;
};

template <class D, class... Args>
Ptr<D> makePtr(Args&&... args) {
  return Ptr<D>(new D(std::forward<Args>(args)...));
}

// As makePtr, with the object and its count block in one allocation: for small objects made by the
// million (cells). It ends, as makePtr's does, through this module's code.
template <class D, class... Args>
Ptr<D> makeJointPtr(Args&&... args) {
  static_assert(alignof(D) <= alignof(std::max_align_t));
  void* raw = SmallBlocks::allocate(JointBlock<D>::size);
  D* object = nullptr;
  try {
    object = ::new (static_cast<char*>(raw) + JointBlock<D>::offset) D(std::forward<Args>(args)...);
  } catch (...) {
    SmallBlocks::release(raw, JointBlock<D>::size);
    throw;
  }
  return Ptr<D>(object, ::new (raw) PtrRefCount(jointMaker<D>));
}

}  // namespace VX
