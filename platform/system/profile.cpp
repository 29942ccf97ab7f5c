// Settings files: our private-profile engine over ini files held in memory and written back whole.
#include "platform/profile.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct ProfileLine {
  std::string key;    // empty for a line that is no entry (comment, blank, anything else)
  std::string value;  // entries only
  std::string raw;    // the line as read, for lines that are no entry
  bool crlf = false;  // it ended in CR LF: written back so, so that a CR of the value itself stays
};

struct ProfileSection {
  bool hasHeader = false;  // false only for the lines before the first header
  std::string name;
  std::string header;  // the header line as read or made
  bool headerCrlf = false;
  std::vector<ProfileLine> lines;
  std::unordered_map<std::string, size_t> index;  // folded key -> its first entry in lines
  bool indexed = false;
};

// What identifies one state of a file on disk, to notice when someone else replaced or changed it.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  long long ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// One change not yet written out, replayed when the file changes on disk in the meantime.
struct PendingWrite {
  std::string section;
  std::optional<std::string> key;  // none: delete the section
  std::optional<std::string> value;  // none: delete the key
};

struct ProfileFile {
  std::string path;  // the file actually written (symbolic links followed)
  std::vector<ProfileSection> sections;
  FileStamp stamp;
  bool unreadable = false;  // exists but could not be read: never overwritten
  std::string diskText;     // the text as last read or written: a flush that would write it again does not
  std::vector<PendingWrite> pending;  // empty when nothing is waiting to be written
};

// Every file in use by the name it was given; never freed, so a flush at exit finds it intact.
std::map<std::string, ProfileFile>& Files() {
  static auto* files = new std::map<std::string, ProfileFile>();
  return *files;
}

std::string gFailure;
ProfileFailureReporter gFailureReporter = nullptr;
bool gAtExitRegistered = false;
bool gIdleFlushQueued = false;

char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldLower(c);
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldLower(a[i]) != FoldLower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.mtimeNs = Nanoseconds(info.st_mtim);
  stamp.ctimeNs = Nanoseconds(info.st_ctim);
  return stamp;
}

void ParseProfile(ProfileFile& file, std::string_view text) {
  file.sections.clear();
  file.sections.emplace_back();  // lines before the first header
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      ProfileSection& section = file.sections.emplace_back();
      section.hasHeader = true;
      section.name = Trim(trimmed.substr(1, trimmed.find(']') - 1));
      section.header = line;
      section.headerCrlf = crlf;
      continue;
    }
    ProfileLine& entry = file.sections.back().lines.emplace_back();
    entry.crlf = crlf;
    size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || equals == std::string_view::npos ||
        Trim(trimmed.substr(0, equals)).empty()) {
      entry.raw = line;
      continue;
    }
    entry.key = Trim(trimmed.substr(0, equals));
    entry.value = Trim(trimmed.substr(equals + 1));
  }
}

// Reads the file from disk; a missing file is empty, an unreadable one empty and never overwritten.
void LoadProfile(ProfileFile& file) {
  file.unreadable = false;
  file.stamp = StampOf(file.path);
  std::string text;
  // Another user's link is not read either: its text would become our settings.
  int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC | (FollowableLink(file.path.c_str()) ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (errno != ENOENT) file.unreadable = true;
  } else {
    char chunk[65536];
    for (;;) {
      ssize_t got = read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) file.unreadable = true;
      if (got <= 0) break;
      text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
  }
  if (file.unreadable) text.clear();
  ParseProfile(file, text);
  file.diskText = std::move(text);
}

std::string ResolvePath(const char* name) {
  std::string path = name;
  if (!path.empty() && path.front() != '/') {
    char* here = getcwd(nullptr, 0);
    if (here != nullptr) {
      path = std::string(here) + "/" + path;
      std::free(here);
    }
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && FollowableLink(path.c_str())) {
    char* target = realpath(path.c_str(), nullptr);
    if (target != nullptr) {
      path = target;
      std::free(target);
    }
  }
  return path;
}

void ApplyWrite(ProfileFile& file, const PendingWrite& write);

// The file as it stands now: loaded on first use, read again when it changed on disk since, with the
// changes not yet written laid over it again.
ProfileFile& OpenProfile(const char* name) {
  auto [at, added] = Files().try_emplace(name);
  ProfileFile& file = at->second;
  if (added) {
    file.path = ResolvePath(name);
    RemoveStaleReplacingTemporaries(file.path);
    LoadProfile(file);
  } else if (!(StampOf(file.path) == file.stamp)) {
    LoadProfile(file);
    for (const PendingWrite& write : file.pending) ApplyWrite(file, write);
  }
  return file;
}

ProfileSection* FindSection(ProfileFile& file, std::string_view name, size_t from = 1) {
  for (size_t i = from; i < file.sections.size(); ++i) {
    if (file.sections[i].hasHeader && SameName(file.sections[i].name, name)) return &file.sections[i];
  }
  return nullptr;
}

ProfileLine* FindEntry(ProfileSection& section, std::string_view key) {
  if (!section.indexed) {
    section.index.clear();
    for (size_t i = 0; i < section.lines.size(); ++i) {
      if (!section.lines[i].key.empty()) section.index.try_emplace(Fold(section.lines[i].key), i);
    }
    section.indexed = true;
  }
  auto at = section.index.find(Fold(key));
  return at == section.index.end() ? nullptr : &section.lines[at->second];
}

// The first entry of key in the sections named section, in file order.
ProfileLine* FindValue(ProfileFile& file, std::string_view section, std::string_view key) {
  for (size_t i = 1; i < file.sections.size(); ++i) {
    ProfileSection& at = file.sections[i];
    if (!at.hasHeader || !SameName(at.name, section)) continue;
    if (ProfileLine* entry = FindEntry(at, key)) return entry;
  }
  return nullptr;
}

void DeleteSection(ProfileFile& file, std::string_view name) {
  for (size_t i = file.sections.size(); i-- > 1;) {
    if (file.sections[i].hasHeader && SameName(file.sections[i].name, name)) {
      file.sections.erase(file.sections.begin() + static_cast<long>(i));
    }
  }
}

// Every entry of the key goes, duplicates included, so no old copy of a secret stays behind.
void DeleteKey(ProfileFile& file, std::string_view section, std::string_view key) {
  for (size_t i = 1; i < file.sections.size(); ++i) {
    ProfileSection& at = file.sections[i];
    if (!at.hasHeader || !SameName(at.name, section)) continue;
    std::erase_if(at.lines, [&](const ProfileLine& line) { return SameName(line.key, key); });
    at.indexed = false;
  }
}

void SetValue(ProfileFile& file, std::string_view sectionName, std::string_view key, std::string_view value) {
  if (ProfileLine* entry = FindValue(file, sectionName, key)) {
    entry->value = value;
    return;
  }
  ProfileSection* section = FindSection(file, sectionName);
  if (section == nullptr) {
    // One blank line between the file's text and the new section.
    ProfileSection& last = file.sections.back();
    bool endsBlank = last.lines.empty() ? !last.hasHeader
                                        : last.lines.back().key.empty() && Trim(last.lines.back().raw).empty();
    if (!endsBlank) last.lines.push_back({"", "", ""});
    section = &file.sections.emplace_back();
    section->hasHeader = true;
    section->name = sectionName;
    section->header = "[" + std::string(sectionName) + "]";
    section->indexed = true;
  }
  // After the section's last entry, so blank lines and comments that end it stay at its end.
  size_t at = section->lines.size();
  while (at > 0 && section->lines[at - 1].key.empty()) --at;
  section->lines.insert(section->lines.begin() + static_cast<long>(at), {std::string(key), std::string(value), ""});
  if (at + 1 == section->lines.size() && section->indexed) {
    section->index.try_emplace(Fold(key), at);
  } else {
    section->indexed = false;
  }
}

void ApplyWrite(ProfileFile& file, const PendingWrite& write) {
  if (!write.key) {
    DeleteSection(file, write.section);
  } else if (!write.value) {
    DeleteKey(file, write.section, *write.key);
  } else {
    SetValue(file, write.section, *write.key, *write.value);
  }
}

std::string Serialize(const ProfileFile& file) {
  std::string text;
  for (const ProfileSection& section : file.sections) {
    if (section.hasHeader) text.append(section.header).append(section.headerCrlf ? "\r\n" : "\n");
    for (const ProfileLine& line : section.lines) {
      if (line.key.empty()) {
        text.append(line.raw);
      } else {
        text.append(line.key).append("=").append(line.value);
      }
      // A value's own last CR (read before blanks that were trimmed) needs a CR LF after it to stay.
      bool valueEndsInCr = !line.key.empty() && !line.value.empty() && line.value.back() == '\r';
      text.append(line.crlf || valueEndsInCr ? "\r\n" : "\n");
    }
  }
  return text;
}

bool Fail(const ProfileFile& file, const char* what, int error) {
  std::string failure = file.path + ": " + what + ": " + std::strerror(error);
  // Once per failure, not once per retry.
  bool fresh = failure != gFailure;
  gFailure = failure;
  if (fresh) {
    std::fprintf(stderr, "wyst: cannot save %s\n", failure.c_str());
    if (gFailureReporter != nullptr) gFailureReporter(failure.c_str());
  }
  return false;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Writes the whole file next to its place and renames it over the old one; on any failure the old file
// stays as it was and the temporary file is removed.
bool WriteProfile(ProfileFile& file, const std::string& text) {
  size_t slash = file.path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : file.path.substr(0, slash + 1);
  std::string temp = folder + "." + file.path.substr(slash + 1) + ".XXXXXX";
  mode_t mode = 0600;
  struct stat info {};
  if (stat(file.path.c_str(), &info) == 0) mode = info.st_mode & 07700;  // the user's alone, whatever it was
  // A link planted by another user is not written through, nor replaced.
  if (!FollowableLink(file.path.c_str())) return Fail(file, "it is a link of another user", EPERM);

  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(file, "cannot make a temporary file", errno);
  int error = 0;
  const char* what = nullptr;
  if (fchmod(fd, mode) != 0) {
    error = errno, what = "cannot set its mode";
  } else if (!WriteAll(fd, text)) {
    error = errno, what = "write failed";
  } else if (fsync(fd) != 0) {
    error = errno, what = "fsync failed";
  }
  if (close(fd) != 0 && what == nullptr) error = errno, what = "close failed";
  if (what == nullptr && rename(temp.c_str(), file.path.c_str()) != 0) error = errno, what = "rename failed";
  if (what != nullptr) {
    unlink(temp.c_str());
    return Fail(file, what, error);
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  file.stamp = StampOf(file.path);
  file.diskText = text;
  file.pending.clear();
  return true;
}

bool FlushFile(ProfileFile& file) {
  if (file.pending.empty()) return true;
  // Someone else may have changed it since; write their text with our changes over it.
  if (!(StampOf(file.path) == file.stamp)) {
    LoadProfile(file);
    for (const PendingWrite& write : file.pending) ApplyWrite(file, write);
  }
  if (file.unreadable) return Fail(file, "it exists but could not be read", EACCES);
  // Changes that undo each other (a section deleted and written again with the same values) write nothing.
  std::string text = Serialize(file);
  if (file.stamp.exists && text == file.diskText) {
    file.pending.clear();
    return true;
  }
  return WriteProfile(file, text);
}

void FlushAtExit() { FlushPrivateProfiles(); }

// A zero-time toolkit timer runs only once the program's own message queue is empty, so the changes
// of one handler (a whole list rewritten, say) reach the disk together when the loop goes idle.
void QueueIdleFlush() {
  if (!gAtExitRegistered) {
    gAtExitRegistered = true;
    std::atexit(FlushAtExit);
  }
  QCoreApplication* application = QCoreApplication::instance();
  if (gIdleFlushQueued || application == nullptr) return;
  gIdleFlushQueued = true;
  QTimer::singleShot(0, application, [] {
    gIdleFlushQueued = false;
    FlushPrivateProfiles();
  });
}

bool ValidSection(std::string_view name) {
  return !name.empty() && name.find_first_of("]\r\n") == std::string_view::npos;
}

bool ValidKey(std::string_view key) {
  return !key.empty() && key.front() != '[' && key.front() != ';' &&
         key.find_first_of("=\r\n") == std::string_view::npos;
}

DWORD CopyOut(std::string_view text, char* buffer, DWORD size) {
  if (size == 0) return 0;
  size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

// names as NUL-separated list ending with a second NUL.
DWORD CopyList(const std::vector<std::string_view>& names, char* buffer, DWORD size) {
  std::string list;
  for (std::string_view name : names) list.append(name).push_back('\0');
  if (size < 2) {
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    if (list.empty()) buffer[1] = '\0';
    return static_cast<DWORD>(list.size());
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                              DWORD size, const char* fileName) {
  if (buffer == nullptr || fileName == nullptr) return 0;
  ProfileFile& file = OpenProfile(fileName);
  if (section == nullptr) {
    std::vector<std::string_view> names;
    for (const ProfileSection& at : file.sections) {
      if (at.hasHeader) names.push_back(at.name);
    }
    return CopyList(names, buffer, size);
  }
  std::string_view sectionName = Trim(section);
  if (key == nullptr) {
    std::vector<std::string_view> names;
    for (const ProfileSection& at : file.sections) {
      if (!at.hasHeader || !SameName(at.name, sectionName)) continue;
      for (const ProfileLine& line : at.lines) {
        if (!line.key.empty()) names.push_back(line.key);
      }
    }
    return CopyList(names, buffer, size);
  }
  if (ProfileLine* entry = FindValue(file, sectionName, Trim(key))) return CopyOut(entry->value, buffer, size);
  return CopyOut(def != nullptr ? def : "", buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* fileName) {
  if (section == nullptr || key == nullptr || fileName == nullptr) return static_cast<UINT>(def);
  ProfileFile& file = OpenProfile(fileName);
  ProfileLine* entry = FindValue(file, Trim(section), Trim(key));
  if (entry == nullptr) return static_cast<UINT>(def);
  const char* text = entry->value.c_str();
  bool negative = *text == '-';
  if (negative) ++text;
  unsigned long long number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    number = number * 10 + static_cast<unsigned>(*text - '0');
    if (number > 0xffffffffULL) number = 0xffffffffULL;
  }
  return negative ? 0 : static_cast<UINT>(number);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
  if (section == nullptr && key == nullptr && value == nullptr) return FlushPrivateProfiles();
  if (section == nullptr || fileName == nullptr) return FALSE;
  std::string_view sectionName = Trim(section);
  if (!ValidSection(sectionName)) return FALSE;
  PendingWrite change{std::string(sectionName), std::nullopt, std::nullopt};
  if (key != nullptr) {
    std::string_view keyName = Trim(key);
    if (!ValidKey(keyName)) return FALSE;
    change.key = std::string(keyName);
    if (value != nullptr) {
      // One line always: a line break inside a value could otherwise start a forged entry. Carriage
      // returns that end the value stay: the line's own CR LF follows them and a reader takes one off.
      std::string line(Trim(value));
      const size_t last = line.find_last_not_of('\r');
      const size_t body = last == std::string::npos ? 0 : last + 1;
      for (size_t i = 0; i < body; ++i) {
        if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
      }
      change.value = std::string(Trim(line));
    }
  }
  ProfileFile& file = OpenProfile(fileName);
  if (file.unreadable) return FALSE;
  if (change.key && change.value) {
    ProfileLine* entry = FindValue(file, change.section, *change.key);
    if (entry != nullptr && entry->value == *change.value) return TRUE;
  } else if (change.key) {
    if (FindValue(file, change.section, *change.key) == nullptr) return TRUE;
  } else if (FindSection(file, change.section) == nullptr) {
    return TRUE;
  }
  ApplyWrite(file, change);
  file.pending.push_back(std::move(change));
  QueueIdleFlush();
  return TRUE;
}

BOOL FlushPrivateProfiles() {
  bool ok = true;
  for (auto& [name, file] : Files()) {
    if (!FlushFile(file)) ok = false;
  }
  if (ok) gFailure.clear();
  return ok ? TRUE : FALSE;
}

BOOL FlushPrivateProfile(const char* fileName) {
  if (fileName == nullptr) return FALSE;
  // The file may be known under another name for the same path.
  std::string path = ResolvePath(fileName);
  bool ok = true;
  for (auto& [name, file] : Files()) {
    if ((name == fileName || file.path == path) && !FlushFile(file)) ok = false;
  }
  if (ok) gFailure.clear();
  return ok ? TRUE : FALSE;
}

const char* PrivateProfileFailure() { return gFailure.c_str(); }

void ForgetPrivateProfiles() {
  Files().clear();
  gFailure.clear();
}

void SetProfileFailureReporter(ProfileFailureReporter reporter) { gFailureReporter = reporter; }
