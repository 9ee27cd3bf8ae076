#include "plugins/endpoints/pathendpoint/EditionNote.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/endpoints/pathendpoint/FileDigest.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"

namespace VX {

namespace {

// Names no table, edition or user file has; no listing of editions matches them. Earlier builds read (and remove)
// only the second.
constexpr char CurrentName[] = "/.vx-edition-note";
constexpr char EarlierName[] = "/.vx-edition-commit";
// A note is a few short lines; anything longer is none this system wrote.
constexpr std::size_t NoteBytes = 4096;
// Edition numbers are whole numbers of an int.
constexpr std::size_t NumberDigits = 10;

class PathSink : public FileSink {
public:
  explicit PathSink(Str const& path) { setName(path); }
};

std::string folderOf(std::string const& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string leafOf(std::string const& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A number of digits alone, within an int; -1 for any other text.
long long numberOf(std::string const& text) {
  if (text.empty() || text.size() > NumberDigits) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= 2147483647LL ? value : -1;
}

// A name the note may give: a file of the table (its name, a dot, more), never a path or a hidden name.
bool isFileOf(std::string const& file, std::string const& table) {
  return file.size() > table.size() + 1 && file.compare(0, table.size(), table) == 0 && file[table.size()] == '.' &&
         file.find_first_of(std::string("/\r\n\0", 4)) == std::string::npos;
}

long long nanoseconds(timespec const& time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

char const* noteName(EditionNote::Name name) { return name == EditionNote::Current ? CurrentName : EarlierName; }

bool isDigest(std::string const& text) {
  return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A number of decimal digits alone, as large as a file's size or time in nanoseconds takes; false for any other
// text.
bool wholeNumber(std::string const& text, long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

EditionNote::State EditionNote::stateOf(Str const& path) {
  State state;
  struct stat info;
  if (::lstat(path.data(), &info) != 0) return state;
  state.present = true;
  state.regular = S_ISREG(info.st_mode);
  state.size = info.st_size;
  state.modified = nanoseconds(info.st_mtim);
  return state;
}

Status EditionNote::write(Str const& editionFolder, int edition, Str const& editionFile, Str const& tableFile) {
  Str const table(folderOf(editionFolder.str()) + "/" + tableFile.str());
  State was = stateOf(table);
  // Neither the file's place (device, inode) nor its change time: a copy of the folder, or a change of the
  // file's mode, owner or links, leaves the table as it was. A file that cannot be read is known by its size
  // and time alone.
  int unread = 0;
  if (was.present) was.digest = FileDigest::of(table, unread);
  std::ostringstream text;
  text << "edition " << edition << "\nfrom " << editionFile.str() << "\nto " << tableFile.str() << "\nwas ";
  if (was.present) {
    text << was.size << ' ' << was.modified;
    if (!was.digest.empty()) text << ' ' << was.digest;
  } else {
    text << "none";
  }
  text << "\n";
  // Written aside and put in place in one step, under no other name: the note is whole or not there.
  PathSink sink(editionFolder + CurrentName);
  Status result = sink.write(Str(text.str()), false);
  if (result.ok()) result = sink.commit(false);
  return result;
}

bool EditionNote::find(Str const& editionFolder, Name name, EditionNote& note) {
  note = EditionNote();
  note.m_folder = editionFolder;
  Str const path = editionFolder + noteName(name);
  int in = ::open(path.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    // Something else under the note's name (a link, say) names nothing, and goes with the next save.
    struct stat info;
    return ::lstat(path.data(), &info) == 0;
  }
  struct stat info;
  std::string text;
  if (::fstat(in, &info) == 0 && S_ISREG(info.st_mode)) {
    text.resize(NoteBytes + 1);
    std::size_t filled = 0;
    while (filled < text.size()) {
      ssize_t n = ::read(in, text.data() + filled, text.size() - filled);
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    text.resize(filled);
  }
  ::close(in);
  if (text.size() > NoteBytes || !note.parse(text)) {
    EditionNote none;
    none.m_folder = editionFolder;
    note = none;
  }
  return true;
}

bool EditionNote::parse(std::string const& text) {
  long long const bareNumber = numberOf(text);
  if (bareNumber >= 0) {
    m_bare = true;
    m_edition = static_cast<int>(bareNumber);
    return m_edition > 0;
  }
  std::string const table = leafOf(m_folder.str());
  std::istringstream lines(text);
  bool was = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t const space = line.find(' ');
    if (space == std::string::npos) return false;
    std::string const key = line.substr(0, space);
    std::string const value = line.substr(space + 1);
    if (key == "edition") {
      long long const number = numberOf(value);
      if (number <= 0) return false;
      m_edition = static_cast<int>(number);
    } else if (key == "from") {
      if (!isFileOf(value, table)) return false;
      m_from = Str(value);
    } else if (key == "to") {
      if (!isFileOf(value, table)) return false;
      m_table = Str(value);
    } else if (key == "was") {
      was = true;
      if (value == "none") continue;
      std::vector<std::string> fields;
      std::istringstream words(value);
      for (std::string word; words >> word;) fields.push_back(word);
      // Size and time, with the digest of the bytes when it could be read; the earlier lines gave device, inode,
      // size, modification and change time, of which only the size and modification time still count.
      bool const digested = fields.size() == 3;
      std::size_t const numbers = digested ? 2 : fields.size();
      if (!(numbers == 2 || numbers == 5) || (digested && !isDigest(fields[2]))) return false;
      std::size_t const size = numbers == 5 ? 2 : 0;  // after the device and inode of the earlier lines
      long long values[5] = {};
      for (std::size_t k = 0; k < numbers; ++k) {
        // A device or inode number may pass a long long: it only has to be one.
        bool const read = k < size ? fields[k].find_first_not_of("0123456789") == std::string::npos
                                   : wholeNumber(fields[k], values[k]);
        if (!read || fields[k].empty()) return false;
      }
      m_was.present = true;
      m_was.size = static_cast<off_t>(values[size]);
      m_was.modified = values[size + 1];
      if (digested) m_was.digest = fields[2];
    }
  }
  // The edition file carries the number the note gives.
  std::string const numbered = table + "." + std::to_string(m_edition) + ".";
  if (m_edition <= 0 || m_table.empty() || !was || m_from.str().compare(0, numbered.size(), numbered) != 0 ||
      m_from.size() == numbered.size()) {
    forget();
    return false;
  }
  return true;
}

void EditionNote::remove(Str const& editionFolder, Name name) { ::unlink((editionFolder + noteName(name)).data()); }

void EditionNote::assume(Str const& editionFile, Str const& tableFile) {
  std::string const table = leafOf(m_folder.str());
  if (!m_bare || !isFileOf(editionFile.str(), table) || !isFileOf(tableFile.str(), table)) return;
  m_from = editionFile;
  m_table = tableFile;
}

void EditionNote::forget() {
  m_edition = 0;
  m_from = Str();
  m_table = Str();
}

Str EditionNote::editionPath() const { return m_folder + "/" + m_from; }

Str EditionNote::tablePath() const { return Str(folderOf(m_folder.str()) + "/" + m_table.str()); }

bool EditionNote::latest() const {
  std::string const table = leafOf(m_folder.str());
  std::string const& from = m_from.str();
  std::string const suffix = from.substr(from.rfind('.'));
  DIR* dir = ::opendir(m_folder.data());
  if (!dir) return false;
  bool above = false;
  while (dirent* entry = ::readdir(dir)) {
    std::string const name = entry->d_name;
    if (name.size() <= table.size() + 1 + suffix.size() || !isFileOf(name, table) ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    long long const number = numberOf(name.substr(table.size() + 1, name.size() - table.size() - 1 - suffix.size()));
    if (number > m_edition) above = true;
  }
  ::closedir(dir);
  return !above;
}

bool EditionNote::current() const {
  bool current = false;
  return judge(current).ok() && current;
}

Status EditionNote::judge(bool& current) const {
  current = false;
  if (m_edition <= 0 || m_from.empty() || m_table.empty()) return Status();
  struct stat edition;
  if (::lstat(editionPath().data(), &edition) != 0 || !S_ISREG(edition.st_mode) || !latest()) return Status();
  Str const table = tablePath();
  State const now = stateOf(table);
  // A bare note recorded nothing: the table's file must be older than the edition, as it is between the commits.
  if (m_bare) {
    current = !now.present || now.modified < nanoseconds(edition.st_mtim);
    return Status();
  }
  if (now.present != m_was.present) return Status();
  if (!now.present) {
    current = true;
    return Status();
  }
  if (now.size != m_was.size) return Status();
  // Without a digest only the time tells. With one, the bytes decide whatever the times: a copy that did not
  // keep them, a touch or whole-second times leave the very state the kill left, which the edition mends.
  if (m_was.digest.empty()) {
    current = now.modified == m_was.modified;
    return Status();
  }
  // A digest was read from a regular file.
  if (!now.regular) return Status();
  int reason = 0;
  std::string const digest = FileDigest::of(table, reason);
  if (digest.empty() && reason != 0) {
    // Unread, the file may hold a later save's table or still the kill's: neither the edition nor the file is
    // taken for the table.
    return Status() << "Unable to save " << leafOf(m_folder.str()) << " : its file " << table << " cannot be read ("
                    << std::string(std::strerror(reason)) << "), so whether edition " << m_edition
                    << ", left by a save that did not finish, is its latest cannot be told";
  }
  current = digest == m_was.digest;
  return Status();
}

Status EditionNote::mend() const {
  bool current = false;
  Status judged = judge(current);
  if (!judged.ok() || !current) return judged;
  PathSink table(tablePath());
  Status result = table.copy(editionPath());
  if (result.ok()) result = table.commit(true);
  return result;
}

}  // namespace VX
