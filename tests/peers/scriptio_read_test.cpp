// $read in the running program: a line read without -n is evaluated and its further commands run after
// the command that read it; with -n it stays plain text.
#include <string>
#include <vector>

#include "core/window.h"
#include "script/script.h"
#include "support/app_fixture.h"

namespace {

class ScriptioRead : public WystAppTest {
 protected:
  std::vector<std::string> Run(const std::string& line) {
    std::size_t before = WindowRows(gStatusWnd).size();
    RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_SCRIPT);
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    std::vector<std::string> printed;
    for (std::size_t i = before; i < rows.size(); ++i)
      if (!rows[i].empty() && rows[i].find_first_not_of('-') != std::string::npos) printed.push_back(rows[i]);
    return printed;
  }
};

TEST_F(ScriptioRead, ALineReadRunsItsCommandsOnlyWithoutN) {
  WriteHomeFile("cmds.txt", "first $bits | echo second $bits\n");
  EXPECT_EQ(Run("/echo $read -n -l1 cmds.txt | echo done"),
            (std::vector<std::string>{"first $bits | echo second $bits", "done"}));
  EXPECT_EQ(Run("/echo $read -l1 cmds.txt | echo done"),
            (std::vector<std::string>{"first 32", "second 32", "done"}));
}

}  // namespace
