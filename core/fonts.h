// Fonts of text windows: the [fonts] keys, the font size value form, creation and the font chooser.
#pragma once

#include "platform/types.h"

#include <string>

struct WindowInfo;

constexpr int kDefaultFontSize = 12;
constexpr const char* kDefaultFontFace = "FixedSys";

// While SetWindowFont runs for a "Set as default" choice: the chooser's mode (1 channel, 2 query-like).
extern int gFontDefaultFlag;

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
int ChooseWindowFont(HWND owner, std::string& face, int* size, int mode);
void ChooseFontForWindow(HWND window);
// A font of the window's face and size with bold (700, or 400 for fonts heavier than 400) and underline.
HFONT CreateStyledFont(const WindowInfo* record, int bold, int underline);
inline HFONT CreateBoldFont(const WindowInfo* record) { return CreateStyledFont(record, 1, 0); }
