// Dialog templates: the font chooser (resource 1543), the colours dialog and the colour-number popup.
#pragma once

#include "platform/window.h"

constexpr int IDD_FONT_CHOOSER = 1543;
constexpr int IDC_FONT_DEFAULT = 1027;        // "Set as default" check box
constexpr int IDC_FONT_DEFAULT_LABEL = 1028;  // what the default is for: "channel font", ...

extern const DialogTemplate kFontChooserDialog;

constexpr int IDD_COLOURS_DIALOG = 58;
constexpr int IDD_COLOUR_INDEX = 59;
constexpr int IDC_COLOUR_PREVIEW = 118;
constexpr int IDC_COLOUR_SWATCH_FIRST = 130;  // 130 to 145: colour numbers 0 to 15
constexpr int IDC_COLOUR_SWATCH_LAST = 145;
constexpr int IDC_COLOUR_ROW_LIST = 146;      // "Selected Item:"
constexpr int IDC_COLOUR_RESET = 147;
constexpr int IDC_DIALOG_HELP = 701;

extern const DialogTemplate kColoursDialog;
extern const DialogTemplate kColourIndexDialog;

// The address book.
constexpr int IDD_ADDRESS_BOOK_DIALOG = 52;
constexpr int IDC_ABOOK_MARKER = 120;
constexpr int IDC_ABOOK_NICK = 121;
constexpr int IDC_ABOOK_ADD = 122;
constexpr int IDC_ABOOK_DELETE = 123;
constexpr int IDC_ABOOK_NAME = 125;
constexpr int IDC_ABOOK_EMAIL = 127;
constexpr int IDC_ABOOK_SEND_MAIL = 128;
constexpr int IDC_ABOOK_WEBSITE = 130;
constexpr int IDC_ABOOK_VISIT = 131;
constexpr int IDC_ABOOK_ADDRESS = 133;
constexpr int IDC_ABOOK_CHAT = 134;
constexpr int IDC_ABOOK_NOTES = 137;

extern const DialogTemplate kAddressBookDialog;

// The URL list's match text and entry dialogs.
constexpr int IDD_URL_MATCH = 70;
constexpr int IDD_URL_ENTRY = 71;
constexpr int IDC_URL_MATCH_TEXT = 180;
constexpr int IDC_URL_ADDRESS = 269;
constexpr int IDC_URL_DESCRIPTION = 270;
constexpr int IDC_URL_GET_ACTIVE = 271;
constexpr int IDC_URL_MARKER = 272;

extern const DialogTemplate kUrlMatchDialog;
extern const DialogTemplate kUrlEntryDialog;

// Registers the templates with the platform, once per process.
void RegisterDialogs();
