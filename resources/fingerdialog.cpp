// Dialog template of the finger prompt.
#include "resources/fingerdialog.h"

#include "platform/controls.h"

// Describes the finger prompt as constant data and hands it to the platform: the item table feeds
// the template, and the template is registered under IDD_FINGER_DIALOG.
static constexpr DialogItemTemplate kFingerItems[] = {
    {"static", -1, "&Finger:", SS_LEFT, 7, 9, 30, 9, 0},
    {"combobox", IDC_FINGER_TARGET, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 40, 7, 130, 90, 0},
    {"static", IDC_FINGER_EXAMPLE, "", SS_LEFT | SS_NOPREFIX, 40, 24, 130, 9, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 178, 6, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 178, 23, 46, 14, 0},
    {"button", IDC_FINGER_DELETE, "&Delete", BS_PUSHBUTTON | WS_TABSTOP, 178, 40, 46, 14, 0},
};

// The item count comes from the table's size, so a row added to kFingerItems is counted without a
// change here.
const DialogTemplate kFingerDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 231, 61, "Finger",
                                      nullptr, 0, kFingerItems,
                                      static_cast<int>(sizeof kFingerItems / sizeof kFingerItems[0])};

void RegisterFingerDialog() { RegisterDialogResource(MAKEINTRESOURCE(IDD_FINGER_DIALOG), &kFingerDialog); }
