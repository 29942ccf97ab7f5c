// Typing into a channel window's input line through the keyboard hook: sent lines, control-code keys,
// the history, Tab completion, the ring of message senders, pastes, AltGr and composed characters. The
// program is connected to a scripted server, where the sent lines arrive.
#include "support/app_fixture.h"
#include "support/app_session.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/core.h"
#include "core/input.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/simulate.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class InputLine : public ScriptedServerAppTest {
 protected:
  void SetUp() override {
    ScriptedServerAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_TRUE(ConnectProgram());
    channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
    ASSERT_NE(channel, nullptr);
    record = FindWindowByHandle(channel);
    input = record->inputWnd;
    ASSERT_NE(input, nullptr);
    SetFocus(input);
    DrainMessages();
    ListFree(gMsgNicks);
    gMsgNicks = nullptr;
  }
  void TearDown() override {
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    ScriptedServerAppTest::TearDown();
  }
  void Prepare() override { WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server)); }

  std::string Text() {
    char text[2048] = {};
    GetWindowText(input, text, sizeof text);
    return text;
  }
  DWORD Caret() {
    DWORD start = 0;
    SendMessage(input, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return start;
  }
  // In pieces, as a typist's keys are taken from the queue while more come.
  void Type(const std::string& text) {
    for (size_t at = 0; at < text.size(); at += 64) {
      SimulateTyping(input, text.substr(at, 64).c_str());
      DrainMessages();
    }
  }
  void Stroke(UINT key, const char* text = nullptr) {
    SimulateKeyStroke(input, key, text);
    DrainMessages();
  }
  // A key pressed with modifiers held (VK_CONTROL, VK_SHIFT, VK_LMENU, VK_RMENU).
  void Chord(std::vector<UINT> held, UINT key, const char* text = nullptr) {
    for (UINT k : held) SimulateKey(input, k, true);
    SimulateKeyStroke(input, key, text);
    for (auto it = held.rbegin(); it != held.rend(); ++it) SimulateKey(input, *it, false);
    DrainMessages();
  }
  void Enter() { Stroke(VK_RETURN, "\r"); }
  // The channel's text as the server received it.
  std::vector<std::string> Sent() { return ReceivedLinesStarting(server, "PRIVMSG #wyst :"); }
  std::vector<std::string> History() {
    std::vector<std::string> lines;
    for (ListNode* n = record->history; n != nullptr; n = n->next) lines.emplace_back(n->text);
    return lines;
  }
  void AddNicks(std::initializer_list<const char*> nicks) {
    for (const char* nick : nicks) SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick));
  }

  HWND channel = nullptr;
  WindowInfo* record = nullptr;
  HWND input = nullptr;
};

TEST_F(InputLine, TypedTextIsOfferedToInputAndRunAndKept) {
  WriteHomeFile("input.wys", "on 1:INPUT:*:/echo -s input event $1-\n");
  ASSERT_NE(LoadRemoteFile(HomePath("input.wys").c_str(), RFT_SCRIPT), nullptr);
  Type("hello there");
  EXPECT_EQ(Text(), "hello there");
  Enter();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"hello there"}));
  EXPECT_NE(WindowText(gStatusWnd).find("input event hello there"), std::string::npos);
  EXPECT_EQ(History(), (std::vector<std::string>{"hello there"}));
  Enter();  // nothing to send
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(InputLine, EnterInTheMiddleSendsTheWholeLine) {
  Type("hello world");
  SendMessage(input, EM_SETSEL, 5, 5);
  Enter();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"hello world"}));
}

TEST_F(InputLine, RecallLinesAreNeitherSentNorKept) {
  Type("first");
  Enter();
  Type("/");
  Enter();
  EXPECT_EQ(Text(), "first");  // as the Up key
  SetWindowText(input, "");
  Type("/!");
  Enter();
  EXPECT_EQ(Text(), "first");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"first"}));
  EXPECT_EQ(History(), (std::vector<std::string>{"first"}));
}

struct CodeCase {
  const char* name;
  std::vector<UINT> held;
  UINT key;
  int selFrom, selTo;  // in "abc"; equal: the caret
  const char* expected;
  DWORD caret;
};

TEST_F(InputLine, ControlCodeKeys) {
  const CodeCase cases[] = {
      {"Ctrl+B at the caret", {VK_CONTROL}, 'B', 1, 1, "a\x02" "bc", 2},
      {"Shift+Ctrl+B: two codes, caret between", {VK_SHIFT, VK_CONTROL}, 'B', 1, 1, "a\x02\x02" "bc", 2},
      {"Ctrl+B around a selection", {VK_CONTROL}, 'B', 1, 2, "a\x02" "b\x02" "c", 4},
      {"Ctrl+K around a selection, caret after the first", {VK_CONTROL}, 'K', 1, 2, "a\x03" "b\x03" "c", 2},
      {"Ctrl+O", {VK_CONTROL}, 'O', 3, 3, "abc\x0f", 4},
      {"Ctrl+R", {VK_CONTROL}, 'R', 0, 0, "\x16" "abc", 1},
      {"Ctrl+U", {VK_CONTROL}, 'U', 0, 3, "\x1f" "abc\x1f", 5},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindowText(input, "abc");
    SendMessage(input, EM_SETSEL, static_cast<WPARAM>(c.selFrom), c.selTo);
    Chord(c.held, c.key);
    EXPECT_EQ(Text(), c.expected);
    EXPECT_EQ(Caret(), c.caret);
  }
}

TEST_F(InputLine, HoldingCtrlBInsertsOneCode) {
  SimulateKey(input, VK_CONTROL, true);
  SimulateKey(input, 'B', true);
  SimulateKey(input, 'B', true, nullptr, true);
  SimulateKey(input, 'B', true, nullptr, true);
  SimulateKey(input, 'B', false);
  SimulateKey(input, VK_CONTROL, false);
  DrainMessages();
  EXPECT_EQ(Text(), "\x02");
}

TEST_F(InputLine, HistoryKeepsThirtyLinesAndBrowsesWithUpAndDown) {
  for (int i = 1; i <= 31; ++i) {
    Type("line " + std::to_string(i));
    Enter();
  }
  ASSERT_EQ(History().size(), 30u);
  EXPECT_EQ(History().front(), "line 2");
  Type("unsent");
  Stroke(VK_UP);  // keeps the typed text as the newest line
  EXPECT_EQ(Text(), "line 31");
  for (int i = 0; i < 40; ++i) Stroke(VK_UP);  // beeps at the oldest
  EXPECT_EQ(Text(), "line 3");  // "line 2" went when "unsent" came in
  Stroke(VK_DOWN);
  EXPECT_EQ(Text(), "line 4");
  for (int i = 0; i < 27; ++i) Stroke(VK_DOWN);
  EXPECT_EQ(Text(), "line 31");
  Stroke(VK_DOWN);
  EXPECT_EQ(Text(), "unsent");
  Stroke(VK_DOWN);
  EXPECT_EQ(Text(), "");
  Type("typed");
  Stroke(VK_DOWN);  // stores the fresh line and clears the box
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(History().back(), "typed");
}

TEST_F(InputLine, ASentLineAgainMovesToTheNewestPlace) {
  for (const char* line : {"a", "b", "a"}) {
    Type(line);
    Enter();
  }
  EXPECT_EQ(History(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(InputLine, TabCompletesNicksCyclingThroughMatches) {
  AddNicks({"Bob", "bobby", "@Boris", "carol"});
  Type("hi bo");
  for (const char* expected : {"hi Bob", "hi bobby", "hi Boris", "hi Bob"}) {
    Stroke(VK_TAB);
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(Caret(), std::string(expected).size());
  }
  Type(" x");  // a change starts a new completion, searched on after the last match
  SendMessage(input, EM_SETSEL, 4, 4);
  Stroke(VK_TAB);
  EXPECT_EQ(Text(), "hi bobby x");
}

TEST_F(InputLine, TabOnAnOverlongWordChangesNothing) {
  AddNicks({"Bob"});
  std::string word = "b" + std::string(91, 'o');
  SetWindowText(input, word.c_str());
  SendMessage(input, EM_SETSEL, word.size(), static_cast<LPARAM>(word.size()));
  Stroke(VK_TAB);
  EXPECT_EQ(Text(), word);
}

TEST_F(InputLine, EmptyLineTabCyclesTheLastFiveSenders) {
  ASSERT_NE(LoadTestAliases(HomePath("aliases.wys"), "msg echo -s ran /msg $1-\n"), nullptr);
  for (const char* nick : {"ann", "ben", "cat", "dan", "eve", "fay"}) RememberMsgNick(nick);
  RememberMsgNick("BEN");  // known: moves to the newest place
  ASSERT_EQ(ListCount(gMsgNicks), kMsgNicksMax);
  for (const char* expected : {"/msg BEN ", "/msg fay ", "/msg eve ", "/msg dan ", "/msg cat ", "", "/msg BEN "}) {
    Stroke(VK_TAB);
    EXPECT_EQ(Text(), expected);
  }
  Enter();  // runs the ring's line and forgets the place in the ring
  EXPECT_EQ(RowsStarting(gStatusWnd, "ran "), (std::vector<std::string>{"/msg BEN"}));
  EXPECT_EQ(History().back(), "/msg BEN ");
  Stroke(VK_TAB);
  EXPECT_EQ(Text(), "/msg BEN ");
}

TEST_F(InputLine, MsgNickLines) {
  const std::pair<const char*, int> cases[] = {
      {"/msg bob ", 1}, {"/MSG bob   ", 1}, {"/msg ", 1}, {"/msg    ", 1}, {"/msg bob", 0},
      {"/msg bob hi", 0}, {"/msg $me ", 0}, {"/msg %v ", 0}, {"/msgbob ", 0}, {"msg bob ", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsMsgNickLine(text), expected) << text;
}

TEST_F(InputLine, AThreeLinePasteSendsThreeLines) {
  ASSERT_TRUE(SetClipboardText("one\r\ntwo\r\nthree"));
  Chord({VK_SHIFT}, VK_INSERT);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(History(), (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_TRUE(SetClipboardText("four\nfive\n"));
  Chord({VK_CONTROL}, 'V');
  EXPECT_EQ(Sent(), (std::vector<std::string>{"one", "two", "three", "four", "five"}));
  EXPECT_EQ(Text(), "");
}

TEST_F(InputLine, LongTextIsTakenUpTo649Characters) {
  std::string text(1000, 'x');
  for (size_t i = 0; i < text.size(); i += 10) text[i] = static_cast<char>('0' + (i / 10) % 10);
  SetWindowText(input, text.c_str());  // as a script puts it there; typing stops at the control's limit
  Chord({VK_LMENU}, VK_RETURN, "\r");  // Enter itself could not add a line break past the limit
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], text.substr(0, kInputTaken));
  EXPECT_EQ(Text(), "");
}

TEST_F(InputLine, AFullInputLineIsSentByEnter) {
  std::string typed(kInputLimit - 1, 't');
  Type(typed);
  Type("uv");  // the last one finds no room
  EXPECT_EQ(Text(), typed + "u");
  Enter();
  EXPECT_EQ(Sent(), (std::vector<std::string>{typed + "u"}));
  EXPECT_EQ(Text(), "");
}

TEST_F(InputLine, AThousandBytePasteIsCutByTheInputLine) {
  std::string pasted(1000, 'p');
  ASSERT_TRUE(SetClipboardText(pasted + "\r\n"));
  Chord({VK_SHIFT}, VK_INSERT);
  Enter();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], pasted.substr(0, kInputLimit));  // the input line takes 510 characters
}

TEST_F(InputLine, AltGrAndComposedCharactersReachTheLine) {
  Type("mail ");
  Chord({VK_RMENU}, 'Q', "@");  // AltGr+Q of a German layout
  Chord({VK_RMENU}, '2', "\xc2\xb2");  // AltGr+2: not Alt+2, no window switch
  Type("\xe2\x82\xac");  // a key that has no key code of its own here (AltGr+E)
  SimulateTyping(input, "caf");  // still queued when the input method commits
  SimulateInputMethodCommit(input, "\xc3\xa9");  // a dead acute and e
  Type("!");
  EXPECT_EQ(Text(), "mail @\xc2\xb2\xe2\x82\xac" "caf\xc3\xa9!");
  EXPECT_EQ(GetFocus(), input);
  Enter();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"mail @\xc2\xb2\xe2\x82\xac" "caf\xc3\xa9!"}));
}

TEST_F(InputLine, CtrlEnterSendsToo) {
  Type("/me waves");
  SimulateKey(input, VK_CONTROL, true);
  SimulateKeyStroke(input, VK_RETURN, "\r");
  SimulateKey(input, VK_CONTROL, false);
  DrainMessages();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"/me waves"}));
}

}  // namespace
