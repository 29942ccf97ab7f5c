// Colours: the palette of colour numbers, the named colour of each kind of text, [rgb] and [colours].
#pragma once

#include "platform/types.h"

constexpr int kColourNumbers = 16;   // colour numbers 0-15
constexpr int kPaletteSize = 26;     // the numbers, four copies of 0, six system colours
constexpr int kColourRows = 30;      // rows of the assignment table
constexpr int kNamedColourRows = 25;
constexpr int kColourNameSize = 20;

// Palette entries after the colour numbers.
constexpr int kPaletteButtonFace = 20;
constexpr int kPaletteButtonShadow = 21;
constexpr int kPaletteButtonHighlight = 22;
constexpr int kPaletteWindowFrame = 23;
constexpr int kPaletteButtonText = 24;
constexpr int kPaletteActiveBorder = 25;

extern COLORREF gColourPalette[kPaletteSize];
extern int gColourCount;  // 16 once the palette is built; colour codes are reduced modulo it
extern int gBitsPerPixel;
extern COLORREF gWorkingPalette[kColourNumbers];  // the colours dialog's copy

// One named colour: the number in use and the number being edited in the colours dialog.
struct ColourAssignment {
  char name[kColourNameSize];  // empty ends the table
  int colour;
  int working;
};
// Row order is fixed: the colours dialog takes "Editbox" and the three rows after it by position.
extern ColourAssignment gColourAssignments[kColourRows];

// Cached numbers of the rows the printing code reads directly (refreshed by RefreshColourCache).
extern int gColourBackground;
extern int gColourAction;
extern int gColourCtcp;
extern int gColourHighlight;
extern int gColourInfo;
extern int gColourInfo2;
extern int gColourNormal;
extern int gColourOther;
extern int gColourOwn;
extern int gColourWhois;
extern int gColourListbox;
extern int gColourListboxText;
// Solid brushes of "Editbox" and "Listbox" for input lines and list boxes.
extern HBRUSH gEditboxBrush;
extern HBRUSH gListboxBrush;

int InitColourAssignments();
// The number a named row starts with.
int DefaultColourOfRow(int row);
// Reads [colours] n0 into the table (see SetColourAssignmentsFromList) and refreshes the cache.
void LoadColourAssignments();
// Stores a comma list of colour numbers in the table rows in order; a list of exactly 24 values is
// the older layout without "Whois text". Numbers are reduced to 0-15. Returns how many were read.
int SetColourAssignmentsFromList(const char* list);
void SaveColourAssignments();
void InitColourPalette();
void ReadPaletteSettings(HDC screen);
void SavePaletteSettings();
COLORREF GetDefaultColour(HDC dc, int number);
int CanBitBlt();
// The number of a named row; the first character must match exactly, the rest ignores case.
int GetColourByName(const char* name);
int FindColourRow(const char* name);
void RefreshColourCache();
void UpdateControlBrushes();
// The palette entry of a colour number, reduced into 0-15.
COLORREF ColourOf(int number);

// Closes the colour-number popup of the input line (posted as WMU_CLOSE_COLOUR_POPUP).
void CloseColourPopup();
