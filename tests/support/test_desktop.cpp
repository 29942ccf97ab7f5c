// A desktop of the test's own: its settings and applications folders in a temporary folder, naming a web
// browser and a mail program (small scripts that write their arguments to a file) as the defaults.
#include "support/test_desktop.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Points the process environment at a private desktop whose browser and mail program only record
// how they were started. StartTestDesktop writes the files, saves these variables and replaces
// them; the code under test then launches a recorder, TestProgramArguments waits for what it
// wrote, and StopTestDesktop puts the variables back. The saved values are matched to this array
// by index.
constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_DIRS", "BROWSER"};

bool WriteRecorder(const TestDesktop& desktop, const std::string& path) {
  const std::string args = desktop.dir.path + "/args";
  // Writing to a temporary name and then moving it keeps a reader from seeing half a file. Each
  // argument ends in a bar, so "-compose" and "mailto:a" give "-compose|mailto:a|", and a start
  // without arguments still gives "|".
  const std::string script =
      "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + args + ".tmp\"\nmv \"" + args + ".tmp\" \"" + args + "\"\n";
  return WriteWholeFile(path, script) && chmod(path.c_str(), 0700) == 0;
}

}  // namespace

bool StartTestDesktop(TestDesktop& desktop, bool defaults) {
  desktop.dir = MakeTempDir("desktop");
  if (desktop.dir.path.empty()) return false;
  const std::string& top = desktop.dir.path;
  std::error_code error;
  // Errors are not looked at here, because a missing folder makes a write below fail.
  std::filesystem::create_directories(top + "/config", error);
  std::filesystem::create_directories(top + "/share/applications", error);
  std::filesystem::create_directories(top + "/bin/mail", error);
  desktop.browser = top + "/bin/browser";
  desktop.mailProgram = top + "/bin/mail/mailer";
  // The mail entry has a second Exec in another group, so a reader that mixes up the groups gets
  // /nowhere.
  bool written = WriteRecorder(desktop, desktop.browser) && WriteRecorder(desktop, desktop.mailProgram) &&
                 WriteWholeFile(top + "/share/applications/wyst-test-browser.desktop",
                                "[Desktop Entry]\nType=Application\nName=Browser\nExec=" +
                                    desktop.browser + " %u\n") &&
                 WriteWholeFile(top + "/share/applications/wyst-test-mail.desktop",
                                "[Desktop Entry]\nType=Application\nName=Mail\nExec=" + desktop.mailProgram +
                                    " -compose %u\n[Desktop Action New]\nExec=/nowhere\n") &&
                 WriteWholeFile(top + "/config/mimeapps.list",
                                defaults ? "[Default Applications]\nx-scheme-handler/http=wyst-test-browser.desktop\n"
                                           "x-scheme-handler/https=wyst-test-browser.desktop\n"
                                           "text/html=wyst-test-browser.desktop\n"
                                           "x-scheme-handler/mailto=wyst-test-mail.desktop\n"
                                         : "[Default Applications]\n");
  // Saved before the changes below; `had` tells an unset variable from an empty one, so each can
  // be restored as it was.
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(kVariables[i]);
    desktop.had[i] = value != nullptr;
    desktop.saved[i] = value != nullptr ? value : "";
  }
  setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
  setenv("XDG_DATA_DIRS", (top + "/share").c_str(), 1);
  unsetenv("BROWSER");
  // Even when a write failed the environment is already switched, and StopTestDesktop is needed to
  // restore it.
  return written;
}

void StopTestDesktop(TestDesktop& desktop) {
  for (int i = 0; i < 3; ++i) {
    if (desktop.had[i]) setenv(kVariables[i], desktop.saved[i].c_str(), 1);
    else unsetenv(kVariables[i]);
  }
  RemoveTempDir(desktop.dir);
}

// The program runs on its own time, so this looks up to 500 times, 10 ms apart, about five seconds
// in all.
std::string TestProgramArguments(const TestDesktop& desktop) {
  for (int i = 0; i < 500; i++) {
    std::string got = ReadWholeFile(desktop.dir.path + "/args");
    if (!got.empty()) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}
