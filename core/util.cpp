// Small shared routines: connection test, titles, beeps, help, highlight words, time, paths, clipboard,
// dialog placement.
#include "core/util.h"

#include "platform/files.h"
#include "platform/socket.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/ui.h"

// Answers small requests from the rest of the program, mostly by reading globals and then
// returning a value or setting a window's text. Lasting state is small: the highlight list, which
// is replaced as a whole, the beep timer, and the time zone offset that ReadTimeZone stores and
// FormatCTime compares against. The path routines build on the program directory and need it to
// end with a slash. Dialog placement is split in two: PlaceDialog collects the measurements and
// moves the window, while ComputeDialogPlacement does pure arithmetic on them.
extern char** environ;

ListNode* gHighlightWords = nullptr;
int gTimeZoneBias = 0;
int gDaylight = 0;
UINT gBeepTimer = 0;
int gBeepsLeft = 0;
std::string gAppTitle;
int gDialogPlacement = 0;

static std::string ProgramDir() { return std::string(gProgramDir); }

// ---------------------------------------------------------------------------------------------------
// Connection and status

int IsDottedIp(const char* text) { return text != nullptr && text[0] != '\0' && inet_addr(text) != INADDR_NONE; }

int IsConnected(int report) {
  // Both conditions are needed: the flag alone does not count without an open socket.
  if (gConnected && gServerSocket != -1) return 1;
  if (report) PrintSeparated(gStatusWnd, "*** Not connected to server", gColourInfo);
  return 0;
}

int CheckLocalHost(int purpose) {
  if (gLocalIp != 0) return 1;
  static const char* const kUnresolved[] = {
      "*** Unable to resolve local host for Fileserver",
      "*** Unable to resolve local host for DCC Send",
      "*** Unable to resolve local host for DCC Chat",
  };
  // A lookup still running is reported for any purpose; otherwise purpose picks the message, and a
  // value outside 0 to 2 gives 0 silently.
  if (gLocalLookup != 0)
    PrintSeparated(gStatusWnd, "*** Still attempting to resolve local host...", gColourInfo2);
  else if (purpose >= 0 && purpose <= 2)
    PrintSeparated(gStatusWnd, kUnresolved[purpose], gColourInfo2);
  return 0;
}

void SetStatusCaption(int nickFlag) {
  if (gStatusWnd == nullptr) return;
  std::string caption = "Status";
  if (IsConnected(0)) {
    caption += ": ";
    // A nickFlag of 0 shows "[no nick]" even when a nick is set, so callers pass 1 once the nick
    // is to appear.
    caption += nickFlag ? (gAltNickInUse ? gAltNick : gNick) : "[no nick]";
    if (gUserModes[0] != '\0') caption += std::string(" ") + gUserModes;
    if (gServerName[0] != '\0') caption += std::string(" on ") + gServerName;
    if (gOnlineTimerOn) {
      char clock[32];
      std::snprintf(clock, sizeof clock, " (%02d:%02d)", gOnlineHours, gOnlineMinutes);
      caption += clock;
    }
  }
  SetWindowText(gStatusWnd, caption.c_str());
}

void SetMainTitle() {
  if (gMainWnd == nullptr) return;
  std::string title = "Wyst";
  if (!gAppTitle.empty()) {
    // Room for the "Wyst " prefix and the terminator on top of the longest title; snprintf cuts
    // anything beyond that.
    char text[kAppTitleMax + 8];
    std::snprintf(text, sizeof text, "Wyst %s", gAppTitle.c_str());
    StripCtrlFSpans(text);
    StripCodes(text, 15);
    title = text;
  }
  char current[kAppTitleMax + 8] = {};
  GetWindowText(gMainWnd, current, sizeof current);
  // The title is set only when it differs, which spares the window a needless repaint.
  if (title != current) SetWindowText(gMainWnd, title.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Beeps and help

void StartBeeps(int count) {
  // A series already running is left alone, and its remaining count is not changed.
  if (gBeepTimer != 0) return;
  gBeepsLeft = count;
  // gBeepTimer stays 0 when there is no main window or the timer cannot be made, so a later call
  // can try again.
  if (gMainWnd != nullptr && SetTimer(gMainWnd, TIMER_BEEP, static_cast<UINT>(gBeepDelay), nullptr) != 0)
    gBeepTimer = TIMER_BEEP;
}

// There is no help viewer on this platform: a missing help file beeps, a present one is handed to the
// desktop's opener.
void ShowHelp(int contextId) {
  (void)contextId;
  std::string path = ProgramDir() + "wyst.hlp";
  if (access(path.c_str(), R_OK) != 0) {
    MessageBeep(0);
    return;
  }
  OpenInEditor(path.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Highlight words

void SetHighlightWords(const char* commaList) {
  ListFree(gHighlightWords);
  gHighlightWords = nullptr;
  std::string text = commaList != nullptr ? commaList : "";
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The helpers below edit a C string in place, so they get a writable copy with its own
  // terminator.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  CollapseSpaces(buffer.data());
  StripCtrlFSpans(buffer.data());
  StripCodes(buffer.data(), 15);
  const char* p = buffer.data();
  while (*p != '\0') {
    const char* comma = std::strchr(p, ',');
    std::string word = comma != nullptr ? std::string(p, comma) : std::string(p);
    if (word.empty()) break;  // the text after two commas in a row is dropped
    // A word starting with "$" or "%" is stored with the number 1, others with 0. Reading word[0]
    // relies on the empty word having been ruled out above.
    ListNode* head = ListAdd(gHighlightWords, word.c_str(), LIST_APPEND, word[0] == '$' || word[0] == '%');
    // On failure the words added so far stay in use.
    if (head == nullptr) break;
    gHighlightWords = head;
    if (comma == nullptr) break;
    p = comma + 1;
  }
}

// Gives the words as stored, so the result is in lower case and without codes, whatever was typed.
std::string GetHighlightWords() {
  std::string words;
  for (ListNode* node = gHighlightWords; node != nullptr; node = node->next) {
    if (!words.empty()) words += ',';
    words += node->text;
  }
  return words;
}

// ---------------------------------------------------------------------------------------------------
// Time

int ReadTimeZone() {
  TIME_ZONE_INFORMATION zone = {};
  DWORD kind = GetTimeZoneInformation(&zone);
  if (kind == TIME_ZONE_ID_STANDARD || kind == TIME_ZONE_ID_DAYLIGHT) {
    // Bias is in minutes west of UTC and is kept in seconds: UTC-5 has 300, which becomes 18000.
    // The fallback variable timezone already counts seconds in the same direction.
    gTimeZoneBias = static_cast<int>(zone.Bias) * 60;
    gDaylight = kind == TIME_ZONE_ID_DAYLIGHT ? 1 : 0;
  } else {
    tzset();
    gTimeZoneBias = static_cast<int>(timezone);
    gDaylight = 0;
  }
  return gTimeZoneBias;
}

// The result lives in one static buffer that the next call overwrites, so it has to be used or
// copied first. It ends with a line break, as ctime's does.
const char* FormatCTime(long long value) {
  static char text[64];
  // Local time is value minus the bias, so a smaller value would fall before 1970: with 18000, a
  // value of 17999 is refused. INT_MAX is refused as well.
  if (value < gTimeZoneBias || value == INT_MAX) return nullptr;
  std::tm local = {};
  if (!GetLocalTimeOf(static_cast<std::time_t>(value), &local)) return nullptr;
  if (std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &local) == 0) return nullptr;
  return text;
}

// ---------------------------------------------------------------------------------------------------
// Files and paths

void AppendLineToFile(const char* path, const char* text) {
  if (path == nullptr || text == nullptr) return;
  // O_APPEND puts the write at the current end even if another process has added lines, 0600
  // limits a new file to its owner, and O_CLOEXEC keeps the descriptor out of started programs.
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string line = text;
  if (line.find('\n') == std::string::npos) line += '\n';
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

// The device names of another system mean nothing here.
int IsDosDeviceName(const char*) { return 0; }

const char* MakeRelativePath(const char* path) {
  if (path == nullptr || *path == '\0') return path;
  std::string dir = ProgramDir();
  // The result points into the argument, past the directory, so it is valid only as long as path
  // is.
  if (!dir.empty() && std::strncmp(path, dir.c_str(), dir.size()) == 0) return path + dir.size();
  return path;
}

static void ToSlashes(std::string& path) {
  for (char& c : path)
    if (c == '\\') c = '/';
}

static bool ExpandHome(std::string& path) {
  // Only "~/" is expanded, not "~name/". The slash is kept by substr(1), so with HOME "/home/x"
  // the path "~/a.txt" becomes "/home/x/a.txt".
  if (path.rfind("~/", 0) != 0) return false;
  const char* home = std::getenv("HOME");
  path = std::string(home != nullptr ? home : "") + path.substr(1);
  return true;
}

void MakeAbsolutePath(std::string& path) {
  if (path.empty()) return;
  ToSlashes(path);
  // ExpandHome does its work inside the test: when it succeeds, path is already complete and must
  // not get the program directory in front.
  if (path[0] == '/' || ExpandHome(path)) return;
  path = ProgramDir() + path;
}

int ResolveFileArgument(const char* path, std::string* output) {
  if (path == nullptr || output == nullptr) return 0;
  std::string text = path;
  ToSlashes(text);
  // An absolute path is accepted as it stands, even one ending in "/"; the refusal of a trailing
  // slash further down applies only to relative and home paths.
  if (!text.empty() && text[0] == '/') {
    *output = text;
    return 1;
  }
  ExpandHome(text);
  if (text.empty() || text.back() == '/') return 0;
  if (text[0] != '/') text = ProgramDir() + text;
  *output = text;
  return 1;
}

int CopyFileContents(const char* source, const char* target) {
  // The source is opened first, since opening the target with "wb" empties it. The results are 1
  // for the source, 2 for the target and 3 for a failed read or write.
  std::FILE* in = OpenFileNoWait(source, "rb");
  if (in == nullptr) return 1;
  std::FILE* out = OpenFileNoWait(target, "wb");
  if (out == nullptr) {
    std::fclose(in);
    return 2;
  }
  char block[512];
  int result = 0;
  for (;;) {
    size_t got = std::fread(block, 1, sizeof block, in);
    if (got > 0 && std::fwrite(block, 1, got, out) != got) {
      result = 3;
      break;
    }
    // A short block means either the end or a read error, and ferror decides which.
    if (got < sizeof block) {
      if (std::ferror(in)) result = 3;
      break;
    }
  }
  std::fclose(in);
  // Buffered data may reach the disk only at this close, so its failure counts as a write error;
  // an earlier result is kept.
  if (std::fclose(out) != 0 && result == 0) result = 3;
  return result;
}

// The desktop's opener stands for the shell's "open"; it gets the file as an argument, never a command.
int OpenInEditor(const char* file) {
  if (file == nullptr || *file == '\0') return 0;
  char opener[] = "xdg-open";
  std::string argument = file;
  char* argv[] = {opener, argument.data(), nullptr};
  pid_t child = 0;
  // 1 tells only that the opener was started, not that it could show the file.
  return posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Clipboard and system

void CopyToClipboard(const char* text) {
  if (text != nullptr) SetClipboardText(text);
}

// No version of the other system is known here: the answer of its newer shell.
void IdentOs(std::string* output) {
  if (output != nullptr) *output = gNewShell ? "95" : "3.1";
}

// ---------------------------------------------------------------------------------------------------
// Dialog placement

RECT ChildRectInDialog(HWND dialog, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // The RECT is treated as its two corner points, hence the count of 2; a null source window
  // stands for screen coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

POINT ComputeDialogPlacement(const DialogPlacementInput& in) {
  // With frameX 4 and captionButton 18 this gives 8 + 18 + 2 + 1 = 29; below, frameY 4 with
  // caption and menu 19 each gives 4 + 19 + 19 + 4 + 2 + 1 = 49.
  int dx = 2 * in.frameX + in.captionButton + in.frameX / 2 + 1;
  int dy = in.frameY + in.caption + in.menu + in.frameY + in.frameY / 2 + 1;
  const RECT& r = in.reference;
  int x = 0;
  int y = 0;
  switch (in.kind) {
    case 0:
    case 4:
    case 5:
    case 30:
      // Centred on the reference: left 100, right 900 and width 300 give 100 + 400 - 150 = 350.
      x = r.left + (r.right - r.left) / 2 - in.width / 2;
      y = r.top + (r.bottom - r.top) / 2 - in.height / 2;
      break;
    default: {
      x = r.left + dx;
      y = r.top + dy;
      struct Shift {
        int kind, x;
      };
      static const Shift kShifts[] = {{16, 100}, {18, 35},  {19, 120}, {20, 137}, {21, 45},
                                      {22, 225}, {23, 115}, {24, 105}, {25, 167}};
      // Together with the step above, kind 1 moves right by two and a half dx, rounded down: 29 +
      // 14 + 29 = 72 for a dx of 29.
      if (in.kind == 1) x += dx / 2 + dx;
      if (in.kind == 6) y -= dy / 2;
      if (in.kind == 7) {
        x -= dx / 2;
        y -= dy / 2;
      }
      for (const Shift& shift : kShifts)
        if (shift.kind == in.kind) x += shift.x;
      break;
    }
  }
  int bottom = in.desktop.bottom - (in.newShell ? 20 : 0);
  // With desktop bottom 768 and the new shell, bottom is 748, so a dialog 300 high at y 500 moves
  // up to 438.
  if (y + in.height > bottom - 10) y = bottom - 10 - in.height;
  if (x + in.width > in.desktop.right - 10) x = in.desktop.right - 10 - in.width;
  // These come after the right and bottom limits, so a dialog larger than the desktop keeps its
  // top left corner in view.
  if (x < 0) x = 1;
  if (y < 0) y = 1;
  return POINT{x, y};
}

INT_PTR CloseBoxAsCancel(HWND dialog, WPARAM wParam) {
  // The low four bits of a system command are used by the system itself and have to be masked off
  // before comparing.
  if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
  // Posted, so the dialog handles the cancel only after this message has returned.
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

void PlaceDialog(HWND dialog, int kind) {
  if (dialog == nullptr) return;
  HWND parent = GetParent(dialog);
  DialogPlacementInput in = {};
  in.kind = kind;
  if (kind == 16 || kind == 17 || kind == 30) {
    GetWindowRect(parent, &in.reference);
  } else if (kind >= 4 && kind <= 15) {
    if (gActiveChild != nullptr && !IsIconic(gActiveChild) && IsWindowVisible(gActiveChild)) {
      GetWindowRect(gActiveChild, &in.reference);
    } else {
      GetWindowRect(parent, &in.reference);
      // Without a usable active child the dialog is centred over its parent instead, which is what
      // kind 0 selects.
      in.kind = 0;
    }
  } else {
    GetWindowRect(gMainWnd, &in.reference);
  }
  // Inside these two dialogs the page area replaces the reference chosen above, while the kind,
  // and so the formula, stays.
  if (parent != nullptr && (parent == gSetupDlg || parent == gOptionsDlg)) {
    HWND pageArea = GetDlgItem(parent, 118);
    if (pageArea != nullptr) GetWindowRect(pageArea, &in.reference);
  }
  RECT own = {};
  GetWindowRect(dialog, &own);
  in.width = own.right - own.left;
  in.height = own.bottom - own.top;
  GetWindowRect(GetDesktopWindow(), &in.desktop);
  in.frameX = GetSystemMetrics(SM_CXFRAME);
  in.frameY = GetSystemMetrics(SM_CYFRAME);
  in.captionButton = GetSystemMetrics(SM_CXSIZE);
  in.caption = GetSystemMetrics(SM_CYCAPTION);
  in.menu = GetSystemMetrics(SM_CYMENU);
  in.newShell = gNewShell;
  POINT at = ComputeDialogPlacement(in);
  // The zero width and height are ignored because of SWP_NOSIZE; only the position changes,
  // without activating the dialog or altering its stacking order.
  SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
