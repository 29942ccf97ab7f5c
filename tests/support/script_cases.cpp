// Script cases kept beside the sources: finding, listing and reading them.
#include "support/script_cases.h"

#include <algorithm>
#include <fstream>

// Locates a case folder by walking up from the running binary, then lists and reads the cases in
// it. Names from ScriptCaseNames fit ExpectedCaseOutput, because both go through this same
// look-up.
std::filesystem::path ScriptCaseDirectory(const char* folder) {
  std::filesystem::path at = std::filesystem::canonical("/proc/self/exe").parent_path();
  for (; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    if (std::filesystem::is_directory(at / "tests" / folder)) return at / "tests" / folder;
  }
  // Two steps up from this source file's folder entry is tests/, which serves when the binary lies
  // outside the tree.
  return std::filesystem::path(__FILE__).parent_path().parent_path() / folder;
}

std::vector<std::string> ScriptCaseNames(const char* folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ScriptCaseDirectory(folder))) {
    if (entry.path().extension() == ".wys") names.push_back(entry.path().stem().string());
  }
  // A directory is iterated in no fixed order, so sorting keeps the case order stable.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened gives an empty list, just as an empty file does.
std::vector<std::string> ReadCaseLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ExpectedCaseOutput(const char* folder, const std::string& name) {
  return ReadCaseLines(ScriptCaseDirectory(folder) / (name + ".out"));
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}
