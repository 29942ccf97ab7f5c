// The address book's Options page: the e-mail program's path on a button, chosen or emptied by a click
// and kept on OK when the program exists.
#include <cstdio>
#include <string>

#include "core/config.h"
#include "core/settings.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

namespace {

// The path itself: the button's text gets 0x01 for its first "&" while the page is hidden.
std::string gShownMailProgram;

void ShowMailProgram(HWND dialog, const std::string& path) {
  gShownMailProgram = path;
  SetDlgItemText(dialog, IDC_ABOOK_MAIL_PROGRAM, path.c_str());
}

}  // namespace

void FillAddressOptionsPage(HWND dialog) {
  SettleMailProgram();
  ShowMailProgram(dialog, gMailProgram);
}

void ApplyAddressOptionsPage(HWND) {
  gMailProgram = gShownMailProgram;
  FindMailProgram(gMailProgram);
}

int OnAddressOptionsCommand(HWND dialog, int id, int) {
  if (id != IDC_ABOOK_MAIL_PROGRAM) return 0;
  if (!gShownMailProgram.empty()) {
    ShowMailProgram(dialog, "");
    return 1;
  }
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s*.exe", gProgramDir.c_str());
  gFileBuf2[0] = '\0';
  if (RunFileDialog(dialog, FDM_OPEN, "Wyst Email Program", 30) <= 0 || gFileBuf2[0] == '\0') return 1;
  // The path keeps its case: names differ by case on this system.
  std::string path = gFileBuf;
  if (!path.empty() && path.back() != '/') path += '/';
  ShowMailProgram(dialog, path + gFileBuf2);
  return 1;
}
