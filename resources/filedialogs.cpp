// Dialog templates of the program's file dialog. Controls a layout does not show lie outside its area.
#include "resources/filedialogs.h"

#include "platform/controls.h"

namespace {

// Builds five layouts of one file dialog from shared groups of controls and registers them under
// their resource numbers. Macros expand to the common items, the arrays place them in a layout,
// Dialog() wraps each array in a template, and RegisterFileDialogs() hands over the addresses.
// Each layout contains the folder label, name field, file list, folders, types, drives, OK and
// Cancel, so code can look up these controls in any of them.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// LBS_SORT orders strings as they are added, so an entry's index need not match the order in which
// the files were found.
constexpr DWORD kListStyle = LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
// Has to exceed the width of the widest layout, now 274. The controls placed here still exist and
// can be filled and read; they are only out of view.
constexpr int kAway = 1000;  // x of the controls a layout hides

// N is deduced from the array, so the item count cannot drift from the contents. The template
// refers to the array rather than holding its items, so the array must live as long as the
// template; the ones here have static storage.
template <int N>
constexpr DialogTemplate Dialog(int cx, int cy, const DialogItemTemplate (&items)[N]) {
  return DialogTemplate{kDialogStyle, 0, 0, 0, cx, cy, "Open", nullptr, 0, items, N};
}

// Expands to three items without a trailing comma, which the array has to supply. The label stands
// right before the edit field because a static control's mnemonic moves the focus to the next
// control in item order.
#define FILE_NAME_AND_LIST(x, listStyle, listHeight)                                                       \
  {"static", -1, "File &name:", SS_LEFT, (x), 20, 100, 9, 0},                                              \
      {"edit", IDC_FILE_NAME, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, (x), 30, 100, 12, 0},          \
      {"listbox", IDC_FILE_LIST, "", (listStyle) | WS_BORDER, (x), 45, 100, (listHeight), 0}
// Has no LBS_SORT, unlike the file list, so folders stay in the order they are added. The list
// ends at 30 + 95 = 125, level with an 80 high file list (45 + 80).
#define FOLDERS(x)                                                                                         \
  {"static", -1, "&Folders:", SS_LEFT, (x), 20, 100, 9, 0},                                               \
      {"listbox", IDC_FILE_FOLDERS, "", LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP, (x), 30, \
       100, 95, 0}
// For a combo box the height of 90 includes the dropped list, so it may reach past the dialog's
// lower edge; closed, it takes up one line.
#define FILE_TYPES(x)                                                                                      \
  {"static", -1, "List files of &type:", SS_LEFT, (x), 130, 100, 9, 0},                                   \
      {"combobox", IDC_FILE_TYPES, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, (x), 140, 100, 90, 0}
#define DRIVES(x)                                                                                          \
  {"static", -1, "Dri&ves:", SS_LEFT, (x), 130, 100, 9, 0},                                               \
      {"combobox", IDC_FILE_DRIVES, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, (x), 140, 100, 90, 0}

// Columns are 100 wide with gaps of 7: the first spans 7 to 107, the second 114 to 214, and the
// buttons start at 221. SS_NOPREFIX makes an ampersand in a folder name show as itself.
constexpr DialogItemTemplate kOpenItems[] = {
    {"static", IDC_FILE_FOLDER_LABEL, "", SS_LEFT | SS_NOPREFIX, 7, 7, 260, 9, 0},
    FILE_NAME_AND_LIST(7, kListStyle, 80),
    FOLDERS(114),
    FILE_TYPES(7),
    DRIVES(114),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 221, 30, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 221, 47, 46, 14, 0},
};

// Folders and drives come first because item order is also tab order. They take the left column,
// and the file controls move out of view.
constexpr DialogItemTemplate kDirectoryItems[] = {
    {"static", IDC_FILE_FOLDER_LABEL, "", SS_LEFT | SS_NOPREFIX, 7, 7, 160, 9, 0},
    FOLDERS(7),
    DRIVES(7),
    FILE_NAME_AND_LIST(kAway, kListStyle, 80),
    FILE_TYPES(kAway),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 114, 30, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 114, 47, 46, 14, 0},
};

// LBS_EXTENDEDSEL allows several files to be selected, so the selection has to be read with the
// multiple-selection messages, not as one current index. The nick box is CBS_DROPDOWN and accepts
// typed text. ES_NUMBER only restricts typing to digits; whoever reads the packet size must still
// handle an empty or very large value.
constexpr DialogItemTemplate kDccSendItems[] = {
    {"static", IDC_FILE_FOLDER_LABEL, "", SS_LEFT | SS_NOPREFIX, 7, 7, 260, 9, 0},
    FILE_NAME_AND_LIST(7, kListStyle | LBS_EXTENDEDSEL, 80),
    FOLDERS(114),
    FILE_TYPES(7),
    DRIVES(114),
    {"button", IDOK, "&Send", BS_DEFPUSHBUTTON | WS_TABSTOP, 221, 30, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 221, 47, 46, 14, 0},
    {"static", -1, "&Nick:", SS_LEFT, 7, 160, 30, 9, 0},
    {"combobox", IDC_SEND_NICK, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 40, 158, 100, 90, 0},
    {"static", -1, "Selected:", SS_LEFT, 150, 160, 40, 9, 0},
    {"static", IDC_SEND_COUNT, "", SS_LEFT | SS_NOPREFIX, 192, 160, 75, 9, 0},
    {"static", -1, "Total Size:", SS_LEFT, 150, 172, 40, 9, 0},
    {"static", IDC_SEND_TOTAL, "", SS_LEFT | SS_NOPREFIX, 192, 172, 75, 9, 0},
    {"static", -1, "&Packet Size:", SS_LEFT, 7, 176, 45, 9, 0},
    {"edit", IDC_SEND_PACKET, "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 54, 174, 40, 12, 0},
    {"static", -1, "bytes", SS_LEFT, 97, 176, 25, 9, 0},
    {"button", IDC_SEND_MINIMISE, "&Minimize", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 192, 60, 10, 0},
    {"button", IDC_SEND_FAST, "F&ast Send", BS_AUTOCHECKBOX | WS_TABSTOP, 70, 192, 60, 10, 0},
    {"button", IDC_SEND_FILL_SPACES, "Fill Spa&ces", BS_AUTOCHECKBOX | WS_TABSTOP, 133, 192, 60, 10, 0},
};

constexpr DialogItemTemplate kListItems[] = {
    {"static", IDC_FILE_FOLDER_LABEL, "", SS_LEFT | SS_NOPREFIX, 7, 7, 160, 9, 0},
    FILE_NAME_AND_LIST(7, kListStyle, 140),
    FOLDERS(kAway),
    FILE_TYPES(kAway),
    DRIVES(kAway),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 114, 30, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 114, 47, 46, 14, 0},
};

// Spells out the name field and list because the macro fixes their width at 100 and these are 160
// wide. Changes to the macro's controls have to be repeated here.
constexpr DialogItemTemplate kWideListItems[] = {
    {"static", IDC_FILE_FOLDER_LABEL, "", SS_LEFT | SS_NOPREFIX, 7, 7, 220, 9, 0},
    {"static", -1, "File &name:", SS_LEFT, 7, 20, 160, 9, 0},
    {"edit", IDC_FILE_NAME, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 30, 160, 12, 0},
    {"listbox", IDC_FILE_LIST, "", kListStyle | WS_BORDER, 7, 45, 160, 140, 0},
    FOLDERS(kAway),
    FILE_TYPES(kAway),
    DRIVES(kAway),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 174, 30, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 174, 47, 46, 14, 0},
};

#undef FILE_NAME_AND_LIST
#undef FOLDERS
#undef FILE_TYPES
#undef DRIVES

// Sizes follow from the items: the buttons end at 221 + 46 = 267, and a margin of 7 gives 274.
const DialogTemplate kOpenDialog = Dialog(274, 160, kOpenItems);
const DialogTemplate kDirectoryDialog = Dialog(167, 160, kDirectoryItems);
const DialogTemplate kDccSendDialog = Dialog(274, 208, kDccSendItems);
const DialogTemplate kListDialog = Dialog(167, 192, kListItems);
const DialogTemplate kWideListDialog = Dialog(227, 192, kWideListItems);

}  // namespace

// Templates are passed by address, which stays valid because they are namespace-scope objects.
// Call this before opening a file dialog by number. A new layout needs an item array, a template
// and a line here.
void RegisterFileDialogs() {
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FILE_OPEN), &kOpenDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FILE_DIRECTORY), &kDirectoryDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FILE_DCC_SEND), &kDccSendDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FILE_LIST), &kListDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FILE_LIST2), &kWideListDialog);
}
