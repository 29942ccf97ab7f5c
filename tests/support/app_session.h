// What a running program under test did, seen from outside: the lines its scripted server received and
// the runs of aliases the test defines.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"
#include "support/scripted_server.h"

struct ScriptFile;

// The settings file of an identity whose server is the scripted server, for a fixture's Prepare.
std::string ScriptedIdentitySettings(const ScriptedServer& server);
// Connects the running program to its settings' server and waits for the welcome; false on time-out.
bool ConnectProgram();
// The received lines that begin with prefix, without it, once every line the program sent before the
// call has reached the server (a marker line sent after them is awaited).
std::vector<std::string> ReceivedLinesStarting(ScriptedServer& server, const std::string& prefix);
// Writes alias definitions (one a line) to the file and loads it; the program frees it at its close.
ScriptFile* LoadTestAliases(const std::string& path, const std::string& definitions);
// The rows of a text window that begin with prefix, without it, oldest first.
std::vector<std::string> RowsStarting(HWND window, const std::string& prefix);
// The whole printed lines of a text window that begin with prefix, without it, oldest first.
std::vector<std::string> LinesStarting(HWND window, const std::string& prefix);
