// The web browser and the e-mail program, taken from the settings or asked of the desktop: web addresses
// go to the browser as one argument of a started process (never through a shell), mail addresses to the
// mail program through a typed /run line.
#include <spawn.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

extern char** environ;

namespace {

constexpr size_t kProgramPathMax = 255;
const char kDesktopOpener[] = "xdg-open";
const char kDesktopMailer[] = "xdg-email";

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; i++)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Starts the program with the one argument; 1 when it started.
int StartProgram(const char* program, const std::string& argument) {
  std::string name = program;
  std::string given = argument;
  char* argv[] = {name.data(), given.data(), nullptr};
  pid_t child = 0;
  return posix_spawn(&child, program, nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
}

// An existing program path is kept; anything else empties it.
void KeepExistingProgram(std::string& path) {
  if (path.size() > kProgramPathMax) path.resize(kProgramPathMax);
  if (!path.empty() && !FileExists(path.c_str())) path.clear();
}

// An empty path becomes the program the desktop names, else its own opener (found on the search path).
void AskDesktopWhenEmpty(std::string& path, std::string (*desktopProgram)(), const char* opener) {
  if (!path.empty()) return;
  path = desktopProgram();
  if (path.empty()) path = FindProgramOnPath(opener);
  if (path.size() > kProgramPathMax) path.clear();
}

bool HoldsBlankOrControl(const char* text) {
  for (; *text != '\0'; ++text)
    if (static_cast<unsigned char>(*text) <= ' ' || *text == '\x7f') return true;
  return false;
}

}  // namespace

std::string BrowserAddress(const char* address) {
  std::string url = address ? address : "";
  if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "ftp://") ||
      StartsWithNoCase(url, "mailto:"))
    return url.size() > std::strlen("mailto:") ? url : std::string();
  if (StartsWithNoCase(url, "www.")) return "http://" + url;
  if (StartsWithNoCase(url, "ftp.")) return "ftp://" + url;
  return {};
}

void FindBrowser() {
  KeepExistingProgram(gBrowser);
  AskDesktopWhenEmpty(gBrowser, DesktopWebBrowser, kDesktopOpener);
}

void FindMailProgram(std::string& path) {
  KeepExistingProgram(path);
  AskDesktopWhenEmpty(path, DesktopMailProgram, kDesktopMailer);
}

static bool sMailProgramUnsettled = false;

void FindMailProgramLater() {
  KeepExistingProgram(gMailProgram);
  sMailProgramUnsettled = gMailProgram.empty();
}

void SettleMailProgram() {
  if (!sMailProgramUnsettled) return;
  sMailProgramUnsettled = false;
  FindMailProgram(gMailProgram);
}

int OpenUrl(const char* address) {
  const std::string url = BrowserAddress(address);
  if (url.empty()) {
    MessageBeep(0);
    return 0;
  }
  FindBrowser();
  if (!gBrowser.empty()) {
    if (StartProgram(gBrowser.c_str(), url)) return 1;
    gBrowser = "unknown";
    MessageBeep(0);
    return 0;
  }
  // No browser and no opener at all: the options dialog's URL page lets the user name a browser.
  MessageBeep(0);
  gOptionsPage = kOptionsUrlPage;
  gBrowser = "unknown";
  if (gMainWnd != nullptr) PostMessage(gMainWnd, WM_COMMAND, IDM_OPTIONS, 0);
  return 0;
}

int SendMail(const char* address) {
  // A mail address holds no blank or control byte; one that does would add arguments to the /run line.
  if (address == nullptr || *address == '\0' || HoldsBlankOrControl(address)) {
    MessageBeep(0);
    return 0;
  }
  const std::string url = std::string("mailto:") + address;
  SettleMailProgram();
  if (gMailProgram.empty()) return OpenUrl(url.c_str());
  const std::string line = "/run " + gMailProgram + " " + url;
  return RunCommandLine(gStatusWnd, line.c_str(), "", LK_TYPED) == CR_ERROR ? 0 : 1;
}
