// Remote scripts with the lines they must print and send: each tests/event_scripts/NAME.wys is loaded as
// a remote script into the program, registered with the scripted server, and its directives (comment
// lines of the script) run in order; what the status window shows and what the server receives must
// equal NAME.out line by line.
//
// Directives:  "; users: LINE" a line of the users list;  "; second: LINE" a line of a second script,
// scanned after the first;  "; change: KIND TARGET" a mode change of the next MODE event (OP, DEOP, BAN,
// UNBAN, VOICE, DEVOICE, HELP, DEHELP);  "; fire: EVENT[:raw|:ctcp|:pre] [SERVER LINE]" ("+" stands for a blank in EVENT) the line becomes
// the current server line and the event fires ("-- halted" is printed when a script halted it);
// "; server: LINE" the server sends the line;  "; run: LINE" a line typed in the status window;  "; run
// in NAME: LINE" a line typed in the window of that name;  "; close: NAME" the user closes that window;
// "; answer: TEXT" the next input prompt gets TEXT and OK ("<cancel>": Cancel), a prompt without an
// answer is cancelled, and each prompt shown adds "-- asked PROMPT" (with " (hidden)" or " (yes/no)").
// Output: every new status row, separator rows left out, and every line the server receives, as ">> ".
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "commands/events.h"
#include "commands/remote.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/script_cases.h"
#include "support/scripted_server.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "ui/prompts.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kCaseFolder = "event_scripts";

bool IsSeparatorRow(const std::string& row) { return !row.empty() && row.find_first_not_of('-') == std::string::npos; }

int ModeKind(const std::string& word) {
  static const char* const kKinds[] = {"OP", "DEOP", "BAN", "UNBAN", "VOICE", "DEVOICE", "HELP", "DEHELP"};
  for (int i = 0; i < 8; ++i) {
    if (word == kKinds[i]) return i;
  }
  return -1;
}

// The answer the next input prompt gets, and the prompts shown.
std::vector<std::string> gAnswers;
std::vector<std::string> gPromptsShown;

void AnswerPrompt(HWND dialog) {
  char prompt[kInputReplyMax + 1] = {};
  bool yesNo = gInputKind == INPUT_YES_NO;
  GetDlgItemText(dialog, yesNo ? IDC_INPUT_LABEL_CENTRED : IDC_INPUT_LABEL, prompt, sizeof prompt);
  gPromptsShown.push_back(std::string("-- asked ") + prompt + (yesNo ? " (yes/no)" : gInputKind == INPUT_HIDDEN ? " (hidden)" : ""));
  std::string answer = gAnswers.empty() ? "<cancel>" : gAnswers.front();
  if (!gAnswers.empty()) gAnswers.erase(gAnswers.begin());
  if (answer == "<cancel>") {
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  SetDlgItemText(dialog, gInputKind == INPUT_HIDDEN ? IDC_INPUT_HIDDEN : IDC_INPUT_BOX, answer.c_str());
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

class EventScripts : public WystAppTest, public ::testing::WithParamInterface<std::string> {
 protected:
  ScriptedServer server;

  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server, SB_TALK));
    ScriptedAutoRegister(server, "irc.test");
    WystAppTest::SetUp();
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    gAnswers.clear();
    gPromptsShown.clear();
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    ListFree(gModeChanges);
    gModeChanges = nullptr;
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                              "host=Test SERVER:127.0.0.1:" + std::to_string(server.port) + "\n");
  }

  // Waits until the program has handled everything sent and sent everything it was going to.
  void Sync() {
    if (!gConnected) {
      RunLoopFor(50);
      return;
    }
    std::string token = "sync" + std::to_string(++syncs);
    ScriptedSend(server, "PING :" + token + "\r\n");
    RunLoopUntil([&] { return ScriptedReceived(server).find("PONG :" + token) != std::string::npos; }, 5000,
                 "the answer to " + token);
  }

  // New status rows and received lines since the last call.
  void Collect(std::vector<std::string>& output) {
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    for (std::size_t i = rowsSeen; i < rows.size(); ++i) {
      if (!IsSeparatorRow(rows[i])) output.push_back(rows[i]);
    }
    rowsSeen = rows.size();
    std::vector<std::string> lines = ScriptedLines(server);
    for (std::size_t i = linesSeen; i < lines.size(); ++i) {
      if (lines[i].rfind("PONG :sync", 0) != 0) output.push_back(">> " + lines[i]);
    }
    linesSeen = lines.size();
  }

  void FireLine(const std::string& directive, std::vector<std::string>& output) {
    std::string event = directive.substr(0, directive.find(" "));
    std::string line = directive.size() > event.size() ? directive.substr(event.size() + 1) : "";
    int pass = EP_ON;
    std::size_t colon = event.find(':');
    if (colon != std::string::npos) {
      std::string kind = event.substr(colon + 1);
      pass = kind == "raw" ? EP_RAW : kind == "ctcp" ? EP_CTCP : kind == "pre" ? EP_PRE_DISPLAY : EP_ON;
      event.resize(colon);
    }
    std::replace(event.begin(), event.end(), '+', ' ');
    held.assign(line.begin(), line.end());
    held.push_back('\0');
    SplitServerLine(held.data());
    gSenderAddress = nullptr;
    if (char* bang = std::strchr(gServerTokens[0], '!')) {
      *bang = '\0';
      gSenderAddress = bang + 1;
    }
    gHalted = 0;
    int result = FireEvent(event.c_str(), pass);
    ListFree(gModeChanges);
    gModeChanges = nullptr;
    Sync();
    Collect(output);
    if (result == 0) output.push_back("-- halted");
  }

  std::vector<std::string> RunCase(const std::string& name) {
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    RunLoopUntil([] { return gRegistered == 1; }, 5000, "registration");
    Sync();
    std::filesystem::path source = ScriptCaseDirectory(kCaseFolder) / (name + ".wys");
    std::vector<std::string> lines = ReadCaseLines(source);
    std::string users, second;
    for (const std::string& line : lines) {
      if (line.rfind("; users: ", 0) == 0) users += line.substr(9) + "\n";
      if (line.rfind("; second: ", 0) == 0) second += line.substr(10) + "\n";
    }
    WriteHomeFile("users.txt", users);
    LoadRemoteFile(HomePath("users.txt").c_str(), RFT_USERS);
    std::filesystem::copy_file(source, HomePath(name + ".wys"), std::filesystem::copy_options::overwrite_existing);
    EXPECT_NE(LoadRemoteFile(HomePath(name + ".wys").c_str(), RFT_SCRIPT), nullptr);
    if (!second.empty()) {
      WriteHomeFile("second.wys", second);
      LoadRemoteFile(HomePath("second.wys").c_str(), RFT_SCRIPT);
    }
    std::vector<std::string> output;
    Collect(output);
    output.clear();
    SetModalDialogObserver(AnswerPrompt);
    auto typed = [&](HWND window, const std::string& text) {
      RunCommandLine(window, text.c_str(), nullptr, LK_TYPED);
      output.insert(output.end(), gPromptsShown.begin(), gPromptsShown.end());
      gPromptsShown.clear();
      Sync();
      Collect(output);
    };
    for (const std::string& line : lines) {
      if (line.rfind("; fire: ", 0) == 0) {
        FireLine(line.substr(8), output);
      } else if (line.rfind("; change: ", 0) == 0) {
        std::string rest = line.substr(10);
        std::string kind = rest.substr(0, rest.find(' '));
        gModeChanges = ListAdd(gModeChanges, rest.substr(kind.size() + 1).c_str(), LIST_APPEND, ModeKind(kind));
      } else if (line.rfind("; server: ", 0) == 0) {
        ScriptedSend(server, line.substr(10) + "\r\n");
        Sync();
        Collect(output);
      } else if (line.rfind("; run: ", 0) == 0) {
        typed(gStatusWnd, line.substr(7));
      } else if (line.rfind("; run in ", 0) == 0) {
        std::size_t colon = line.find(": ", 9);
        WindowInfo* record = FindWindowByName(line.substr(9, colon - 9));
        EXPECT_NE(record, nullptr) << line;
        if (record != nullptr) typed(record->hwnd, line.substr(colon + 2));
      } else if (line.rfind("; close: ", 0) == 0) {
        WindowInfo* record = FindWindowByName(line.substr(9));
        EXPECT_NE(record, nullptr) << line;
        if (record != nullptr) SendMessage(record->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        Sync();
        Collect(output);
      } else if (line.rfind("; answer: ", 0) == 0) {
        gAnswers.push_back(line.substr(10));
      }
    }
    return output;
  }

  std::vector<char> held;
  std::size_t rowsSeen = 0;
  std::size_t linesSeen = 0;
  int syncs = 0;
};

TEST_P(EventScripts, PrintAndSendWhatTheirCaseSays) {
  const std::string name = GetParam();
  EXPECT_EQ(JoinedLines(RunCase(name)), JoinedLines(ExpectedCaseOutput(kCaseFolder, name))) << "case " << name;
}

// The end of the message of the day fires CONNECT, before the program's own lines after it.
TEST_F(EventScripts, ConnectFiresAtTheEndOfTheMessageOfTheDay) {
  WriteHomeFile("c.wys", "on 1:CONNECT:/echo connected as $nick to $1- | /join #events\n");
  ASSERT_NE(LoadRemoteFile(HomePath("c.wys").c_str(), RFT_SCRIPT), nullptr);
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("JOIN #events") != std::string::npos; }, 5000,
                           "the JOIN of the CONNECT line"));
  EXPECT_NE(WindowText(gStatusWnd).find("connected as wyst to wyst"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, EventScripts, ::testing::ValuesIn(ScriptCaseNames(kCaseFolder)), ScriptCaseTestName);

}  // namespace
