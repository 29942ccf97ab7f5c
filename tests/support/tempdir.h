// Temporary folders for tests, removed with everything in them when the test ends.
#pragma once

#include <string>

struct TempDir {
  std::string path;  // absolute, without a trailing slash
};

// Makes a fresh folder under $TMPDIR (or /tmp); path is empty on failure.
TempDir MakeTempDir(const char* prefix);
// Makes a fresh folder for Unix-domain sockets: an address holds at most 107 bytes of path, so it is made
// under $TMPDIR only when that is short enough to leave room for the sockets' names, else under /tmp.
TempDir MakeSocketTempDir(const char* prefix);
void RemoveTempDir(TempDir& dir);
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
