#pragma once
// EditionLock: a save's hold on one table's editions. The choice of the edition number, the commit of the
// edition file and the commit of the table's file happen under one lock on the table's edition folder, so
// two saves never interleave them; the kernel drops the lock when its process ends, however it ends. A save
// waits for the lock while the table's saves take it in turn, and is refused only when one save has held it for
// Bounds::SaveWaitMilliseconds; loads never take it.
#include "base/Status.h"
#include "base/Str.h"
#include "environment/Environment.h"

namespace VX {

class EditionLock {
public:
  // The file in the edition folder that names the save holding the lock, while it holds it.
  static constexpr char const* HolderFile = Environment::LockHolderFile;

  EditionLock() = default;
  EditionLock(EditionLock const&) = delete;
  EditionLock& operator=(EditionLock const&) = delete;
  // Lets the lock go.
  ~EditionLock();

  // Takes the lock on the edition folder of the table, waiting for other saves' holds. Each save that takes the
  // lock names itself in the folder's HolderFile (and marks the folder changed, for the waits of earlier builds),
  // and the wait starts again whenever another save of the table has taken it: saves that follow one another keep
  // a waiting save waiting, and only one that holds the lock for Bounds::SaveWaitMilliseconds (stopped, stalled,
  // or writing a very large table) has it refused. Nothing else done to the folder (its times, other tables'
  // files in it) starts the wait again. held is false, with OK, when the folder is not there or was replaced
  // while waiting: the caller makes it again and retries. Where the file system has no such locks the folder is
  // taken as held. "Unable to lock <folder> : <reason>" when it cannot be opened; "Unable to save <table> :
  // another save of <table> holds its editions" when one save held it for the whole wait.
  Status take(Str const& folder, Str const& table, bool& held);
  // True once take() gave the lock.
  bool held() const { return fd >= 0; }
  // True while the lock is held on the folder the path names: false once that folder was removed or replaced
  // under the lock (by hand, or by a save of a build that removed folders it did not hold), when the lock no
  // longer orders the table's saves.
  bool holds(Str const& folder) const;
  // Takes the lock, without waiting, for the removal of an empty folder a failed save made: false while any save
  // holds it (that save's folder is not to be removed), or where the folder cannot be opened. Lets it go when
  // the returned lock ends.
  bool tryTake(Str const& folder);
  // True when another process holds the lock on the folder now.
  static bool heldElsewhere(Str const& folder);

private:
  void release();

  int fd = -1;
  bool named = false;  // this save's name is in the holder file
};

}  // namespace VX
