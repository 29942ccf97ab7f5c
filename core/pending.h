// Core operations of other modules that the frame calls before their code lands (stand-ins in
// core/pending_stubs.cpp).
#pragma once

#include "platform/window.h"

struct WindowInfo;

void ChooseBackgroundPicture(HWND window);
void RemoveBackgroundPicture(HWND window);
void SetBackgroundStyle(HWND window, int style);
void RenderBackground(WindowInfo* record, int mode);
void RealizeTopPalette(HWND window, HDC dc);
INT_PTR ColoursDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void LoadDragDropCommands();
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

// Input line, Tab completion, keys.
extern int gEnterPressed;  // the hook saw Enter in an input line
extern int gHelpContext;   // help context of the F1 key
int SubmitInputLine(HWND window, int mode);
void SaveTypedInput(HWND window);
void RecallOlderInput(HWND window);
void RecallNewerInput(HWND window);
void TabComplete(HWND window);
void ResetTabCompletion();
// Mouse actions and the text selection.
extern HWND gSelectionWnd;  // the text window in which the left button went down, null when none
void EndSelection(HWND window);
void OnTextMouseMove(HWND window, LPARAM point, WPARAM keys);
void OnTextButtonDown(HWND window, LPARAM point, WPARAM keys);
void OnTextButtonUp(HWND window, LPARAM point, WPARAM keys);
int OnTextDoubleClick(HWND window);
int OnListDoubleClick(HWND window);
int ShowWindowPopup(HWND window, LPARAM point);
void OnDropFiles(HWND window, WPARAM drop);

// The input line's last typed time and line, and the dropped-files lists, as start-up and shut-down
// set and free them.
void MarkLastInputTime();
void FreeLastInputLine();
void FreeDroppedFiles();
