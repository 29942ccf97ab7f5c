// Script files with the output they must print: each tests/script_files/NAME.wys is loaded as an alias
// file, its "; run:" lines (default "/test") run in the status window one after the other, and the lines
// printed there must equal NAME.out line by line (separator lines left out).
#include "support/app_fixture.h"
#include "support/script_cases.h"

#include "commands/commands.h"
#include "core/config.h"
#include "core/window.h"
#include "script/aliases.h"
#include "script/script.h"
#include "script/variables.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kCaseFolder = "script_files";

class ScriptFilesTest : public WystAppTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Runs the case with a variables file of its own; the printed lines.
  std::vector<std::string> RunCase(const std::string& name) {
    std::filesystem::path source = ScriptCaseDirectory(kCaseFolder) / (name + ".wys");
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
    for (const std::string& line : ReadCaseLines(source)) {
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
  std::vector<std::string> printed = RunCase(name);
  EXPECT_EQ(JoinedLines(printed), JoinedLines(ExpectedCaseOutput(kCaseFolder, name))) << name << ".wys";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFilesTest, ::testing::ValuesIn(ScriptCaseNames(kCaseFolder)), ScriptCaseTestName);

}  // namespace
