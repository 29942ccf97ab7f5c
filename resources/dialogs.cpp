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

// The script editor (80), its find dialog (65), replace prompt (78) and order dialog (75). The page
// selector list box stays outside the visible area; the tab strip drives it.
static constexpr DialogItemTemplate kScriptEditorItems[] = {
    {"listbox", 104, "", LBS_NOTIFY | WS_TABSTOP, -200, -200, 40, 40, 0},
    {"static", 105, "Aliases", SS_CENTER | SS_NOTIFY, 4, 2, 40, 11, 0},
    {"static", 106, "Popups", SS_CENTER | SS_NOTIFY, 44, 2, 40, 11, 0},
    {"static", 107, "Remote", SS_CENTER | SS_NOTIFY, 84, 2, 40, 11, 0},
    {"static", 108, "Users", SS_CENTER | SS_NOTIFY, 124, 2, 40, 11, 0},
    {"static", 109, "Variables", SS_CENTER | SS_NOTIFY, 164, 2, 40, 11, 0},
    {"button", 118, "", BS_GROUPBOX, 2, 13, 396, 222, 0},
    {"static", 603, "Editing:", SS_LEFT | SS_NOPREFIX, 8, 20, 200, 9, 0},
    {"button", 605, "Find Text", BS_PUSHBUTTON | WS_TABSTOP, 270, 17, 48, 13, 0},
    {"button", 604, "Goto line", BS_PUSHBUTTON | WS_TABSTOP, 320, 17, 44, 13, 0},
    {"button", 606, "{ }", BS_PUSHBUTTON | WS_TABSTOP, 366, 17, 26, 13, 0},
    {"edit", 600, "", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_VSCROLL |
                          WS_HSCROLL | WS_BORDER | WS_TABSTOP, 4, 33, 392, 185, 0},
    {"static", 601, "Filename:", SS_LEFT | SS_NOPREFIX, 8, 222, 250, 9, 0},
    {"static", 602, "", SS_RIGHT | SS_NOPREFIX, 290, 222, 100, 9, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 130, 240, 45, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 180, 240, 45, 14, 0},
    {"button", IDC_DIALOG_HELP, "Help", BS_PUSHBUTTON | WS_TABSTOP, 230, 240, 45, 14, 0},
};

const DialogTemplate kScriptEditorDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 400, 258, "Script Editor", nullptr, 0,
    kScriptEditorItems, static_cast<int>(sizeof kScriptEditorItems / sizeof kScriptEditorItems[0])};

static constexpr DialogItemTemplate kFindItems[] = {
    {"static", -1, "Find &text:", SS_LEFT, 7, 9, 50, 9, 0},
    {"edit", 130, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 7, 120, 12, 0},
    {"static", -1, "Replace &with:", SS_LEFT, 7, 25, 50, 9, 0},
    {"edit", 131, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 23, 120, 12, 0},
    {"button", 132, "&Prompt before replacing text", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 41, 150, 10, 0},
    {"button", 133, "Find &Next", BS_DEFPUSHBUTTON | WS_TABSTOP, 188, 6, 50, 14, 0},
    {"button", 134, "Replace &All", BS_PUSHBUTTON | WS_TABSTOP, 188, 23, 50, 14, 0},
    {"button", IDOK, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 188, 40, 50, 14, 0},
};

const DialogTemplate kFindDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 245, 60, "Find Text",
                                    nullptr, 0, kFindItems, static_cast<int>(sizeof kFindItems / sizeof kFindItems[0])};

static constexpr DialogItemTemplate kReplacePromptItems[] = {
    {"static", 196, "", SS_CENTER | SS_NOPREFIX, 7, 7, 186, 20, 0},
    {"button", IDYES, "&Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 32, 42, 14, 0},
    {"button", IDNO, "&No", BS_PUSHBUTTON | WS_TABSTOP, 54, 32, 42, 14, 0},
    {"button", IDOK, "&All", BS_PUSHBUTTON | WS_TABSTOP, 101, 32, 42, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 148, 32, 45, 14, 0},
};

const DialogTemplate kReplacePromptDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 200, 53, "Replace", nullptr, 0, kReplacePromptItems,
    static_cast<int>(sizeof kReplacePromptItems / sizeof kReplacePromptItems[0])};

static constexpr DialogItemTemplate kOrderItems[] = {
    {"static", -1, "Process in this order:", SS_LEFT, 7, 7, 120, 9, 0},
    {"listbox", 131, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 18, 120, 90, 0},
    {"button", 132, "&Up", BS_PUSHBUTTON | WS_TABSTOP, 134, 18, 40, 14, 0},
    {"button", 133, "&Down", BS_PUSHBUTTON | WS_TABSTOP, 134, 36, 40, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 134, 94, 40, 14, 0},
};

const DialogTemplate kOrderDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 181, 115, "Order",
                                     nullptr, 0, kOrderItems, static_cast<int>(sizeof kOrderItems / sizeof kOrderItems[0])};

void RegisterDialogs() {
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FONT_CHOOSER), &kFontChooserDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOURS_DIALOG), &kColoursDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOUR_INDEX), &kColourIndexDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_SCRIPT_EDITOR_DIALOG), &kScriptEditorDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FIND_DIALOG), &kFindDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_REPLACE_PROMPT_DIALOG), &kReplacePromptDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_ORDER_DIALOG), &kOrderDialog);
}
