// Start-up and shut-down: the program's entry, its early and late start-up, the loop and the clean-up.
#include "core/startup.h"

#include <cstring>

#include "core/core.h"
#include "irc/irc.h"

HINSTANCE gInstance = nullptr;
std::string gVersion;
int gNewShell = 1;
int gStartConnect = 0;
std::string gStartChannels;
int gExiting = 0;
int gInputExtraHeight = 2;
int gTraySupported = 0;
int gWinsockReady = 0;
HMENU gMainMenu = nullptr;
HMENU gMainSubMenus[kMainSubMenuCount] = {};
HACCEL gAccelTable = nullptr;
HHOOK gKeyboardHook = nullptr;
HWND gMainWnd = nullptr;
HWND gMdiClient = nullptr;
HWND gAppActive = nullptr;
ListNode* gFlashPending = nullptr;
int gRepaintGuard = 0;

int gCommandLineNick = 0;
int gCommandLineAltNick = 0;
int gQuietClose = 0;

// ---------------------------------------------------------------------------------------------------
// Command line

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

static bool HasPrefix(const char* word, char second) {
  return word[0] == '-' && (word[1] | 0x20) == second;
}

void ParseCommandLineText(const char* commandLine, CommandLineRequest* request) {
  if (commandLine == nullptr || request == nullptr) return;
  const char* p = commandLine;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') break;
    const char* word = p;
    const char* end = word;
    while (*end != '\0' && !IsBlank(*end)) ++end;
    std::string text(word, end);
    p = end;
    if (text.size() == 2 && HasPrefix(word, 'd')) continue;
    if (word[0] == '#' || word[0] == '&' || word[0] == '+') {
      request->channels = text;
      request->connect = 1;
      continue;
    }
    std::string value = text.size() >= 2 ? text.substr(2) : std::string();
    if (HasPrefix(word, 'n')) {
      if (value.empty()) continue;
      size_t comma = value.find(',');
      std::string nick = value.substr(0, comma);
      if (!nick.empty()) request->nick = nick;
      if (comma != std::string::npos && comma + 1 < value.size()) request->altNick = value.substr(comma + 1);
      continue;
    }
    if (HasPrefix(word, 's')) {
      if (value.empty()) continue;
      request->server = value;
      request->connect = 1;
      continue;
    }
    if (HasPrefix(word, 'j')) {
      if (value.empty()) continue;
      request->channels = value;
      request->connect = 1;
      continue;
    }
    if (HasPrefix(word, 'p')) {
      if (value.empty() || request->channels.empty()) continue;
      request->channels += ' ';
      request->channels += value;
      request->connect = 1;
      continue;
    }
    // The settings file: "-i" and its value, or any other word. A value that opens a double quote runs
    // to the closing one, blanks included, and the next word begins after it.
    const char* start = HasPrefix(word, 'i') ? word + 2 : word;
    if (*start == '"') {
      const char* close = std::strchr(start + 1, '"');
      if (close == nullptr) {
        request->settingsFile = start + 1;
        break;
      }
      request->settingsFile.assign(start + 1, close);
      p = close + 1;
      continue;
    }
    if (start < end) request->settingsFile.assign(start, end);
  }
}

int WinMain(HINSTANCE, HINSTANCE, char*, int) { return 0; }
