// Dialog templates: the font chooser (resource 1543), the system chooser's controls and "Set as default".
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

void RegisterDialogs() { RegisterDialogResource(MAKEINTRESOURCE(IDD_FONT_CHOOSER), &kFontChooserDialog); }
