#include "table/KeptToTheEnd.h"

#include <mutex>
#include <utility>
#include <vector>

namespace VX::detail {

constinit std::atomic<bool> vxEnded{false};

namespace {

struct Keeper {
  std::mutex lock;
  std::vector<std::pair<void (*)(void const*), void const*>> kept;
  // Steps 2 to 5 of vx's end (KeptToTheEnd.h).
  ~Keeper() {
    while (!kept.empty()) {
      auto [release, object] = kept.back();
      kept.pop_back();
      release(object);
    }
    vxEnded.store(true, std::memory_order_release);
    closeSmallBlocks();
    closeLargeBlocks();
  }
};

// Made before any other static object of vx (the lowest priority a program may ask for), so it ends after
// all of them, and after those of every module loaded on top of vx.
[[gnu::init_priority(101)]] Keeper keeper;

}  // namespace

void releaseAtTheEnd(void (*release)(void const*), void const* object) {
  std::lock_guard<std::mutex> const hold(keeper.lock);
  keeper.kept.emplace_back(release, object);
}

}  // namespace VX::detail
