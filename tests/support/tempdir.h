// Temporary folders for tests, removed with everything in them when the test ends.
#pragma once

#include <string>

struct TempDir {
  std::string path;  // absolute, without a trailing slash
};

// Makes a fresh folder under $TMPDIR (or /tmp); path is empty on failure.
TempDir MakeTempDir(const char* prefix);
// Makes a fresh folder whose path leaves room below a length limit (a Unix-domain socket's address holds at
// most 107 bytes of path; a control's text is handled up to a bound): under $TMPDIR only when that is short,
// else under /tmp.
TempDir MakeShortTempDir(const char* prefix);
void RemoveTempDir(TempDir& dir);
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
