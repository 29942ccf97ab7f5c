// The font chooser: a modal dialog of faces, styles and sizes that fills a LOGFONT.
#pragma once

#include "platform/font.h"
#include "platform/window.h"

#define CF_SCREENFONTS 0x00000001u
#define CF_ENABLEHOOK 0x00000008u
#define CF_ENABLETEMPLATE 0x00000010u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_LIMITSIZE 0x00002000u
#define CF_FORCEFONTEXIST 0x00010000u

// Controls every chooser template holds; a template may add its own beside them.
#define IDC_CHOOSER_FACE_LABEL 1088
#define IDC_CHOOSER_STYLE_LABEL 1089
#define IDC_CHOOSER_SIZE_LABEL 1090
#define IDC_CHOOSER_SAMPLE_GROUP 1073
#define IDC_CHOOSER_SAMPLE 1092
#define IDC_CHOOSER_FACE 1136   // editable combo: the installed families
#define IDC_CHOOSER_STYLE 1137  // Regular, Bold, Italic, Bold Italic
#define IDC_CHOOSER_SIZE 1138   // editable combo: sizes in points

// Called with WM_INITDIALOG (lParam the CHOOSEFONT) once the chooser is set up, then with every message
// the chooser gets; nonzero keeps the chooser from handling the message itself.
using LPCFHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;            // unused: screen fonts only
  LOGFONT* lpLogFont;  // in with CF_INITTOLOGFONTSTRUCT; out on OK
  int iPointSize;      // out: tenths of a point
  DWORD Flags;
  COLORREF rgbColors;  // unused
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;  // with CF_ENABLETEMPLATE: a registered dialog resource
  HINSTANCE hInstance;
  LPSTR lpszStyle;  // unused
  WORD nFontType;   // unused
  int nSizeMin;     // with CF_LIMITSIZE: points
  int nSizeMax;
};
using CHOOSEFONTA = CHOOSEFONT;

// Runs the chooser modally; TRUE with the LOGFONT and iPointSize filled on OK, FALSE on Cancel or failure.
BOOL ChooseFont(CHOOSEFONT* choice);
