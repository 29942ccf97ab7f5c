// Fuzz target: ExecuteScript over any few lines of script (blocks, conditions, labels, separators and
// identifiers), with a variables file to work on.
#include "commands/commands.h"
#include "core/linelist.h"
#include "script/script.h"
#include "script/variables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr std::size_t kMaxLines = 16;

// Words that would make a run loop or act outside the interpreter are defused: /goto could loop for
// ever, $iif runs its condition as a script, $findfile and $finddir walk whole trees, /exit closes.
void Defuse(std::string& line) {
  static const char* const kWords[] = {"goto", "iif(", "find", "exit", "timer"};
  for (const char* word : kWords) {
    std::size_t length = std::strlen(word);
    for (std::size_t at = 0; at + length <= line.size(); ++at) {
      if (strncasecmp(line.c_str() + at, word, length) == 0) line[at] = '_';
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScriptFile variables;
  variables.type = SFT_VARIABLES;
  gRemoteFiles = &variables;
  BuildVariableIndex();
  std::string text(reinterpret_cast<const char*>(data), size);
  Linklist lines = nullptr;
  std::size_t start = 0;
  for (std::size_t count = 0; start <= text.size() && count < kMaxLines; ++count) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    Defuse(line);
    // The first byte of a line, when it is a digit, marks a definition line (it ends the run).
    int value = !line.empty() && line[0] >= '1' && line[0] <= '9' ? line[0] - '0' : 0;
    lines = ListAdd(lines, line.c_str(), LIST_APPEND, value);
    start = end + 1;
  }
  ExecuteScript(nullptr, lines, "a b c", LK_SCRIPT, 0, nullptr, nullptr, nullptr, nullptr, 1);
  ListFree(lines);
  TickTimedVariables(1);
  ClearVariableIndex();
  ListFree(variables.lines);
  variables.lines = nullptr;
  gRemoteFiles = nullptr;
  return 0;
}
