#pragma once
// The objects vx keeps for as long as it is loaded (the shared empty cell, the cells and storage answered for
// reads outside a table). Statics of the modules built on vx may share them to their very end, so they are
// released only when vx itself ends, unloaded with the last module that uses it or at exit: after every other
// static object of vx and of those modules. Left on the heap for good, they would be lost each time vx is
// unloaded. Internal to vx.
namespace VX::detail {

// Runs release(object) when vx ends, in the reverse order of the calls.
void releaseAtTheEnd(void (*release)(void const*), void const* object);

// Hands object over to be deleted when vx ends; answers it.
template <class T>
T* keptToTheEnd(T* object) {
  releaseAtTheEnd([](void const* kept) { delete static_cast<T const*>(kept); }, object);
  return object;
}

}  // namespace VX::detail
