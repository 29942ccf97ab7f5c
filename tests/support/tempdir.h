// Temporary folders for tests, removed with everything in them when the test ends.
#pragma once

#include <string>

struct TempDir {
  std::string path;  // absolute, without a trailing slash
};

// Makes a fresh folder under $TMPDIR (or /tmp); path is empty on failure.
TempDir MakeTempDir(const char* prefix);
void RemoveTempDir(TempDir& dir);
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
