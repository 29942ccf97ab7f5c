// Start-up and shut-down: the program's entry, its early and late start-up, the loop and the clean-up.
#pragma once

#include <string>

#include "platform/types.h"

// What the command line asks for. Empty texts and unset flags mean "left as it was".
struct CommandLineRequest {
  std::string nick;          // -n
  std::string altNick;       // -n nick,alternate
  std::string server;        // -s
  std::string channels;      // a channel word, -j, and -p's key appended
  std::string settingsFile;  // -i, or any other word
  int connect = 0;           // a channel, -s, -j or -p asked for a connection
};

// Reads the blank-separated words of a command line (switches take their value joined to them).
void ParseCommandLineText(const char* commandLine, CommandLineRequest* request);
// Reads the command line into gNick, gAltNick, gServerName, gStartChannels, gStartConnect and the
// settings file name.
void ParseCommandLine(const char* commandLine);
extern int gCommandLineNick;     // the command line gave a nick: the settings file's is not read
extern int gCommandLineAltNick;  // the same for the alternate nick

void InitApplication(const char* commandLine);
int RegisterWindowClasses();  // 1 when every class was registered
int CreateMainWindow(int showCommand);
void FinishStartup();
void RunAutoConnect();
// The start-up connects: connect on start is asked for and the identity and the server are complete.
bool ConnectsAtStart();
void ShutdownCleanup();

// The whole start-up from a command line, up to the message loop: FALSE when the program cannot run
// (no window class, no frame or no status window); the frame then no longer exists.
BOOL StartWyst(HINSTANCE instance, const char* commandLine, int showCommand);
// Runs the message loop until WM_QUIT; the loop's exit code.
int RunMessageLoop();
// The shut-down after the loop has ended; always 0.
int FinishWyst();

// StartWyst may run again in the same process after FinishWyst: every global of the core is set again
// by the start-up, the window classes are registered once per process, and the
// settings file is read afresh (WYST_HOME may point elsewhere between runs). What must hold between two
// runs: the previous frame is destroyed (FinishWyst returned) and no window of the previous run is left.

// SIGTERM, SIGINT and SIGHUP close the program through the frame's close path, without its questions.
void InstallCloseSignals();
void RemoveCloseSignals();
extern int gQuietClose;  // 1 while the close sequence must ask nothing (a signal asked for it)
// 1 once for each close signal that arrived since the last call.
int TakeCloseSignal();
