// Process-wide set-up of the platform layer: the toolkit application and the program's entry.
#include "platform/app.h"

#include "platform/internal.h"

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
int gArgc = 1;
char gArgv0[] = "wyst";
char* gArgv[] = {gArgv0, nullptr};

// The toolkit wants a private runtime folder and warns at every start when the session gives none
// (XDG_RUNTIME_DIR unset, as under su, ssh or a container): one of our own is made, mode 0700.
void EnsureRuntimeFolder() {
  const char* given = std::getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && given[0] != '\0') return;
  std::string folder = "/tmp/wyst-runtime-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  struct stat info {};
  // Another user's folder (or link) of that name is not taken: the toolkit then says so itself.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return;
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return;
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}
}  // namespace

BOOL PlatformInit(int argc, char** argv) {
  if (QApplication::instance() != nullptr) {
    InitWindowSystem();
    return TRUE;
  }
  (void)argc;
  if (argv != nullptr && argv[0] != nullptr) gArgv[0] = argv[0];
  EnsureRuntimeFolder();
  // The toolkit may keep argc and argv; hand it storage that lives as long as the process.
  new QApplication(gArgc, gArgv);
  if (QApplication::instance() == nullptr) return FALSE;
  QApplication::setQuitOnLastWindowClosed(false);
  InitWindowSystem();
  return TRUE;
}

int PlatformRunMain(int argc, char** argv, WinMainProc winMain) {
  if (!PlatformInit(argc, argv)) return 1;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (!commandLine.empty()) commandLine += ' ';
    if (word.find(' ') != std::string::npos) {
      commandLine += '"';
      commandLine += word;
      commandLine += '"';
    } else {
      commandLine += word;
    }
  }
  return winMain(reinterpret_cast<HINSTANCE>(1), nullptr, commandLine.data(), 1);
}
