// Data protection for passwords kept in files: sealed under a key of the current user.
#include "platform/protect.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

static unsigned char gKey[crypto_secretbox_KEYBYTES];
static std::string gKeyFolder;  // where gKey came from; empty while none is loaded

static std::string KeyFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the base-directory rules and are ignored.
  if (data != nullptr && data[0] == '/') return JoinPath(data, "wyst");
  return NormalizePath("~/.local/share/wyst");
}

static bool ReadKey(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(sizeof gKey) &&
            read(fd, gKey, sizeof gKey) == static_cast<ssize_t>(sizeof gKey);
  if (ok && (info.st_mode & 077) != 0) fchmod(fd, 0600);
  close(fd);
  return ok;
}

// Writes a new key under a temporary name and links it into place, so two programs starting at once
// agree on one key and a half-written key is never read.
static bool MakeKey(const std::string& folder, const std::string& path) {
  std::string temp = folder + "/.key-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char key[crypto_secretbox_KEYBYTES];
  crypto_secretbox_keygen(key);
  bool ok = fchmod(fd, 0600) == 0 && write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && fsync(fd) == 0;
  sodium_memzero(key, sizeof key);
  ok = close(fd) == 0 && ok;
  bool linked = ok && link(temp.c_str(), path.c_str()) == 0;
  unlink(temp.c_str());
  return linked || (ok && errno == EEXIST);
}

static ProtectionFailureReporter gFailureReporter = nullptr;
static bool gFailureTold = false;

// A key that cannot be used is said once, not at every password.
static bool KeyFailed(const std::string& path, const char* why) {
  if (gFailureTold) return false;
  gFailureTold = true;
  std::string problem = "the key " + path + " " + why + ": passwords are kept as they stand";
  std::fprintf(stderr, "wyst: %s\n", problem.c_str());
  if (gFailureReporter != nullptr) gFailureReporter(problem.c_str());
  return false;
}

static bool LoadKey() {
  std::string folder = KeyFolder();
  if (!gKeyFolder.empty() && gKeyFolder == folder) return true;
  gKeyFolder.clear();
  std::string path = folder + "/key";
  if (sodium_init() < 0) return KeyFailed(path, "cannot be used (no crypto library)");
  if (!ReadKey(path)) {
    // There but unusable: never replaced, since it may still open the seals of another copy.
    if (access(path.c_str(), F_OK) == 0) return KeyFailed(path, "cannot be read or is damaged");
    if (!MakeDirectories(folder.c_str()) || !MakeKey(folder, path) || !ReadKey(path))
      return KeyFailed(path, "cannot be made");
  }
  gKeyFolder = folder;
  return true;
}

void SetProtectionFailureReporter(ProtectionFailureReporter reporter) { gFailureReporter = reporter; }

bool IsProtected(std::string_view stored) { return stored.starts_with(kSealedPrefix); }

int Protect(std::string_view plain, std::string& sealed) {
  sealed.clear();
  if (plain.empty()) return 1;
  if (!LoadKey()) return 0;
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), box.data(), gKey);
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string text(sodium_base64_ENCODED_LEN(box.size(), variant), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), variant);
  text.resize(std::strlen(text.c_str()));
  sealed = kSealedPrefix + text;
  return 1;
}

int Unprotect(std::string_view stored, std::string& plain) {
  plain.clear();
  if (!IsProtected(stored)) {
    plain = stored;
    return 1;
  }
  if (!LoadKey()) return 0;
  std::string_view text = stored.substr(std::strlen(kSealedPrefix));
  if (text.empty()) return 0;
  std::vector<unsigned char> box(text.size());
  size_t length = 0;
  if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return 0;
  }
  size_t size = length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
  std::string opened(size, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(opened.data()), box.data() + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, box.data(), gKey) != 0) {
    return 0;
  }
  plain = std::move(opened);
  return 1;
}
