// Process-wide set-up of the platform layer: the toolkit application and the program's entry.
#pragma once

#include "platform/types.h"

using WinMainProc = int (*)(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);

// Makes the toolkit application once for this process; later calls do nothing. Returns FALSE when no
// display can be opened.
BOOL PlatformInit(int argc, char** argv);

// Joins the arguments into one command line (words holding blanks are quoted) and runs winMain.
int PlatformRunMain(int argc, char** argv, WinMainProc winMain);
