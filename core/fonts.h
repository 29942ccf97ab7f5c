// Fonts of text windows: the [fonts] keys, the font size value form, creation and the font chooser.
#pragma once

#include "platform/types.h"

#include <string>

struct WindowInfo;

constexpr int kDefaultFontSize = 12;
constexpr const char* kDefaultFontFace = "FixedSys";

// During the font chooser its mode, 0 once shown and 1 when OK is chosen with "Set as default"; while
// SetWindowFont runs for such a choice, the mode again (1 channel, 2 query-like); else 0.
extern int gFontDefaultFlag;
// Set while a font chooser is open: only one opens at a time.
extern int gFontChooserBusy;

// Splits a size value into its weight (whole hundreds above 100) and its height.
void SplitFontSize(int value, int* weight, int* height);
// The [fonts] key a window reads at creation.
std::string FontKeyForWindow(const WindowInfo* record);
// Reads the window's [fonts] entry into its face and size value; returns 1.
int LoadWindowFont(WindowInfo* record);
// Makes the window's font from a face and size value and measures it; 0 leaves the record unchanged.
int CreateWindowFont(WindowInfo* record, const char* face, int size);
// Gives the font to the input line and list box and lays the window out again.
void ApplyWindowFont(WindowInfo* record);
// Sets, applies and stores a window's font; 0 without a record or when the font cannot be made.
int SetWindowFont(HWND window, const char* face, int size);
// Shows the font chooser; mode is the window type, or -1 to only return the choice. 1 on OK, with face
// and *size replaced (and, unless mode is -1, the owner's font set); 0 on Cancel or while one is open.
int ChooseWindowFont(HWND owner, std::string& face, int* size, int mode);
// The chooser for a text window's own font; beeps for a window without a record.
void ChooseFontForWindow(HWND window);
// The chooser's hook: the "Set as default" label or none, the sample text, the placement.
UINT_PTR FontChooserHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A font of the window's face and size with bold (700, or 400 for fonts heavier than 400) and underline.
HFONT CreateStyledFont(const WindowInfo* record, int bold, int underline);
inline HFONT CreateBoldFont(const WindowInfo* record) { return CreateStyledFont(record, 1, 0); }
