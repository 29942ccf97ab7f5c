// What the starters of real test servers share: a folder and a free port for a server, starting it with
// its output in a file until it accepts connections, and stopping it.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "support/tempdir.h"

// A fresh folder (named after the prefix) for the server's files and a free port of 127.0.0.1; false when
// the folder cannot be made.
bool PrepareServerFolder(const char* prefix, TempDir* dir, int* port);

struct ServerLaunch {
  std::string program;  // a path from TestProgram
  std::vector<std::string> arguments;  // after the program's own name
  std::string outputPath;              // standard output and error go here
  char* const* environment = nullptr;  // null: the tests' own
  int port = 0;                        // ready once something accepts connections here
  int waitMs = 10000;
};

enum ServerStart {
  SERVER_RUNNING,        // its port answers
  SERVER_NOT_STARTED,    // the program could not be run; pid 0
  SERVER_NOT_ANSWERING,  // it ended (pid 0) or has not answered in time (still running: the caller stops it)
};
// Starts the program with its pid in `pid` and waits until its port answers.
ServerStart StartServerProcess(const ServerLaunch& launch, pid_t* pid);

// Ends the process: SIGTERM, up to graceMs for it to go, then SIGKILL; pid becomes 0. Nothing for pid 0.
void StopServerProcess(pid_t* pid, int graceMs);
