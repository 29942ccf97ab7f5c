// Temporary folders for tests, removed with everything in them when the test ends.
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

TempDir MakeTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  TempDir dir;
  if (mkdtemp(buffer.data()) != nullptr) dir.path = buffer.data();
  return dir;
}

void RemoveTempDir(TempDir& dir) {
  if (dir.path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(dir.path, ignored);
  dir.path.clear();
}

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
