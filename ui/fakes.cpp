// Stand-ins for the interface bars and dialogs until their own code is built: each does nothing harmful
// (no window, no dialog) and notes its call for the tests.
#include "ui/ui.h"
#include "core/util.h"

INT_PTR FingerDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
