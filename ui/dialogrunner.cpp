// The one runner of the program's modal dialogs.
#include "ui/ui.h"

#include "core/background.h"
#include "core/core.h"

// Runs a dialog resource modally, reports a failed open in a message box, calls RealizeTopPalette
// either way and returns the dialog's result or -1.
int RunModalDialog(HWND parent, int resource, DLGPROC procedure) {
  INT_PTR result = DialogBoxParam(gInstance, MAKEINTRESOURCE(resource), parent, procedure, 0);
  if (result == -1) MessageBox(nullptr, "Unable to open dialog", "System Error", MB_SYSTEMMODAL | MB_ICONERROR | MB_OK);
  RealizeTopPalette(nullptr, nullptr);
  return static_cast<int>(result);
}
