#pragma once
// An object that reports its destruction, shared by the pointer tests and their test module.
namespace VX::test {
struct Tracked {
  explicit Tracked(int* destroyed) : destroyed(destroyed) {}
  virtual ~Tracked() {
    if (destroyed) ++*destroyed;
  }
  int* destroyed;
};
struct TrackedChild : Tracked {
  using Tracked::Tracked;
  int extra[4] = {1, 2, 3, 4};
};
}  // namespace VX::test
