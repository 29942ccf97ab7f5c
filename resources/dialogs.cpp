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

// The channels folder.
static constexpr DialogItemTemplate kChannelsFolderItems[] = {
    {"static", -1, "Enter name of &channel to join:", SS_LEFT, 7, 7, 150, 9, 0},
    {"edit", IDC_FOLDER_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 17, 150, 12, 0},
    {"listbox", IDC_FOLDER_LIST, "",
     LBS_SORT | LBS_EXTENDEDSEL | LBS_USETABSTOPS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL |
         WS_HSCROLL | WS_TABSTOP,
     7, 33, 150, 100, 0},
    {"button", IDC_FOLDER_ADD, "&Add", BS_PUSHBUTTON | WS_TABSTOP, 163, 33, 45, 14, 0},
    {"button", IDC_FOLDER_EDIT_ENTRY, "&Edit", BS_PUSHBUTTON | WS_TABSTOP, 163, 50, 45, 14, 0},
    {"button", IDC_FOLDER_DELETE, "&Delete", BS_PUSHBUTTON | WS_TABSTOP, 163, 67, 45, 14, 0},
    {"button", IDOK, "&Join", BS_DEFPUSHBUTTON | WS_TABSTOP, 163, 5, 45, 14, 0},
    {"button", IDC_FOLDER_NAMES, "&Names", BS_PUSHBUTTON | WS_TABSTOP, 163, 90, 45, 14, 0},
    {"button", IDCANCEL, "OK", BS_PUSHBUTTON | WS_TABSTOP, 163, 119, 45, 14, 0},
    {"button", IDC_FOLDER_ON_CONNECT, "&Pop up folder on connect", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 138, 150, 10, 0},
};

const DialogTemplate kChannelsFolderDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    215,
    154,
    "Channels Folder",
    nullptr,
    0,
    kChannelsFolderItems,
    static_cast<int>(sizeof kChannelsFolderItems / sizeof kChannelsFolderItems[0])};

// Channel central. The mode boxes do not toggle by themselves: only an operator's clicks change them.
static constexpr DialogItemTemplate kChannelCentralItems[] = {
    {"static", -1, "Topi&c:", SS_LEFT, 7, 9, 24, 9, 0},
    {"edit", IDC_CENTRAL_TOPIC, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 33, 7, 220, 12, 0},
    {"button", IDC_CENTRAL_INVITE, "&Invite only", BS_CHECKBOX | WS_TABSTOP, 7, 25, 80, 10, 0},
    {"button", IDC_CENTRAL_LIMIT, "&Limit to:", BS_CHECKBOX | WS_TABSTOP, 7, 38, 45, 10, 0},
    {"edit", IDC_CENTRAL_LIMIT_TEXT, "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 53, 37, 25, 12, 0},
    {"static", -1, "users", SS_LEFT, 81, 39, 25, 9, 0},
    {"button", IDC_CENTRAL_PRIVATE, "&Private", BS_CHECKBOX | WS_TABSTOP, 7, 52, 80, 10, 0},
    {"button", IDC_CENTRAL_SECRET, "&Secret", BS_CHECKBOX | WS_TABSTOP, 7, 65, 80, 10, 0},
    {"button", IDC_CENTRAL_KEY, "&Key:", BS_CHECKBOX | WS_TABSTOP, 120, 25, 32, 10, 0},
    {"edit", IDC_CENTRAL_KEY_TEXT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 153, 24, 100, 12, 0},
    {"button", IDC_CENTRAL_MODERATED, "&Moderated", BS_CHECKBOX | WS_TABSTOP, 120, 39, 120, 10, 0},
    {"button", IDC_CENTRAL_NOEXTERNAL, "&No external messages", BS_CHECKBOX | WS_TABSTOP, 120, 52, 120, 10, 0},
    {"button", IDC_CENTRAL_TOPICLOCK, "Only ops change &Topic", BS_CHECKBOX | WS_TABSTOP, 120, 65, 120, 10, 0},
    {"static", IDC_CENTRAL_BANS_LABEL, "", SS_LEFT, 7, 80, 200, 9, 0},
    {"listbox", IDC_CENTRAL_BANS, "",
     LBS_EXTENDEDSEL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 7, 90,
     246, 70, 0},
    {"button", IDC_CENTRAL_APPLY, " &Apply Changes", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 165, 70, 14, 0},
    {"button", IDC_CENTRAL_UNBAN, "&Unban", BS_PUSHBUTTON | WS_TABSTOP, 95, 165, 70, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 183, 165, 70, 14, 0},
    {"static", IDC_CENTRAL_STATUS, "You are a Channel Operator and can change these settings", SS_LEFT, 7, 184, 246, 9, 0},
};

const DialogTemplate kChannelCentralDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    260,
    198,
    "Channel Central",
    nullptr,
    0,
    kChannelCentralItems,
    static_cast<int>(sizeof kChannelCentralItems / sizeof kChannelCentralItems[0])};

// The list channels dialog; the hide options stand at its bottom, cut off while they are locked.
static constexpr DialogItemTemplate kListChannelsItems[] = {
    {"static", -1, "&Using file:", SS_LEFT, 7, 9, 42, 9, 0},
    {"combobox", IDC_LIST_FILE, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 52, 7, 130, 80, 0},
    {"button", IDC_LIST_FILE_REMOVE, "", BS_PUSHBUTTON, 184, 8, 8, 10, 0},
    {"static", -1, "&Match text:", SS_LEFT, 7, 26, 42, 9, 0},
    {"combobox", IDC_LIST_MATCH, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 52, 24, 130, 80, 0},
    {"button", IDC_LIST_MATCH_REMOVE, "", BS_PUSHBUTTON, 184, 25, 8, 10, 0},
    {"button", IDC_LIST_TOPICS, "Match text in &topics", BS_AUTOCHECKBOX | WS_TABSTOP, 52, 41, 130, 10, 0},
    {"button", IDC_LIST_NOSORT, "Do not &sort channel list", BS_AUTOCHECKBOX | WS_TABSTOP, 52, 54, 130, 10, 0},
    {"static", -1, "Number of people on a channel:", SS_LEFT, 7, 70, 120, 9, 0},
    {"static", -1, "mi&n:", SS_LEFT, 52, 83, 16, 9, 0},
    {"edit", IDC_LIST_MIN, "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 70, 81, 25, 12, 0},
    {"static", -1, "ma&x:", SS_LEFT, 105, 83, 16, 9, 0},
    {"edit", IDC_LIST_MAX, "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 123, 81, 25, 12, 0},
    {"button", IDC_LIST_GET, "&Get List!", BS_PUSHBUTTON | WS_TABSTOP, 200, 7, 50, 14, 0},
    {"button", IDC_LIST_APPLY, "&Apply", BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 24, 50, 14, 0},
    {"button", IDOK, "OK", BS_PUSHBUTTON | WS_TABSTOP, 200, 41, 50, 14, 0},
    {"button", IDC_LIST_LOCK, "Loc&k", BS_PUSHBUTTON | WS_TABSTOP, 200, 81, 50, 14, 0},
    {"button", IDC_LIST_HIDE, "&Hide channels which match these criteria:", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 104, 200, 10, 0},
    {"edit", IDC_LIST_HIDE_TEXT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 17, 117, 190, 12, 0},
    {"button", IDC_LIST_HIDE_NONALNUM, "Hide non-al&phanumeric channels", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 133, 200, 10, 0},
};

const DialogTemplate kListChannelsDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    258,
    150,
    "Wyst Channel List Options",
    nullptr,
    0,
    kListChannelsItems,
    static_cast<int>(sizeof kListChannelsItems / sizeof kListChannelsItems[0])};

static constexpr DialogItemTemplate kListLockItems[] = {
    {"static", IDC_LOCK_PROMPT, "Enter a password to lock the \"Hide\" options.", SS_LEFT, 7, 7, 160, 9, 0},
    {"static", -1, "&Password:", SS_LEFT, 7, 23, 40, 9, 0},
    {"edit", IDC_LOCK_PASSWORD, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 21, 80, 12, 0},
    {"static", IDC_LOCK_CONFIRM_LABEL, "Confirm:", SS_LEFT, 7, 39, 40, 9, 0},
    {"edit", IDC_LOCK_CONFIRM, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 37, 80, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 137, 20, 40, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 137, 37, 40, 14, 0},
};

const DialogTemplate kListLockDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    184,
    58,
    "Lock",
    nullptr,
    0,
    kListLockItems,
    static_cast<int>(sizeof kListLockItems / sizeof kListLockItems[0])};

void RegisterDialogs() {
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FONT_CHOOSER), &kFontChooserDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOURS_DIALOG), &kColoursDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOUR_INDEX), &kColourIndexDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CHANNELS_FOLDER_DIALOG), &kChannelsFolderDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CHANNEL_CENTRAL_DIALOG), &kChannelCentralDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_LIST_CHANNELS_DIALOG), &kListChannelsDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_LIST_LOCK_DIALOG), &kListLockDialog);
}
