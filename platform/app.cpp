// Process-wide set-up of the platform layer: the toolkit application and the program's entry.
#include "platform/app.h"

#include "platform/internal.h"

#include <QApplication>

#include <string>

namespace {
int gArgc = 1;
char gArgv0[] = "wyst";
char* gArgv[] = {gArgv0, nullptr};
}  // namespace

BOOL PlatformInit(int argc, char** argv) {
  if (QApplication::instance() != nullptr) {
    InitWindowSystem();
    return TRUE;
  }
  (void)argc;
  if (argv != nullptr && argv[0] != nullptr) gArgv[0] = argv[0];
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
