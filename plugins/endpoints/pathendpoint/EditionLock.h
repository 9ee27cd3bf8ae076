#pragma once
// EditionLock: a save's hold on one table's editions. The choice of the edition number, the commit of the
// edition file and the commit of the table's file happen under one lock on the table's edition folder, so
// two saves never interleave them; the kernel drops the lock when its process ends, however it ends.
//
// Between the two commits a note in the folder names the edition being committed. A save killed there
// leaves the note; whoever takes the lock next and finds it puts that edition in the table's place.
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

  // Waits for the lock on the folder. held is false, with OK, when the folder is not there or was replaced
  // while waiting: the caller makes it again and retries. Where the file system has no such locks the
  // folder is taken as held. "Unable to lock <folder> : <reason>" when it cannot be opened.
  Status take(Str const& folder, bool& held);
  // True once take() gave the lock.
  bool held() const { return fd >= 0; }
  // Leaves the note that the edition is being committed, on disk before it returns.
  Status note(int edition);
  // The edition a note in the held folder names; 0 when there is none (or it names none).
  int noted() const;
  // Removes the note.
  void clear();
  // Whether the folder holds a note, looked at without the lock.
  static bool noteIn(Str const& folder);

private:
  int fd = -1;
  Str m_folder;
};

}  // namespace VX
