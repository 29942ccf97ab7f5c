// Identifier families checked by script files of cases: each line of tests/unit/ident_cases/*.txt is
// a text, " => " and what evaluating it must give.
//
// Case file lines:
//   text => value        the text evaluates to value ("\r", "\n", "\t", "\\" and "\xNN" escapes on
//                        both sides; nothing after "=>" for an empty text)
//   text => !message     the evaluation fails with gScriptError equal to message (empty: no message)
//   @tz ZONE             the TZ variable for the lines that follow
//   @clock VALUE TICK    the clock stands at the time value and tick
//   # comment
#include "script/script.h"
#include "script/errors.h"

#include "core/util.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// __FILE__ may be relative to the build folder, where the compiler ran: the folder above this program's.
std::filesystem::path CaseDirectory() {
  std::filesystem::path source(__FILE__);
  if (source.is_relative()) source = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / source;
  return source.parent_path() / "ident_cases";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    if (next == 'r') out += '\r';
    else if (next == 'n') out += '\n';
    else if (next == 't') out += '\t';
    else if (next == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else out += next;
  }
  return out;
}

void SetZone(const std::string& zone) {
  setenv("TZ", zone.c_str(), 1);
  ReadTimeZone();
}

// Runs every line of one case file; each failure names its line.
void RunCaseFile(const std::string& name) {
  std::ifstream file(CaseDirectory() / name);
  ASSERT_TRUE(file.is_open()) << name;
  SetZone("UTC0");
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("@tz ", 0) == 0) {
      SetZone(line.substr(4));
      continue;
    }
    if (line.rfind("@clock ", 0) == 0) {
      long long value = 0;
      unsigned long tick = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + 7, "%lld %lu", &value, &tick), 2) << name << ":" << number;
      FixClock(static_cast<std::time_t>(value), static_cast<DWORD>(tick));
      continue;
    }
    size_t arrow = line.find(" =>");
    ASSERT_NE(arrow, std::string::npos) << name << ":" << number << ": no \" =>\"";
    std::string input = Unescape(line.substr(0, arrow));
    std::string expected = line.size() > arrow + 4 ? Unescape(line.substr(arrow + 4)) : std::string();
    ASSERT_LT(input.size(), static_cast<size_t>(kEvaluateBufferSize)) << name << ":" << number;

    char text[kEvaluateBufferSize] = {};
    std::memcpy(text, input.data(), input.size());
    gScriptError[0] = '\0';
    int done = EvaluateText(nullptr, text, 0);
    if (!expected.empty() && expected[0] == '!') {
      EXPECT_EQ(done, 0) << name << ":" << number << ": " << input << " gave " << text;
      EXPECT_STREQ(gScriptError, expected.c_str() + 1) << name << ":" << number << ": " << input;
    } else {
      EXPECT_EQ(done, 1) << name << ":" << number << ": " << input << " failed: " << gScriptError;
      EXPECT_EQ(std::string(text), expected) << name << ":" << number << ": " << input;
    }
  }
  gScriptError[0] = '\0';
  ReleaseClock();
  SetZone("UTC0");
}

}  // namespace

TEST(IdentCases, Text) { RunCaseFile("text.txt"); }
TEST(IdentCases, Tokens) { RunCaseFile("tokens.txt"); }
TEST(IdentCases, Numbers) { RunCaseFile("numbers.txt"); }
TEST(IdentCases, Calc) { RunCaseFile("calc.txt"); }
TEST(IdentCases, Time) { RunCaseFile("time.txt"); }
TEST(IdentCases, Script) { RunCaseFile("script.txt"); }

namespace {

std::string Evaluate(const char* line) {
  char text[kEvaluateBufferSize] = {};
  std::snprintf(text, sizeof text, "%s", line);
  EXPECT_EQ(EvaluateText(nullptr, text, 0), 1) << line << ": " << gScriptError;
  return text;
}

}  // namespace

// Random values stay within their bounds and reach each end of a small range.
TEST(IdentRandom, ValuesCoverTheirRange) {
  std::set<std::string> letters, numbers, wide;
  for (int i = 0; i < 300; ++i) {
    letters.insert(Evaluate("$rand(a, c)"));
    numbers.insert(Evaluate("$r(1, 6)"));
    wide.insert(Evaluate("$rand(0, 99999999999999999999)"));
  }
  EXPECT_EQ(letters, (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(numbers, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
  for (const std::string& value : wide) EXPECT_TRUE(!value.empty() && value.find_first_not_of("0123456789") == std::string::npos) << value;
}

// Dialogs never open inside an event (tests/app/dcc_filedialog_test.cpp opens them outside one).
TEST(IdentDialogs, RefusedInsideEvents) {
  char text[kEvaluateBufferSize] = "$sdir=Folder x";
  gScriptError[0] = '\0';
  EXPECT_EQ(EvaluateText(nullptr, text, 1), 0);
  EXPECT_STREQ(gScriptError, "");
}
