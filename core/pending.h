// Core operations of other modules that the frame calls before their code lands (stand-ins in
// core/pending_stubs.cpp).
#pragma once

#include "platform/window.h"

struct WindowInfo;

void ChooseFontForWindow(HWND window);
void ClearBuffer(HWND window, int mode, int repaint);
void SaveBuffer(HWND window);
void ToggleLogging(HWND window, int interactive, int mode, const char* fileName);
void ChooseBackgroundPicture(HWND window);
void RemoveBackgroundPicture(HWND window);
void SetBackgroundStyle(HWND window, int style);
void RenderBackground(WindowInfo* record, int mode);
void RealizeTopPalette(HWND window, HDC dc);
INT_PTR ColoursDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void LoadDragDropCommands();
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
