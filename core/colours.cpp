// Colours: the palette of colour numbers, the named colour of each kind of text, [rgb] and [colours].
#include "core/colours.h"

#include "core/settings.h"
#include "platform/gdi.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Keeps two layers of colour state in globals: a table that gives each kind of text a number from
// 0 to 15, and a palette that turns such a number into a COLORREF. Both start from the constant
// tables here and are then overridden from the settings file. A lookup goes from name to number
// through GetColourByName or the cached gColour variables, then from number to colour through
// ColourOf. After the table changes, RefreshColourCache has to run, and after a change to table or
// palette UpdateControlBrushes as well, or the cached numbers and brushes go stale.
struct ColourDefault {
  const char* name;
  int colour;
};

// Row order is relied on by the colours dialog.
constexpr ColourDefault kColourDefaults[kNamedColourRows] = {
    {"Background", 0},   {"Action text", 6},  {"CTCP text", 4},   {"Highlight text", 5},
    {"Info text", 2},    {"Info2 text", 3},   {"Invite text", 3}, {"Join text", 3},
    {"Kick text", 3},    {"Mode text", 3},    {"Nick text", 3},   {"Normal text", 1},
    {"Notice text", 5},  {"Notify text", 2},  {"Other text", 6},  {"Own text", 1},
    {"Part text", 3},    {"Quit text", 2},    {"Topic text", 3},  {"Wallops text", 5},
    {"Whois text", 1},   {"Editbox", 0},      {"Editbox text", 1}, {"Listbox", 0},
    {"Listbox text", 1},
};
constexpr int kWhoisRow = 20;

// A COLORREF holds red in its low byte, so 0x7F0000 at number 2 is dark blue and 0x0000FF at
// number 4 is red.
constexpr COLORREF kDefaultPalette[kColourNumbers] = {
    0xFFFFFF, 0x000000, 0x7F0000, 0x009300, 0x0000FF, 0x00007F, 0x9C009C, 0x007FFC,
    0x00FFFF, 0x00FC00, 0x939300, 0xFFFF00, 0xFC0000, 0xFF00FF, 0x7F7F7F, 0xD2D2D2,
};
constexpr COLORREF kColour7LowDepth = 0x007F7F;

// The first characters must be identical and only ASCII letters are folded after that: "Ctcp text"
// matches "CTCP text", but "ctcp text" does not. The lookups stop at an empty row name before
// calling this.
bool SameColourName(const char* a, const char* b) {
  if (a[0] != b[0]) return false;
  for (size_t i = 1;; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// A C++ remainder takes the sign of the dividend, so negative results are moved up: -1 becomes 15,
// and 17 becomes 1.
int ReduceColour(long value) {
  long r = value % kColourNumbers;
  return static_cast<int>(r < 0 ? r + kColourNumbers : r);
}

}  // namespace

COLORREF gColourPalette[kPaletteSize] = {
    0xFFFFFF, 0x000000, 0x7F0000, 0x009300, 0x0000FF, 0x00007F, 0x9C009C, 0x007FFC, 0x00FFFF,
    0x00FC00, 0x939300, 0xFFFF00, 0xFC0000, 0xFF00FF, 0x7F7F7F, 0xD2D2D2, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x000000, 0x000000, 0xC0C0C0,
};
int gColourCount = kColourNumbers;
int gBitsPerPixel = 32;
COLORREF gWorkingPalette[kColourNumbers] = {};
ColourAssignment gColourAssignments[kColourRows] = {};

int gColourBackground = 0;
int gColourAction = 6;
int gColourCtcp = 4;
int gColourHighlight = 5;
int gColourInfo = 2;
int gColourInfo2 = 3;
int gColourNormal = 1;
int gColourOther = 6;
int gColourOwn = 1;
int gColourWhois = 1;
int gColourListbox = 0;
int gColourListboxText = 1;
HBRUSH gEditboxBrush = nullptr;
HBRUSH gListboxBrush = nullptr;

int DefaultColourOfRow(int row) { return row >= 0 && row < kNamedColourRows ? kColourDefaults[row].colour : 0; }

// Rows 25 to 29 keep an empty name, which is where the name lookups stop. The working numbers are
// reset to 0 along with the rest.
int InitColourAssignments() {
  for (int row = 0; row < kColourRows; ++row) {
    ColourAssignment& a = gColourAssignments[row];
    a = ColourAssignment{};
    if (row < kNamedColourRows) {
      std::snprintf(a.name, sizeof a.name, "%s", kColourDefaults[row].name);
      a.colour = kColourDefaults[row].colour;
    }
  }
  return kNamedColourRows;
}

int SetColourAssignmentsFromList(const char* list) {
  int count = 0;
  const char* p = list;
  while (p != nullptr && *p != '\0') {
    const char* comma = std::strchr(p, ',');
    size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    // An empty item ends the reading: "4,,7" sets row 0 and returns 1.
    if (length == 0) break;
    // Values beyond the last row are counted but not stored, so the returned count can exceed the
    // table size.
    if (count < kColourRows) gColourAssignments[count].colour = ReduceColour(std::atol(std::string(p, length).c_str()));
    ++count;
    p = comma ? comma + 1 : nullptr;
  }
  // With 24 values the number for "Listbox text" has landed in row 23. Copying from the bottom up
  // moves rows 20-23 to 21-24 without overwriting a value still to be moved, and row 20 then gets
  // its default of 1.
  if (count == kNamedColourRows - 1) {
    for (int row = kNamedColourRows - 1; row > kWhoisRow; --row)
      gColourAssignments[row].colour = gColourAssignments[row - 1].colour;
    gColourAssignments[kWhoisRow].colour = 1;
  }
  return count;
}

int FindColourRow(const char* name) {
  for (int row = 0; row < kColourRows && gColourAssignments[row].name[0] != '\0'; ++row)
    if (SameColourName(gColourAssignments[row].name, name)) return row;
  // An unknown name yields row 1, so the result can be used as an index unchecked, but it looks
  // the same as a real match on that row.
  return 1;
}

int GetColourByName(const char* name) {
  for (int row = 0; row < kColourRows && gColourAssignments[row].name[0] != '\0'; ++row)
    if (SameColourName(gColourAssignments[row].name, name)) return gColourAssignments[row].colour;
  // The fallback is the cached number, which lags behind the table until RefreshColourCache has
  // run.
  return gColourNormal;
}

void RefreshColourCache() {
  gColourBackground = GetColourByName("Background");
  gColourAction = GetColourByName("Action text");
  gColourCtcp = GetColourByName("Ctcp text");
  gColourHighlight = GetColourByName("Highlight text");
  gColourInfo = GetColourByName("Info text");
  gColourInfo2 = GetColourByName("Info2 text");
  gColourNormal = GetColourByName("Normal text");
  gColourOther = GetColourByName("Other text");
  gColourOwn = GetColourByName("Own text");
  gColourWhois = GetColourByName("Whois text");
  gColourListbox = GetColourByName("Listbox");
  gColourListboxText = GetColourByName("Listbox text");
}

// Palette entries 16 to 25 cannot be reached through this function, because 16 already wraps to 0.
COLORREF ColourOf(int number) { return gColourPalette[ReduceColour(number)]; }

COLORREF GetDefaultColour(HDC dc, int number) {
  if (number < 0 || number >= kColourNumbers) return 0;
  COLORREF colour = kDefaultPalette[number];
  if (number == 7 && gBitsPerPixel < 8) colour = kColour7LowDepth;
  // With a device context the result is the nearest colour that device can show, so it may differ
  // from the constant table.
  return dc != nullptr ? GetNearestColor(dc, colour) : colour;
}

int CanBitBlt() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 0;
  int caps = GetDeviceCaps(screen, RASTERCAPS);
  ReleaseDC(nullptr, screen);
  return (caps & RC_BITBLT) ? 1 : 0;
}

void ReadPaletteSettings(HDC screen) {
  for (int number = 0; number < kColourNumbers; ++number) {
    char key[8], value[kSettingsTextSize];
    std::snprintf(key, sizeof key, "n%d", number);
    GetPrivateProfileString("rgb", key, "", value, sizeof value, gSettingsFile.c_str());
    // An absent key leaves the entry alone, so the defaults must be in the palette before this
    // runs.
    if (value[0] == '\0') continue;
    // The mask clears the high byte, leaving a plain RGB value. Text that does not start with a
    // number reads as 0, black.
    COLORREF colour = static_cast<COLORREF>(std::strtoul(value, nullptr, 10)) & 0xFFFFFF;
    gColourPalette[number] = screen != nullptr ? GetNearestColor(screen, colour) : colour;
  }
}

void InitColourPalette() {
  constexpr int kSystemColours[] = {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT,
                                    COLOR_WINDOWFRAME, COLOR_BTNTEXT, COLOR_ACTIVEBORDER};
  for (int i = 0; i < 6; ++i) gColourPalette[kPaletteButtonFace + i] = GetSysColor(kSystemColours[i]);
  if (!CanBitBlt()) gColourPalette[kPaletteButtonFace] = 0xC0C0C0;
  HDC screen = GetDC(nullptr);
  // The depth has to be known before the loop below, since GetDefaultColour checks it for number
  // 7.
  gBitsPerPixel = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 32;
  for (int number = 0; number < kColourNumbers; ++number) gColourPalette[number] = GetDefaultColour(screen, number);
  gColourCount = kColourNumbers;
  for (int i = kColourNumbers; i < kPaletteButtonFace; ++i) gColourPalette[i] = gColourPalette[0];
  ReadPaletteSettings(screen);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
}

void SavePaletteSettings() {
  const char* file = gSettingsFile.c_str();
  WriteSetting("rgb", nullptr, nullptr, file);
  HDC screen = GetDC(nullptr);
  for (int number = 0; number < kColourNumbers; ++number) {
    // The default passes through the same nearest-colour step as at load time, so an untouched
    // entry compares equal and gets no key.
    if (gColourPalette[number] == GetDefaultColour(screen, number)) continue;
    char key[8], value[16];
    std::snprintf(key, sizeof key, "n%d", number);
    std::snprintf(value, sizeof value, "%lu", static_cast<unsigned long>(gColourPalette[number]));
    WriteSetting("rgb", key, value, file);
  }
  if (screen != nullptr) ReleaseDC(nullptr, screen);
}

void LoadColourAssignments() {
  InitColourAssignments();
  char value[kSettingsTextSize];
  GetPrivateProfileString("colours", "n0", "", value, sizeof value, gSettingsFile.c_str());
  // A list shorter than 24 values leaves the remaining rows at the defaults just set.
  if (value[0] != '\0') SetColourAssignmentsFromList(value);
  RefreshColourCache();
}

void SaveColourAssignments() {
  std::string list;
  // All 25 named rows are written, so the list is not mistaken for the 24-value layout when it is
  // loaded again.
  for (int row = 0; row < kNamedColourRows; ++row) {
    if (row > 0) list += ',';
    list += std::to_string(gColourAssignments[row].colour);
  }
  WriteSetting("colours", nullptr, nullptr, gSettingsFile.c_str());
  WriteSetting("colours", "n0", list.c_str(), gSettingsFile.c_str());
}

void UpdateControlBrushes() {
  // The two globals own their brushes, so a handle copied from them earlier is dead after this
  // call. Table and palette must both be current before the new ones are made.
  if (gEditboxBrush != nullptr) DeleteObject(gEditboxBrush);
  if (gListboxBrush != nullptr) DeleteObject(gListboxBrush);
  gEditboxBrush = CreateSolidBrush(ColourOf(GetColourByName("Editbox")));
  gListboxBrush = CreateSolidBrush(ColourOf(GetColourByName("Listbox")));
}
