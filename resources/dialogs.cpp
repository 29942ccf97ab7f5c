// Dialog templates: the font chooser (resource 1543), the system chooser's controls and "Set as default";
// the colours dialog (58) and the colour-number popup (59).
#include "resources/dialogs.h"

#include "platform/choosefont.h"
#include "platform/controls.h"

static constexpr DialogItemTemplate kFontChooserItems[] = {
    {"static", IDC_CHOOSER_FACE_LABEL, "&Font:", SS_LEFT, 7, 7, 98, 9, 0},
    {"combobox", IDC_CHOOSER_FACE, "", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 7, 16, 98, 76, 0},
    {"static", IDC_CHOOSER_STYLE_LABEL, "Font st&yle:", SS_LEFT, 110, 7, 74, 9, 0},
    {"combobox", IDC_CHOOSER_STYLE, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 110, 16, 74, 76, 0},
    {"static", IDC_CHOOSER_SIZE_LABEL, "&Size:", SS_LEFT, 189, 7, 30, 9, 0},
    {"combobox", IDC_CHOOSER_SIZE, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 189, 16, 30, 76, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 225, 16, 45, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 225, 33, 45, 14, 0},
    {"button", IDC_FONT_DEFAULT, "Set as default", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 100, 98, 10, 0},
    {"static", IDC_FONT_DEFAULT_LABEL, "", SS_LEFT | SS_NOPREFIX, 17, 111, 88, 9, 0},
    {"button", IDC_CHOOSER_SAMPLE_GROUP, "Sample", BS_GROUPBOX, 110, 97, 116, 43, 0},
    {"static", IDC_CHOOSER_SAMPLE, "", SS_CENTER | SS_NOPREFIX, 118, 111, 100, 23, 0},
};

const DialogTemplate kFontChooserDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    276,
    150,
    "Font",
    nullptr,
    0,
    kFontChooserItems,
    static_cast<int>(sizeof kFontChooserItems / sizeof kFontChooserItems[0])};

// A colour swatch: a disabled owner-drawn list box holding one item, so mouse actions reach the dialog.
#define SWATCH(n, x, y)                                                                                     \
  {"listbox", IDC_COLOUR_SWATCH_FIRST + (n), "", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | \
                                                     WS_DISABLED,                                          \
   (x), (y), 12, 10, 0}
#define SWATCH_ROWS(x, y, step)                                                                              \
  SWATCH(0, (x), (y)), SWATCH(1, (x) + (step), (y)), SWATCH(2, (x) + 2 * (step), (y)),                      \
      SWATCH(3, (x) + 3 * (step), (y)), SWATCH(4, (x) + 4 * (step), (y)), SWATCH(5, (x) + 5 * (step), (y)), \
      SWATCH(6, (x) + 6 * (step), (y)), SWATCH(7, (x) + 7 * (step), (y)), SWATCH(8, (x), (y) + 13),           \
      SWATCH(9, (x) + (step), (y) + 13), SWATCH(10, (x) + 2 * (step), (y) + 13),                              \
      SWATCH(11, (x) + 3 * (step), (y) + 13), SWATCH(12, (x) + 4 * (step), (y) + 13),                         \
      SWATCH(13, (x) + 5 * (step), (y) + 13), SWATCH(14, (x) + 6 * (step), (y) + 13),                         \
      SWATCH(15, (x) + 7 * (step), (y) + 13)

static constexpr DialogItemTemplate kColoursItems[] = {
    {"static", IDC_COLOUR_PREVIEW, "", SS_BLACKFRAME, 7, 7, 206, 100, 0},
    SWATCH_ROWS(7, 114, 14),
    {"static", -1, "Selected Item:", SS_LEFT, 126, 113, 87, 9, 0},
    {"combobox", IDC_COLOUR_ROW_LIST, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 126, 123, 87, 120, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 146, 46, 14, 0},
    {"button", IDC_COLOUR_RESET, "&Reset", BS_PUSHBUTTON | WS_TABSTOP, 60, 146, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 114, 146, 46, 14, 0},
    {"button", IDC_DIALOG_HELP, "Help", BS_PUSHBUTTON | WS_TABSTOP, 167, 146, 46, 14, 0},
};

const DialogTemplate kColoursDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    220,
    167,
    "Colors",
    nullptr,
    0,
    kColoursItems,
    static_cast<int>(sizeof kColoursItems / sizeof kColoursItems[0])};

static constexpr DialogItemTemplate kColourIndexItems[] = {SWATCH_ROWS(2, 2, 13)};

const DialogTemplate kColourIndexDialog = {
    WS_POPUP | WS_BORDER,
    WS_EX_TOOLWINDOW,
    0,
    0,
    107,
    27,
    "",
    nullptr,
    0,
    kColourIndexItems,
    static_cast<int>(sizeof kColourIndexItems / sizeof kColourIndexItems[0])};

#undef SWATCH_ROWS
#undef SWATCH

// The address book (52): the Addresses page; the Who is? fields stay hidden until the tab strip shows
// their page.
static constexpr DialogItemTemplate kAddressBookItems[] = {
    {"static", -1, "Nickname:", SS_LEFT, 10, 10, 40, 9, 0},
    {"static", IDC_ABOOK_MARKER, "", SS_LEFT, 52, 10, 8, 8, 0},
    {"combobox", IDC_ABOOK_NICK, "", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 10, 20, 110, 80, 0},
    {"button", IDC_ABOOK_ADD, "&Add", BS_PUSHBUTTON | WS_TABSTOP, 126, 20, 40, 13, 0},
    {"button", IDC_ABOOK_DELETE, "Delete", BS_PUSHBUTTON | WS_TABSTOP, 170, 20, 40, 13, 0},
    {"static", -1, "Name:", SS_LEFT, 10, 40, 40, 9, 0},
    {"edit", IDC_ABOOK_NAME, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 52, 38, 158, 12, 0},
    {"static", -1, "Email:", SS_LEFT, 10, 56, 40, 9, 0},
    {"edit", IDC_ABOOK_EMAIL, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 52, 54, 114, 12, 0},
    {"button", IDC_ABOOK_SEND_MAIL, "Email", BS_PUSHBUTTON | WS_TABSTOP, 170, 54, 40, 12, 0},
    {"static", -1, "Website:", SS_LEFT, 10, 72, 40, 9, 0},
    {"edit", IDC_ABOOK_WEBSITE, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 52, 70, 114, 12, 0},
    {"button", IDC_ABOOK_VISIT, "Visit", BS_PUSHBUTTON | WS_TABSTOP, 170, 70, 40, 12, 0},
    {"static", -1, "Address:", SS_LEFT, 10, 88, 40, 9, 0},
    {"edit", IDC_ABOOK_ADDRESS, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 52, 86, 114, 12, 0},
    {"button", IDC_ABOOK_CHAT, "Chat", BS_PUSHBUTTON | WS_TABSTOP, 170, 86, 40, 12, 0},
    {"edit", IDC_ABOOK_NOTES, "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
     10, 104, 200, 50, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 64, 162, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 114, 162, 46, 14, 0},
    {"button", IDC_DIALOG_HELP, "Help", BS_PUSHBUTTON | WS_TABSTOP, 164, 162, 46, 14, 0},
};

const DialogTemplate kAddressBookDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    220,
    183,
    "Address Book",
    nullptr,
    0,
    kAddressBookItems,
    static_cast<int>(sizeof kAddressBookItems / sizeof kAddressBookItems[0])};

// The URL list's match text (70) and entry (71) dialogs.
static constexpr DialogItemTemplate kUrlMatchItems[] = {
    {"static", -1, "&Match text:", SS_LEFT, 7, 9, 44, 9, 0},
    {"edit", IDC_URL_MATCH_TEXT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 53, 7, 130, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 26, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 137, 26, 46, 14, 0},
};

const DialogTemplate kUrlMatchDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 190, 47, "Wyst Match URL", nullptr, 0,
    kUrlMatchItems, static_cast<int>(sizeof kUrlMatchItems / sizeof kUrlMatchItems[0])};

static constexpr DialogItemTemplate kUrlEntryItems[] = {
    {"static", -1, "&Description:", SS_LEFT, 7, 9, 44, 9, 0},
    {"edit", IDC_URL_DESCRIPTION, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 53, 7, 170, 12, 0},
    {"static", -1, "&Address:", SS_LEFT, 7, 25, 44, 9, 0},
    {"edit", IDC_URL_ADDRESS, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 53, 23, 170, 12, 0},
    {"static", -1, "&Marker:", SS_LEFT, 7, 41, 44, 9, 0},
    {"edit", IDC_URL_MARKER, "", WS_BORDER | WS_TABSTOP, 53, 39, 16, 12, 0},
    {"button", IDC_URL_GET_ACTIVE, "&Get Active URL", BS_PUSHBUTTON | WS_TABSTOP, 7, 58, 64, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 126, 58, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 177, 58, 46, 14, 0},
};

const DialogTemplate kUrlEntryDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 230, 79, "Wyst Add URL", nullptr, 0,
    kUrlEntryItems, static_cast<int>(sizeof kUrlEntryItems / sizeof kUrlEntryItems[0])};

void RegisterDialogs() {
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FONT_CHOOSER), &kFontChooserDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOURS_DIALOG), &kColoursDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOUR_INDEX), &kColourIndexDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_ADDRESS_BOOK_DIALOG), &kAddressBookDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_URL_MATCH), &kUrlMatchDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_URL_ENTRY), &kUrlEntryDialog);
}
