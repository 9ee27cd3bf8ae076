#pragma once
// EditionLock: a save's hold on one table's editions. The choice of the edition number, the commit of the
// edition file and the commit of the table's file happen under one lock on the table's edition folder, so
// two saves never interleave them; the kernel drops the lock when its process ends, however it ends. A save
// waits for another save's lock for Bounds::SaveWaitMilliseconds at most; loads never take it.
#include <chrono>

#include "base/Status.h"
#include "base/Str.h"

namespace VX {

class EditionLock {
public:
  using Deadline = std::chrono::steady_clock::time_point;

  EditionLock() = default;
  EditionLock(EditionLock const&) = delete;
  EditionLock& operator=(EditionLock const&) = delete;
  // Lets the lock go.
  ~EditionLock();

  // The moment a save that starts waiting now gives up.
  static Deadline deadline();
  // Takes the lock on the edition folder of the table, waiting for another save's until the deadline. held is
  // false, with OK, when the folder is not there or was replaced while waiting: the caller makes it again and
  // retries. Where the file system has no such locks the folder is taken as held. "Unable to lock <folder> :
  // <reason>" when it cannot be opened; "Unable to save <table> : another save of <table> holds its editions"
  // when the deadline passed.
  Status take(Str const& folder, Str const& table, Deadline until, bool& held);
  // True once take() gave the lock.
  bool held() const { return fd >= 0; }

private:
  int fd = -1;
};

}  // namespace VX
