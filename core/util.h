// Small shared routines: connection test, titles, beeps, help, highlight words, time, paths, clipboard,
// dialog placement.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"

struct ListNode;

extern ListNode* gHighlightWords;  // lower-case words; value 1 for a word beginning with "$" or "%"
extern int gTimeZoneBias;          // seconds west of UTC
extern int gDaylight;              // 1 while daylight time is in force
extern UINT gBeepTimer;            // TIMER_BEEP while the beep repeater runs, else 0
extern int gBeepsLeft;
extern std::string gAppTitle;      // the user's title text, at most 360 characters
extern int gDialogPlacement;       // set by toolbar buttons and commands; read and reset by the dialogs

constexpr size_t kAppTitleMax = 360;

// Connection and status.
int IsConnected(int report);  // with report, prints "*** Not connected to server" when not
// 1 when the text is an IPv4 address in dotted form (as inet_addr reads it), 0 for a name or nothing.
int IsDottedIp(const char* text);
int CheckLocalHost(int purpose);  // 0 fileserver, 1 DCC send, 2 DCC chat
void SetStatusCaption(int nickFlag);
void SetMainTitle();

// Beeps and help.
void StartBeeps(int count);
void ShowHelp(int contextId);  // 0 the keyword search

// Highlight words from a comma list; the joined words back.
void SetHighlightWords(const char* commaList);
std::string GetHighlightWords();

// Time.
int ReadTimeZone();
const char* FormatCTime(long long value);  // ctime's text in a shared buffer, null when unusable

// Files and paths. Paths use "/"; a "\" given by a user, script or file reads as "/".
void AppendLineToFile(const char* path, const char* text);
int IsDosDeviceName(const char* name);
const char* MakeRelativePath(const char* path);  // a pointer into path past the program directory
void MakeAbsolutePath(std::string& path);
int ResolveFileArgument(const char* path, std::string* output);
int CopyFileContents(const char* source, const char* target);  // 0 done, 1 no source, 2 no target, 3 error
int OpenInEditor(const char* file);

// Clipboard and system.
void CopyToClipboard(const char* text);
void IdentOs(std::string* output);

// Dialog placement.
// A child window's rectangle in its dialog's client coordinates.
RECT ChildRectInDialog(HWND dialog, HWND child);
struct DialogPlacementInput {
  int kind;
  RECT reference;   // the rectangle the kind refers to
  int width;        // the dialog's own size
  int height;
  RECT desktop;
  int frameX, frameY, captionButton, caption, menu;  // system metrics
  int newShell;
};
POINT ComputeDialogPlacement(const DialogPlacementInput& in);
void PlaceDialog(HWND dialog, int kind);
// A WM_SYSCOMMAND of a dialog whose close box is its Cancel: SC_CLOSE posts IDCANCEL (TRUE); others FALSE.
INT_PTR CloseBoxAsCancel(HWND dialog, WPARAM wParam);

