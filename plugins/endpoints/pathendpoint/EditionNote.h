#pragma once
// EditionNote: what a save leaves in a table's edition folder while its edition is in place and its table's file
// not yet. It names the edition file and the table's file that is to follow it, and records that file as it
// stood, so that the edition is taken for the table only while nothing has changed the table since: a note that
// a later save outlived never moves a table back to an older edition, and a note names no file but its own.
//
// The note is text of a few lines ("edition N", "from <edition file>", "to <table file>", "was <file state>"),
// under a name no earlier build reads or removes, so that an earlier build beside this one leaves it for this
// one to finish. Earlier builds kept theirs under another name: the bare edition number (a note that names no
// files, the caller saying which it meant), or the same lines recording the file by its device, inode, size and
// times. Both are still read.
#include <sys/types.h>

#include <string>

#include "base/Status.h"
#include "base/Str.h"

namespace VX {

class EditionNote {
public:
  // Where a note stands in the edition folder: the name this build writes, or the name earlier builds wrote.
  enum Name { Current, Earlier };

  // Leaves the note, under the current name, in the edition folder, whole or not at all, on disk before it returns:
  // editionFile (the name of the edition in the edition folder) is to become tableFile (a name in the folder above
  // it), which stands as it is now (its size, modification time and a digest of its bytes).
  static Status write(Str const& editionFolder, int edition, Str const& editionFile, Str const& tableFile);
  // Reads the note of that name in the edition folder into note; false when there is none. A note that is not
  // of a form this build knows is found too, and names nothing (edition() is 0 for it).
  static bool find(Str const& editionFolder, Name name, EditionNote& note);
  // Removes the note of that name from the edition folder.
  static void remove(Str const& editionFolder, Name name);

  // The edition the note names; 0 when it names none.
  int edition() const { return m_edition; }
  // True for a note of the earliest form: the edition number alone.
  bool bare() const { return m_bare; }
  // For a bare note, the files it is taken to name (names, as write() takes them).
  void assume(Str const& editionFile, Str const& tableFile);
  // Makes the note name nothing: it then mends nothing.
  void forget();
  // The names of the edition file and of the table's file the note names; empty when it names none.
  Str const& editionFile() const { return m_from; }
  Str const& tableFile() const { return m_table; }
  // The path of the edition file the note names.
  Str editionPath() const;
  // Whether the noted edition may become the table's file: the edition file is in place and no edition of the
  // table is numbered above it, and the table's file still holds what the note recorded: the same size and bytes,
  // whatever its times, wherever the folder was copied and whatever was done to the file's other attributes (for
  // a note that recorded no digest, of the earlier lines or written while the file could not be read, the same
  // size and modification time; for a bare note, missing, or written before the edition). The bytes are read only
  // where the size agrees. False too where the table's file cannot be read to tell.
  bool current() const;
  // Copies the edition into the table's file while current() holds; OK, doing nothing, when the note has been
  // outlived. Where the table's file cannot be read to tell, an error naming the file and the system's reason,
  // having copied nothing: the note stays for a save that can read it.
  Status mend() const;

private:
  // What identifies the bytes of a file, wherever they are copied, with their times or without.
  struct State {
    bool present = false;
    bool regular = false;  // as found; a digest is read only from a regular file
    off_t size = 0;
    long long modified = 0;  // nanoseconds
    std::string digest;      // empty where none was recorded
  };
  static State stateOf(Str const& path);
  // current(), or the error of a table's file that cannot be read to tell.
  Status judge(bool& current) const;
  bool parse(std::string const& text);
  bool latest() const;
  Str tablePath() const;

  Str m_folder;  // the edition folder
  int m_edition = 0;
  bool m_bare = false;
  Str m_from;
  Str m_table;
  State m_was;
};

}  // namespace VX
