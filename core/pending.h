// Core operations of other modules that the frame calls before their code lands (stand-ins in
// core/pending_stubs.cpp).
#pragma once

#include "platform/window.h"
// The input line, keys, mouse actions, selection and dropped files, which older callers reach from here.
#include "core/input.h"

struct WindowInfo;

void ChooseBackgroundPicture(HWND window);
void RemoveBackgroundPicture(HWND window);
void SetBackgroundStyle(HWND window, int style);
void RenderBackground(WindowInfo* record, int mode);
void RealizeTopPalette(HWND window, HDC dc);
INT_PTR ColoursDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The colour-number popup of the input line: null while closed.
extern HWND gColourPopup;
void ShowColourPopup(HWND edit, int kind);  // kind 1 an input line, 2 a dialog's edit box
// Whether an alias of that name exists (the interpreter's FindAlias), for the function keys.
int HasAlias(const char* name);
