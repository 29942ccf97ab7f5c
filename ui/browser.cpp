// The web browser and the e-mail program: web and mail addresses are handed to the configured program,
// or to the desktop's opener, as one argument of a started process (never through a shell).
#include <spawn.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "platform/files.h"
#include "platform/window.h"
#include "ui/ui.h"

extern char** environ;

namespace {

constexpr size_t kProgramPathMax = 255;
const char kDesktopOpener[] = "xdg-open";

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; i++)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Starts program (searched in PATH when search is set) with the one argument; 1 when it started.
int StartProgram(const char* program, const std::string& argument, bool search) {
  std::string name = program;
  std::string given = argument;
  char* argv[] = {name.data(), given.data(), nullptr};
  pid_t child = 0;
  const int failed = search ? posix_spawnp(&child, program, nullptr, nullptr, argv, environ)
                            : posix_spawn(&child, program, nullptr, nullptr, argv, environ);
  return failed == 0 ? 1 : 0;
}

// An existing program path is kept; anything else empties it.
void KeepExistingProgram(std::string& path) {
  if (path.size() > kProgramPathMax) path.resize(kProgramPathMax);
  if (!path.empty() && !FileExists(path.c_str())) path.clear();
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

void FindBrowser() { KeepExistingProgram(gBrowser); }

void FindMailProgram(std::string& path) { KeepExistingProgram(path); }

int OpenUrl(const char* address) {
  const std::string url = BrowserAddress(address);
  if (url.empty()) {
    MessageBeep(0);
    return 0;
  }
  FindBrowser();
  if (!gBrowser.empty()) {
    if (StartProgram(gBrowser.c_str(), url, false)) return 1;
    gBrowser = "unknown";
    MessageBeep(0);
    return 0;
  }
  if (StartProgram(kDesktopOpener, url, true)) return 1;
  // No opener at all: the options dialog's URL page lets the user name a browser.
  MessageBeep(0);
  gOptionsPage = kOptionsUrlPage;
  if (gMainWnd != nullptr) PostMessage(gMainWnd, WM_COMMAND, IDM_OPTIONS, 0);
  return 0;
}

int SendMail(const char* address) {
  if (address == nullptr || *address == '\0') {
    MessageBeep(0);
    return 0;
  }
  const std::string url = std::string("mailto:") + address;
  if (!gMailProgram.empty()) {
    if (StartProgram(gMailProgram.c_str(), url, false)) return 1;
    MessageBeep(0);
    return 0;
  }
  return OpenUrl(url.c_str());
}
