// Logging text windows to files and saving or clearing their scrollback.
#pragma once

#include "platform/types.h"

#include <string>

struct WindowInfo;


// Builds a window's log file name (no folder) with extension; 0 on success, non-zero when the name
// leaves nothing usable.
int MakeLogFileName(const char* windowName, std::string& out, const char* extension);
// The window's key in [logging]; with wantValue its stored value instead (empty when none).
std::string GetLogKey(const char* windowName, int wantValue);
// Opens the log path for appending and writes the session start; 1 on success.
int OpenLogFile(WindowInfo* record);
// Writes the session close, closes the file and clears the log path.
void CloseLogFile(WindowInfo* record);
// Appends one line whole or not at all. A line that cannot be written (a full disk, a closed log that
// can no longer be opened) is reported once and stops logging that window. Returns 1 when written.
int WriteLogLine(WindowInfo* record, const char* line);
// Prints the message of a log that failed during the last print, once that print is over.
void ReportPendingLogFailure();
// While the server reader takes a read notice, the log lines of every window gather in memory and are
// written at its end, in one write per window: BeginLogBatch starts gathering, FlushLogBatches writes
// what gathered (reporting a failure) and ends it. Closing a log writes its gathered lines first.
void BeginLogBatch();
void FlushLogBatches();
void ToggleLogging(HWND window, int interactive, int remember, const char* file);
// Saves the scrollback to a file chosen by the user; WriteBufferFile appends it to path (1 when written).
void SaveBuffer(HWND window);
int WriteBufferFile(HWND window, const char* path);
void ClearBuffer(HWND window, int listFlag, int pictureArg);
