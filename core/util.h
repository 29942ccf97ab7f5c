// Small shared routines: connection test, titles, beeps, help, highlight words, time, paths, clipboard,
// dialog placement.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct ListNode;

// Calls into subsystems that are not built yet, as "Name" or "Name:argument", for the tests.
extern std::vector<std::string> gFakeCalls;
void NoteFakeCall(const char* name, const char* argument = nullptr);
