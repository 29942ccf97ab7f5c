// Script files with the output they must print: each tests/script_files/NAME.wys is loaded as an alias
// file, its "; run:" lines (default "/test") run in the status window one after the other, and the lines
// printed there must equal NAME.out line by line (separator lines left out).
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "core/config.h"
#include "core/window.h"
#include "script/aliases.h"
#include "script/script.h"
#include "script/variables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The cases beside the sources: found from the test program's folder upwards.
std::filesystem::path CaseDirectory() {
  std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
  for (; !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
    if (std::filesystem::is_directory(folder / "tests" / "script_files")) return folder / "tests" / "script_files";
  }
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "script_files";
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(CaseDirectory())) {
    if (entry.path().extension() == ".wys") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ScriptFilesTest : public WystAppTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Runs the case with a variables file of its own; the printed lines.
  std::vector<std::string> RunCase(const std::string& name) {
    std::filesystem::path source = CaseDirectory() / (name + ".wys");
    std::string path = HomePath(name + ".wys");
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    ScriptFile* aliases = LoadAliasFile(path.c_str());
    EXPECT_NE(aliases, nullptr);
    variables.type = SFT_VARIABLES;
    variables.path = HomePath("vars.ini");
    variables.next = gRemoteFiles;
    gRemoteFiles = &variables;
    BuildVariableIndex();

    std::vector<std::string> runs;
    for (const std::string& line : ReadLines(source)) {
      if (line.rfind("; run: ", 0) == 0) runs.push_back(line.substr(7));
    }
    if (runs.empty()) runs.push_back("/test");
    std::size_t before = WindowRows(gStatusWnd).size();
    for (const std::string& run : runs) RunCommandLine(gStatusWnd, run.c_str(), nullptr, LK_TYPED);
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    std::vector<std::string> printed;
    for (std::size_t i = before; i < rows.size(); ++i) {
      if (rows[i] != gLineSeparator) printed.push_back(rows[i]);
    }

    gRemoteFiles = variables.next;
    ClearVariableIndex();
    ListFree(variables.lines);
    variables.lines = nullptr;
    if (aliases != nullptr) UnloadAliasFile(aliases);
    return printed;
  }

  ScriptFile variables;
};

TEST_P(ScriptFilesTest, PrintsItsExpectedOutput) {
  const std::string name = GetParam();
  std::vector<std::string> expected = ReadLines(CaseDirectory() / (name + ".out"));
  std::vector<std::string> printed = RunCase(name);
  EXPECT_EQ(Joined(printed), Joined(expected)) << name << ".wys";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFilesTest, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
