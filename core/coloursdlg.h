// The colours dialog (the RGB value of each colour number and the number of each named colour, with a
// live preview) and the colour-number popup above an input line after Ctrl+K.
#pragma once

#include "platform/window.h"

extern int gColoursDlgSelection;  // the row selected in the dialog's list, kept between openings
extern HWND gColourPopup;         // null when no popup is open
extern HWND gColourPopupEdit;     // the edit control the popup types into

INT_PTR ColoursDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void PaintColourPreview(HWND dialog);
// The point is in the dialog's client coordinates.
void HitColourPreview(HWND dialog, POINT point);
void PickSwatchColour(HWND dialog, POINT point, int withChooser);
void DrawSwatchFrames(HWND dialog);
void ResetColours(HWND dialog);
UINT_PTR ColourChooserHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Mode 1: the input line of a text window; 2: other edit controls. 0 when a popup is already open.
int ShowColourPopup(HWND edit, int mode);
void PlaceColourPopup(HWND popup, HWND edit);
INT_PTR ColourPopupDlgProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);
