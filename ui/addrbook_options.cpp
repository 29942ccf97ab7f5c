// The address book's Options page: the e-mail program's path on a button, chosen or emptied by a click
// and kept on OK when the program exists.
#include <cstdio>
#include <string>

#include "core/config.h"
#include "core/settings.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

void FillAddressOptionsPage(HWND dialog) { SetDlgItemText(dialog, IDC_ABOOK_MAIL_PROGRAM, gMailProgram.c_str()); }

void ApplyAddressOptionsPage(HWND dialog) {
  gMailProgram = AddressItemText(dialog, IDC_ABOOK_MAIL_PROGRAM, 0);
  FindMailProgram(gMailProgram);
}

int OnAddressOptionsCommand(HWND dialog, int id, int) {
  if (id != IDC_ABOOK_MAIL_PROGRAM) return 0;
  if (!AddressItemText(dialog, id, 0).empty()) {
    SetDlgItemText(dialog, id, "");
    return 1;
  }
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s*.exe", gProgramDir.c_str());
  gFileBuf2[0] = '\0';
  if (RunFileDialog(dialog, FDM_OPEN, "Wyst Email Program", 30) <= 0 || gFileBuf2[0] == '\0') return 1;
  // The path keeps its case: names differ by case on this system.
  std::string path = gFileBuf;
  if (!path.empty() && path.back() != '/') path += '/';
  SetDlgItemText(dialog, id, (path + gFileBuf2).c_str());
  return 1;
}
