// Logging text windows to files and saving or clearing their scrollback.
#include "core/log.h"
#include "platform/files.h"

#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "commands/commands.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "ui/ui.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Logs text windows to files and writes or empties their scrollback. A window is logging while its
// logPath is not empty; logFile may be -1 even then, in which case the file is opened again for
// the next write. Lines are written at once, or gathered in logPending between BeginLogBatch and
// FlushLogBatches. A failed write stops the log and is noted in two globals, because printing a
// message at that point could lead back into logging. ReportPendingLogFailure prints it later.
// Saving the scrollback uses the same whole-or-nothing append, but leaves the log state alone.
constexpr size_t kLogNameMax = 90;
constexpr size_t kSessionIdentMax = 100;
constexpr const char* kEol = "\r\n";
constexpr size_t kLogBatchMax = 64 * 1024;  // a window's gathered log lines are written at this size

// A switch, not a count: one flush ends the batch however many times it was begun.
int gLogBatching = 0;

struct FixedLogName {
  const char* window;
  const char* base;
};
// These names are looked up first because the last-word rule would give "Window" for several of
// them.
constexpr FixedLogName kFixedLogNames[] = {
    {"Status Window", "status"}, {"Message Window", "messages"}, {"Finger Window", "finger"},
    {"Links List", "links"},     {"URL List", "urls"},           {"Notify List", "notify"},
    {"Channels List", "chanlist"},
};

// Windows whose log failed while printing: reported once the print is over, never from inside it.
std::string gFailedLogName;
// Non-null means that a report is due.
HWND gFailedLogWindow = nullptr;

std::string LastWord(const std::string& name) {
  // A name that ends in a blank gives an empty word, which callers have to expect.
  size_t blank = name.rfind(' ');
  return blank == std::string::npos ? name : name.substr(blank + 1);
}

std::string BaseName(std::string path) {
  // Both kinds of slash separate: "a\b/c.log" gives "c.log", and a path ending in a slash gives
  // "".
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The C library's ctime text without its line end, or "" when the time cannot be formatted.
std::string CTimeText() {
  std::time_t now = std::time(nullptr);
  char buffer[64];
  if (ctime_r(&now, buffer) == nullptr) return "";
  std::string text = buffer;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

int OpenForAppend(const std::string& path) { return OpenPrivateDescriptor(path.c_str(), true); }

// Appends bytes whole or not at all: a short write is taken back. 1 on success. The file's size is
// asked for only after a short write (every write appends at the end), so a line costs one call.
int AppendWhole(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Starts at what is already written, so a short write continues where it stopped.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could go on without progress.
    if (n <= 0) {
      struct stat now{};
      // If 60 of 100 bytes went into a file of 1000 before the error, its size is now 1060 and it
      // is cut back to 1000.
      if (done > 0 && fstat(fd, &now) == 0 && now.st_size >= static_cast<off_t>(done) &&
          ftruncate(fd, now.st_size - static_cast<off_t>(done)) != 0) {
        // The partial line stays; nothing more can be done about it.
      }
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  return 1;
}

void SetLoggingCheck(HWND window, int on) {
  // Without a window or a system menu there is nothing to tick, and the call does nothing.
  HMENU menu = window ? GetSystemMenu(window, FALSE) : nullptr;
  if (menu != nullptr) CheckMenuItem(menu, IDM_WIN_LOGGING, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void StopAfterFailure(WindowInfo* record) {
  if (record->logFile >= 0) close(record->logFile);
  record->logFile = -1;
  // The name has to be taken before logPath is cleared, which is also what marks logging as off.
  gFailedLogName = BaseName(record->logPath);
  gFailedLogWindow = record->hwnd;
  record->logPath.clear();
  SetLoggingCheck(record->hwnd, 0);
}

std::string DefaultLogPath(const WindowInfo* record) {
  std::string name;
  if (MakeLogFileName(record->name.c_str(), name, ".log") != 0) return "";
  // Joined without a separator, so gLogDir has to end in one.
  return gLogDir + name;
}

}  // namespace

// Returns 0 with the name in out, or 1 with out untouched when no usable name can be made.
int MakeLogFileName(const char* windowName, std::string& out, const char* extension) {
  std::string name = windowName ? windowName : "";
  std::string base;
  for (const FixedLogName& fixed : kFixedLogNames)
    if (CompareNoCase(name.c_str(), fixed.window) == 0) base = fixed.base;
  // A name starting with '#' is kept whole, blanks included: "#a b" becomes "#a_b.log". Other
  // names are reduced to their last word.
  if (base.empty()) base = !name.empty() && name[0] == '#' ? name : LastWord(name);
  if (base.empty()) return 1;
  for (size_t i = 0; i < base.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(base[i]);
    if (i == 0 && (c == '#' || c == '&' || c == '+')) continue;
    // Keeps ASCII letters, digits and dots. Slashes turn into '_', so the result is a plain file
    // name and cannot lead into another directory.
    if (!(std::isalnum(c) && c < 128) && c != '.') base[i] = '_';
  }
  // Cut before the extension is added, so the extension survives a long name.
  if (base.size() > kLogNameMax) base.resize(kLogNameMax);
  // A name the system keeps for a device gets a '_' more, at most three times.
  for (int tries = 0; tries < 3; ++tries) {
    // The extension is added unless the base already contains it.
    std::string name = base.find(extension) == std::string::npos ? base + extension : base;
    if (!IsDosDeviceName(name.c_str())) {
      out = name;
      return 0;
    }
    size_t at = base.find(extension);
    // Takes the extension off so that the '_' lands in front of it: if "CON.log" is refused, the
    // next attempt is "CON_.log".
    if (at != std::string::npos) base.erase(at);
    base += '_';
  }
  return 1;
}

std::string GetLogKey(const char* windowName, int wantValue) {
  std::string name = windowName ? windowName : "";
  std::string key = CompareNoCase(name.c_str(), "Status Window") == 0    ? "status"
                    : CompareNoCase(name.c_str(), "Message Window") == 0 ? "messages"
                                                                         : LastWord(name);
  // Callers that write the setting ask for the key; with wantValue they get the stored value, or
  // "" when there is none.
  if (!wantValue) return key;
  char value[kSettingsValueMax + 1];
  GetPrivateProfileString("logging", key.c_str(), "", value, sizeof value, gSettingsFile.c_str());
  return value;
}

// Expects logPath to be set already. On failure it returns 0 and leaves the path for the caller to
// clear.
int OpenLogFile(WindowInfo* record) {
  int fd = OpenForAppend(record->logPath);
  if (fd < 0) return 0;
  std::string stamp = CTimeText();
  std::string start = stamp.empty() ? std::string(kEol) + "Session Start" + kEol
                                    : std::string(kEol) + "Session Start: " + stamp + kEol;
  if (!AppendWhole(fd, start)) {
    close(fd);
    return 0;
  }
  if (gCloseLogsAfterWrite) {
    // The header is on file, and later writes find -1 and open the file again by its path.
    close(fd);
    fd = -1;
  }
  record->logFile = fd;
  return 1;
}

// Appends bytes (whole lines) whole or not at all, as WriteLogLine does; 1 when written.
static int WriteLogBytes(WindowInfo* record, const std::string& bytes) {
  int fd = record->logFile;
  if (fd < 0) {
    fd = OpenForAppend(record->logPath);
    // A log that can no longer be opened stops, told like a failed write, rather than losing every
    // later line in silence.
    if (fd < 0) {
      StopAfterFailure(record);
      return 0;
    }
  }
  if (!AppendWhole(fd, bytes)) {
    // Stored before stopping so that StopAfterFailure closes the descriptor, which may have been
    // opened just above.
    record->logFile = fd;
    StopAfterFailure(record);
    return 0;
  }
  // Read at each write, so a change of the option takes effect with the next line of a running
  // log.
  if (gCloseLogsAfterWrite) {
    close(fd);
    fd = -1;
  }
  record->logFile = fd;
  return 1;
}

// Writes the lines gathered for a window; 1 when there were none or they were written.
static int WritePendingLines(WindowInfo* record) {
  if (record->logPending.empty()) return 1;
  std::string bytes;
  // Emptied before writing, so lines that fail to be written are dropped and not tried again by a
  // later flush.
  bytes.swap(record->logPending);
  // Lines gathered for a log that has since stopped are discarded, and this counts as success.
  return record->logPath.empty() ? 1 : WriteLogBytes(record, bytes);
}

void CloseLogFile(WindowInfo* record) {
  // Must come first, so that the gathered lines stand before the closing line.
  WritePendingLines(record);
  if (record->logPath.empty()) return;  // the gathered lines could not be written: logging has stopped
  int fd = record->logFile >= 0 ? record->logFile : OpenForAppend(record->logPath);
  if (fd >= 0) {
    std::string stamp = CTimeText();
    std::string end = stamp.empty() ? std::string("Session Close") + kEol + kEol
                                    : "Session Close: " + stamp + kEol + kEol;
    AppendWhole(fd, end);
    close(fd);
  }
  // Logging stops even when the file could not be reached for the closing line.
  record->logFile = -1;
  record->logPath.clear();
}

int WriteLogLine(WindowInfo* record, const char* line) {
  // No text or no log is not an error, hence 1.
  if (line == nullptr || line[0] == '\0' || record->logPath.empty()) return 1;
  if (gLogBatching) {
    record->logPending += line;
    record->logPending += kEol;
    // Below 65536 gathered bytes nothing is written; the line that reaches that size sends the
    // whole batch out.
    return record->logPending.size() < kLogBatchMax ? 1 : WritePendingLines(record);
  }
  return WriteLogBytes(record, std::string(line) + kEol);
}

void BeginLogBatch() { gLogBatching = 1; }

void FlushLogBatches() {
  // Switched off before the report prints, so that a line logged by the report is written directly
  // and does not wait for another flush.
  gLogBatching = 0;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) WritePendingLines(w);
  // Follows the walk, so failures met while writing are included.
  ReportPendingLogFailure();
}

void ReportPendingLogFailure() {
  if (gFailedLogWindow == nullptr) return;
  HWND window = gFailedLogWindow;
  std::string name = gFailedLogName;
  // Cleared before printing: the message may itself be logged and fail, and that new failure must
  // not be wiped out.
  gFailedLogWindow = nullptr;
  gFailedLogName.clear();
  // The window may have been closed since the failure; the status window then shows the message.
  HWND target = FindWindowByHandle(window) ? window : gStatusWnd;
  PrintSeparated(target, "* Unable to write to log file '" + name + "', logging halted", gColourInfo);
}

// Stops a running log, or starts one. With interactive set it prints what it did and may ask for a
// file; with remember set it stores the file name.
void ToggleLogging(HWND window, int interactive, int remember, const char* file) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  const std::string key = GetLogKey(record->name.c_str(), 0);
  const char* settings = gSettingsFile.c_str();
  // A running log is stopped whatever file was passed, so changing files takes two calls.
  if (!record->logPath.empty()) {
    CloseLogFile(record);
    WriteSetting("logging", key.c_str(), "off", settings);
    SetLoggingCheck(window, 0);
    if (interactive) PrintSeparated(window, "* Logging for " + record->name + " halted", gColourInfo);
    return;
  }
  std::string path;
  std::string stored = GetLogKey(record->name.c_str(), 1);
  bool storedOn = CompareNoCase(stored.c_str(), "on") == 0, storedOff = CompareNoCase(stored.c_str(), "off") == 0;
  if (file != nullptr && file[0] != '\0') {
    // The word "on" asks for the default name. Anything else is stripped to its bare name and
    // placed in gLogDir.
    path = CompareNoCase(file, "on") == 0 ? DefaultLogPath(record) : gLogDir + BaseName(file);
  } else if (!stored.empty() && !storedOn && !storedOff) {
    path = gLogDir + BaseName(stored);
  } else if (storedOn || (stored.empty() && !interactive)) {
    path = DefaultLogPath(record);
  } else {
    // Puts the default path in the dialog's buffer; after the dialog, the chosen path is read from
    // the two buffers joined.
    std::snprintf(gFileBuf, kFileBufSize, "%s", DefaultLogPath(record).c_str());
    if (!RunFileDialog(window, FDM_SAVE | FDM_ANY_NAME, "Wyst Save as", 7)) return;
    path = std::string(gFileBuf) + gFileBuf2;
    record = FindWindowByHandle(window);  // the dialog ran the message loop
    if (record == nullptr) return;
  }
  std::string fileName = BaseName(path);
  // Also catches the empty path that results when no default name could be made. Nothing has been
  // changed at this point.
  if (fileName.empty() || fileName == "." || fileName == ".." || IsDosDeviceName(fileName.c_str())) return;
  record->logPath = path.substr(0, kLogPathMax);
  if (!OpenLogFile(record)) {
    // Must be undone, because a path left here would count as a running log.
    record->logPath.clear();
    PrintSeparated(window, "* Unable to open log file '" + fileName + "'", gColourInfo);
    WriteSetting("logging", key.c_str(), nullptr, settings);
    SetLoggingCheck(window, 0);
    return;
  }
  if (interactive) PrintSeparated(window, "* Logging " + record->name + " to '" + fileName + "'", gColourInfo);
  // The bare name is stored; a later call puts gLogDir in front of it.
  if (remember) WriteSetting("logging", key.c_str(), fileName.c_str(), settings);
  SetLoggingCheck(window, 1);
}

// Writes the buffer file contents; 1 when every write went through.
static int WriteBuffer(int fd, const WindowInfo* record) {
  std::string stamp = CTimeText();
  // The whole text is built in memory and appended in one go, so a failure does not leave half a
  // buffer in the file.
  std::string text = stamp.empty() ? "\r\nStart of " + record->name + " buffer\r\n"
                                   : "\r\nStart of " + record->name + " buffer: " + stamp + kEol;
  if (record->type == WT_QUERY && record->hwnd != nullptr) {
    char title[kSessionIdentMax + 1] = {};
    GetWindowText(record->hwnd, title, sizeof title);
    // A query's title is added when it contains an '@'.
    if (std::strchr(title, '@') != nullptr) text += std::string("Session Ident: ") + title + kEol;
  }
  for (const ListNode* row = record->rows; row != nullptr; row = row->next) {
    text += row->text;
    text += kEol;
  }
  text += stamp.empty() ? "End of " + record->name + " buffer\r\n\r\n"
                        : "End of " + record->name + " buffer    " + stamp + kEol + kEol;
  return AppendWhole(fd, text);
}

int WriteBufferFile(HWND window, const char* path) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 0;
  int fd = OpenForAppend(path);
  if (fd < 0) return 0;
  int ok = WriteBuffer(fd, record);
  // The close comes first in the condition so that it happens even after a failed write; an error
  // on closing counts as failure too.
  return close(fd) == 0 && ok;
}

void SaveBuffer(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  // An empty scrollback is refused with a beep before the dialog appears.
  if (record == nullptr || record->rows == nullptr) {
    MessageBeep(0);
    return;
  }
  std::snprintf(gFileBuf, kFileBufSize, "%s", DefaultLogPath(record).c_str());
  if (!RunFileDialog(window, FDM_SAVE | FDM_ANY_NAME, "Wyst Save Buffer", 7)) return;
  std::string path = std::string(gFileBuf) + gFileBuf2;
  record = FindWindowByHandle(window);  // the dialog ran the message loop
  if (record == nullptr) return;
  if (WriteBufferFile(window, path.c_str())) {
    PrintToWindow(gStatusWnd, "*** " + record->name + " buffer saved to file [" + path + "]", gColourInfo2);
  } else {
    PrintToWindow(gStatusWnd, "*** Error opening/writing to file [" + path + "]", gColourInfo2);
    MessageBeep(0);
  }
}

void ClearBuffer(HWND window, int listFlag, int pictureArg) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  if (record->type == WT_CUSTOM) {
    if (record->subType == WST_CUSTOM_LIST) {
      if (record->listWnd) SendMessage(record->listWnd, LB_RESETCONTENT, 0, 0);
      return;
    }
    // Without listFlag a window with a side list goes on to have its text cleared, and the list
    // keeps its entries.
    if (record->subType == WST_CUSTOM_SIDELIST && listFlag) {
      if (record->listWnd) SendMessage(record->listWnd, LB_RESETCONTENT, 0, 0);
      return;
    }
    // A custom window without a scroll bar is treated as a picture window and has no rows to free.
    if (record->scrollWnd == nullptr) {
      ClearPictureWindow(record, pictureArg);
      return;
    }
  }
  ListFree(record->rows);
  // The rows are gone, so pointer and count are reset before the scroll range is worked out and
  // the window repainted.
  record->rows = nullptr;
  record->rowCount = 0;
  UpdateScrollRange(record, 1);
  RECT area;
  GetTextArea(window, &area, 0);
  // The background is erased when no cached background exists.
  InvalidateRect(window, &area, record->bgCache == nullptr);
  UpdateWindow(window);
}
