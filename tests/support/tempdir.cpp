// Temporary folders for tests, removed with everything in them when the test ends.
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Makes, empties and removes scratch folders, and reads and writes whole files in them. Both
// makers go through MakeTempDirUnder and differ in the base they choose. TempDir is a plain
// record, so its owner calls RemoveTempDir.
constexpr std::size_t kShortFolderBaseMax = 40;  // leaves more than 60 bytes for what goes under it

TempDir MakeTempDirUnder(const std::string& base, const char* prefix) {
  std::string pattern = base + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  TempDir dir;
  // mkdtemp writes the unique name over the X's in place, hence the writable, terminated copy.
  if (mkdtemp(buffer.data()) != nullptr) dir.path = buffer.data();
  return dir;
}

std::string TempBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

}  // namespace

TempDir MakeTempDir(const char* prefix) { return MakeTempDirUnder(TempBase(), prefix); }

TempDir MakeShortTempDir(const char* prefix) {
  const std::string base = TempBase();
  return MakeTempDirUnder(base.size() <= kShortFolderBaseMax ? base : "/tmp", prefix);
}

void RemoveTempDir(TempDir& dir) {
  if (dir.path.empty()) return;
  std::error_code ignored;
  // The error_code form does not throw, and the path is cleared either way, so a second call does
  // nothing.
  std::filesystem::remove_all(dir.path, ignored);
  dir.path.clear();
}

// A file that cannot be opened reads as an empty text.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}
