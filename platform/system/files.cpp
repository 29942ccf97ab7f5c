// Files and paths: the program directory, path rules, file search, private files and folders.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

static std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

static std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::string WystHomeDirectory() {
  const char* home = std::getenv("WYST_HOME");
  if (home == nullptr || *home == '\0') return WithSlash(HomeFolder()) + ".wyst/";
  std::string path = NormalizePath(home);
  // A relative folder is the one under the working folder of now; the path returned stays absolute, so
  // that what is later resolved against it is not looked for under it again.
  if (!IsAbsolutePath(path)) {
    if (char* working = getcwd(nullptr, 0)) {
      path = JoinPath(working, path);
      std::free(working);
    }
  }
  return WithSlash(path);
}

std::string NormalizePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  if (out == "~" || out.starts_with("~/")) out = HomeFolder() + out.substr(1);
  return out;
}

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\' || path == "~" || path.starts_with("~/") ||
                           path.starts_with("~\\"));
}

PathParts SplitPath(std::string_view path) {
  std::string normal = NormalizePath(path);
  PathParts parts;
  size_t slash = normal.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  parts.dir = normal.substr(0, nameStart);
  std::string file = normal.substr(nameStart);
  size_t dot = file.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0) {
    parts.name = file;
  } else {
    parts.name = file.substr(0, dot);
    parts.ext = file.substr(dot);
  }
  return parts;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/' && !name.empty()) out.push_back('/');
  out.append(name);
  return out;
}

std::string FileNameOf(std::string_view path) {
  PathParts parts = SplitPath(path);
  return parts.name + parts.ext;
}

bool FileExists(const char* path) {
  struct stat info {};
  return path != nullptr && stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const char* path) {
  struct stat info {};
  return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

long long GetFileSizeOf(const char* path) {
  struct stat info {};
  if (path == nullptr || stat(path, &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

std::time_t GetFileTimeOf(const char* path) {
  struct stat info {};
  if (path == nullptr || stat(path, &info) != 0) return 0;
  return info.st_mtime;
}

BOOL MakeDirectories(const char* path) {
  if (path == nullptr || *path == '\0') return FALSE;
  std::string full = NormalizePath(path);
  for (size_t at = 1; at <= full.size(); ++at) {
    if (at != full.size() && full[at] != '/') continue;
    std::string part = full.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FALSE;
  }
  return DirectoryExists(full.c_str()) ? TRUE : FALSE;
}

BOOL RenameNoReplace(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return FALSE;
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return TRUE;
  if (errno != EINVAL && errno != ENOSYS) return FALSE;
  // File systems without the flag: a hard link fails when the name is taken.
  struct stat info {};
  if (lstat(from, &info) != 0 || S_ISDIR(info.st_mode)) return FALSE;
  if (link(from, to) != 0) return FALSE;
  return unlink(from) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileAt(const char* path) { return path != nullptr && unlink(path) == 0 ? TRUE : FALSE; }

void MakeWritable(const char* path) {
  struct stat info {};
  if (path == nullptr || stat(path, &info) != 0 || (info.st_mode & S_IWUSR) != 0) return;
  chmod(path, (info.st_mode & 07777) | S_IWUSR);
}

// A file planted in a folder that others can write must not redirect or catch our writes: the final
// name is never followed as a link, and a file of another user is not written.
int OpenPrivateDescriptor(const char* path, bool append) {
  if (path == nullptr) return -1;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  int fd = open(path, flags, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_uid != geteuid()) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A file that others could read (made by an older version, or by hand) becomes the user's alone.
  if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) fchmod(fd, info.st_mode & 07700);
  return fd;
}

// The open(2) flags of an fopen mode, or -1 for a mode fopen does not take.
static int OpenFlagsOfMode(const char* mode) {
  bool update = std::strchr(mode, '+') != nullptr;
  int exclusive = std::strchr(mode, 'x') != nullptr ? O_EXCL : 0;
  switch (mode[0]) {
    case 'r': return update ? O_RDWR : O_RDONLY;
    case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | exclusive;
    case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND | exclusive;
    default: return -1;
  }
}

FILE* OpenFileNoWait(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  int flags = OpenFlagsOfMode(mode);
  if (flags < 0) return nullptr;
  int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, mode);
  if (file == nullptr) close(fd);
  return file;
}

FILE* OpenPrivateFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || (mode[0] != 'a' && mode[0] != 'w')) return nullptr;
  int fd = OpenPrivateDescriptor(path, mode[0] == 'a');
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, mode[0] == 'a' ? "a" : "w");
  if (file == nullptr) close(fd);
  return file;
}

bool FollowableLink(const char* path) {
  struct stat info {};
  if (path == nullptr || lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
  return info.st_uid == geteuid();
}

bool WritableByOthers(const char* folder) {
  struct stat info {};
  if (folder == nullptr || stat(folder, &info) != 0) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 || info.st_uid != geteuid();
}

FILE* CreateTempFile(const std::string& directory, std::string& path) {
  path = JoinPath(directory.empty() ? "." : directory, ".wyst-XXXXXX");
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    path.clear();
    return nullptr;
  }
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    unlink(path.c_str());
    path.clear();
  }
  return file;
}

static bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

// A target that is not a regular file is never replaced by one: a device or a fifo takes the bytes as
// they come, a folder is refused. The open does not wait for a fifo's reader (none: the write fails).
static BOOL WriteInPlace(const std::string& target, const struct stat& info, std::string_view bytes) {
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return FALSE;
  }
  int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FALSE;
  int flags = fcntl(fd, F_GETFL);
  bool ok = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && WriteAll(fd, bytes);
  ok = close(fd) == 0 && ok;
  return ok ? TRUE : FALSE;
}

BOOL WriteFileReplacing(const char* path, std::string_view bytes) {
  if (path == nullptr || *path == '\0') return FALSE;
  if (!FollowableLink(path)) return FALSE;
  std::string target = path;
  char* resolved = realpath(path, nullptr);  // write through the user's own link, not over it
  if (resolved != nullptr) {
    target = resolved;
    std::free(resolved);
  }
  struct stat info {};
  bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(target, info, bytes);
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string temp = folder + "." + target.substr(slash + 1) + ".XXXXXX";
  mode_t mode = exists ? info.st_mode & 07700 : 0600;  // the user's alone, whatever it was
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return FALSE;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return FALSE;
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return TRUE;
}

// A save cut short by a kill leaves its temporary file behind; one older than any save could take is
// ours to remove, a younger one may belong to a save of another running copy.
constexpr long kStaleTemporarySeconds = 60;

void RemoveStaleTemporaries(const std::string& folder, std::string_view prefix) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  time_t now = time(nullptr);
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTemporarySuffixLength || !name.starts_with(prefix)) continue;
    std::string candidate = JoinPath(folder, name);
    struct stat info {};
    if (lstat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    if (now - info.st_mtime >= kStaleTemporarySeconds) unlink(candidate.c_str());
  }
  closedir(dir);
}

void RemoveStaleReplacingTemporaries(const std::string& path) {
  std::string target = path;
  char* resolved = realpath(path.c_str(), nullptr);  // the writers write beside a link's target
  if (resolved != nullptr) {
    target = resolved;
    std::free(resolved);
  }
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  RemoveStaleTemporaries(folder, "." + target.substr(slash + 1) + ".");
}

static char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Glob with "*" and "?", letters without case; backs up only to the last "*", so it stays linear in
// the name for a fixed mask.
static bool MatchMask(const char* mask, const char* name) {
  const char* starMask = nullptr;
  const char* starName = nullptr;
  while (*name != '\0') {
    if (*mask == '*') {
      starMask = ++mask;
      starName = name;
    } else if (*mask != '\0' && (*mask == '?' || FoldLower(*mask) == FoldLower(*name))) {
      ++mask;
      ++name;
    } else if (starMask != nullptr) {
      mask = starMask;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0';
}

std::vector<FoundFile> FindFiles(const std::string& directory, const char* mask) {
  std::vector<FoundFile> found;
  std::string folder = NormalizePath(directory.empty() ? "." : directory);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return found;
  bool all = mask == nullptr || std::strcmp(mask, "*.*") == 0 || std::strcmp(mask, "*") == 0;
  // As on the system the masks come from, a mask ending in ".*" also takes names without an extension.
  std::string bare = mask != nullptr ? mask : "";
  bool anyExtension = bare.size() >= 2 && bare.ends_with(".*");
  if (anyExtension) bare.resize(bare.size() - 2);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (!all && !MatchMask(mask, name) && !(anyExtension && MatchMask(bare.c_str(), name))) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), name, &info, 0) != 0) continue;
    struct stat own {};
    bool link = fstatat(dirfd(dir), name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    found.push_back({name, S_ISDIR(info.st_mode), link, static_cast<long long>(info.st_size), info.st_mtime});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return found;
}

namespace {

// Volumes that are not block devices but hold a user's files: network shares and pooled file systems.
constexpr const char* kVolumeTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "zfs"};
// File system images mounted from block devices that are no user's volume (packaged applications).
constexpr const char* kImageTypes[] = {"squashfs"};

bool OneOf(const std::string& type, const auto& names) {
  return std::find_if(std::begin(names), std::end(names), [&](const char* name) { return type == name; }) !=
         std::end(names);
}

// A field of the mount table: blanks, tabs, new lines and backslashes are written as octal escapes.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 4 <= field.size() &&
        std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> MountedVolumes(const char* mountTable) {
  std::vector<std::string> volumes;
  FILE* table = std::fopen(mountTable, "r");
  if (table == nullptr) return volumes;
  char line[4096];
  while (std::fgets(line, sizeof line, table) != nullptr) {
    char source[1024], target[1024], type[256];
    if (std::sscanf(line, "%1023s %1023s %255s", source, target, type) != 3) continue;
    const std::string kind = type;
    const bool device = std::strncmp(source, "/dev/", 5) == 0 && !OneOf(kind, kImageTypes);
    if (!device && !OneOf(kind, kVolumeTypes)) continue;  // proc, sysfs, tmpfs, overlay and the like
    std::string folder = WithSlash(UnescapeMountField(target));
    if (folder == "/" || !DirectoryExists(folder.c_str())) continue;  // files bound over files are no volume
    if (std::find(volumes.begin(), volumes.end(), folder) == volumes.end()) volumes.push_back(folder);
  }
  std::fclose(table);
  return volumes;
}
