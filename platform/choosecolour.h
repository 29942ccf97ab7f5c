// The colour chooser: a modal dialog of red, green and blue values with a sample, filling a COLORREF.
#pragma once

#include "platform/gdi.h"
#include "platform/window.h"

#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_ENABLEHOOK 0x00000010u

#define IDC_COLOUR_RED 706
#define IDC_COLOUR_GREEN 707
#define IDC_COLOUR_BLUE 708
#define IDC_COLOUR_SAMPLE 709

// Called with WM_INITDIALOG (lParam the CHOOSECOLOR) once the chooser is set up, then with every message
// the chooser gets; nonzero keeps the chooser from handling the message itself.
using LPCCHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;       // unused
  COLORREF rgbResult;   // in with CC_RGBINIT; out on OK
  COLORREF* lpCustColors;  // sixteen colours, kept as given
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;  // unused
};
using CHOOSECOLORA = CHOOSECOLOR;

// Runs the chooser modally; TRUE with rgbResult filled on OK, FALSE on Cancel or failure.
BOOL ChooseColor(CHOOSECOLOR* choice);
