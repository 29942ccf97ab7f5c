// The whole program in the test process: a fresh WYST_HOME, the start-up, the message loop run until a
// condition holds (failing with what was awaited when a time-out passes), and the shut-down.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"
#include "support/scripted_server.h"
#include "support/tempdir.h"

// Message boxes that the default responder answered in the current test, each as "title|text". Every
// test starts with that responder, which answers a box's default button, so that no box waits for a user.
extern std::vector<std::string> gMessageBoxesShown;
int AnswerDefaultButton(HWND owner, const char* text, const char* title, UINT type);
// Dialogs that CancelShownDialog cancelled, by title. RestartProgram cancels the dialogs that the start
// opens (the setup dialog of a start without an identity).
extern std::vector<std::string> gDialogsShown;
void CancelShownDialog(HWND dialog);
// What a test does inside the modal dialog that shows next; RunInsideDialog, set as the modal dialog
// observer, calls it (on a copy: a nested dialog may replace it while this one runs).
extern std::function<void(HWND)> gInsideDialog;
void RunInsideDialog(HWND dialog);

// Runs the message loop until condition() holds; false (and a test failure naming `what`) after
// timeoutMs. The condition is checked after every message and at least every 10 ms.
bool RunLoopUntil(const std::function<bool()>& condition, int timeoutMs, std::string_view what);
// Dispatches what is queued, then runs the message loop until ms milliseconds have passed since the call.
void RunLoopFor(int ms);
// Runs the message loop until a text window shows what it holds: no rows wait for its frame timer and no
// paint of it is due; false (and a test failure) after timeoutMs.
bool RunUntilPainted(HWND window, int timeoutMs = 10000);
// Dispatches whatever is queued now, without waiting.
void DrainMessages();

// The text of each scrollback row of a text window, oldest first (control codes kept).
std::vector<std::string> WindowRows(HWND window);
// The rows joined with "\n", for finding a line in a failure message.
std::string WindowText(HWND window);
// Each printed line of a text window whole, oldest first: the rows it was broken into joined again, the
// continuation indent dropped, so that a line reads the same however wide the window (control codes kept).
std::vector<std::string> WindowLines(HWND window);
// The whole lines joined with "\n": a text found in it is found in one printed line or across lines.
std::string WindowLinesText(HWND window);
// Puts text into the window's input line and presses Enter there.
void TypeLine(HWND window, std::string_view text);
// Saves what a window shows (its client area with its children) as a PNG file.
bool GrabWindowPng(HWND window, const std::string& path);

// A test of the whole program: SetUp makes a fresh WYST_HOME (with the files that Prepare writes) and
// starts the program with CommandLine(); TearDown closes it the way a user does and checks that the loop
// ended.
class WystAppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The command line the program starts with.
  virtual std::string CommandLine() { return ""; }
  // Writes files into the fresh home before the start (a settings file, a server list...).
  virtual void Prepare() {}

  // Closes the program through its frame and runs the loop until it ended; true when it did.
  bool CloseProgram();
  // Starts the program again on the same home (after CloseProgram).
  bool RestartProgram();

  std::string HomePath(const std::string& name) const { return home.path + "/" + name; }
  std::string ReadHomeFile(const std::string& name) const;
  void WriteHomeFile(const std::string& name, const std::string& bytes) const;

  TempDir home;
  TempDir dataHome;  // XDG_DATA_HOME, where the sealing key lives
  TempDir runtimeHome;  // XDG_RUNTIME_DIR, where the DDE service sockets live
  bool running = false;
  // What each modal dialog that the start opens is given to (the setup dialog of a start without an identity).
  void (*startDialogObserver)(HWND dialog) = CancelShownDialog;
};

// A test of the program beside a scripted IRC server of its own that registers whoever connects as
// irc.test: started before the program, stopped after it has ended.
class ScriptedServerAppTest : public WystAppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScriptedServer server;
};

// A test of the program's modal dialogs: once the status window is up, every modal dialog that shows
// runs gInsideDialog (RunInsideDialog as the observer); TearDown takes both away again.
class ModalDialogTest : public WystAppTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
