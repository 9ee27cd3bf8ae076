#pragma once
// EditionLock: a save's hold on one table's editions. The choice of the edition number, the commit of the
// edition file and the commit of the table's file happen under one lock on the table's edition folder, so
// two saves never interleave them; the kernel drops the lock when its process ends, however it ends. A save
// waits for the lock while the table's saves go on, and is refused only when one save has held it for
// Bounds::SaveWaitMilliseconds; loads never take it.
#include "base/Status.h"
#include "base/Str.h"

namespace VX {

class EditionLock {
public:
  EditionLock() = default;
  EditionLock(EditionLock const&) = delete;
  EditionLock& operator=(EditionLock const&) = delete;
  // Lets the lock go.
  ~EditionLock();

  // Takes the lock on the edition folder of the table, waiting for other saves' holds. Each save that takes the
  // lock marks the folder changed (its change time), and the wait starts again whenever the folder changes: saves
  // that follow one another keep a waiting save waiting, and only one that holds the lock without a change for
  // Bounds::SaveWaitMilliseconds (stopped, stalled, or writing a very large table) has it refused. held is false,
  // with OK, when the folder is not there or was replaced while waiting: the caller makes it again and retries.
  // Where the file system has no such locks the folder is taken as held. "Unable to lock <folder> : <reason>" when
  // it cannot be opened; "Unable to save <table> : another save of <table> holds its editions" when one save held
  // it for the whole wait.
  Status take(Str const& folder, Str const& table, bool& held);
  // True once take() gave the lock.
  bool held() const { return fd >= 0; }

private:
  int fd = -1;
};

}  // namespace VX
