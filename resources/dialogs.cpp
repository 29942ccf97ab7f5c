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


// ---- Setup dialog and server entry dialog ----
// Page controls are stored below the visible area with 0x01 where the mnemonic "&" goes; the tab strip
// moves each page into the frame when it is first shown.
#define CHECK(id, text, x, y, w) {"button", (id), (text), BS_AUTOCHECKBOX | WS_TABSTOP, (x), (y), (w), 10, 0}
#define RADIO(id, text, x, y, w, first) \
  {"button", (id), (text), BS_AUTORADIOBUTTON | ((first) ? WS_GROUP | WS_TABSTOP : 0u), (x), (y), (w), 10, 0}
#define LABEL(id, text, x, y, w) {"static", (id), (text), SS_LEFT, (x), (y), (w), 9, 0}
#define EDIT(id, x, y, w, style) {"edit", (id), "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (style), (x), (y), (w), 12, 0}
#define GROUP(id, text, x, y, w, h) {"button", (id), (text), BS_GROUPBOX, (x), (y), (w), (h), 0}
#define PUSH(id, text, x, y, w) {"button", (id), (text), BS_PUSHBUTTON | WS_TABSTOP, (x), (y), (w), 14, 0}

static constexpr DialogItemTemplate kSetupItems[] = {
    {"listbox", 104, "", LBS_NOTIFY | WS_TABSTOP, 400, 10, 40, 40, 0},
    LABEL(105, "IRC Servers", 9, 6, 56),
    LABEL(106, "Local Info", 65, 6, 50),
    LABEL(107, "Options", 115, 6, 44),
    LABEL(108, "Identd", 159, 6, 40),
    LABEL(109, "Firewall", 199, 6, 44),
    GROUP(118, "", 5, 12, 290, 172),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 143, 190, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 195, 190, 48),
    PUSH(701, "Help", 247, 190, 48),
    // IRC Servers
    {"combobox", 119, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 300, 200, 120, 0},
    PUSH(120, "\x01" "Add", 216, 300, 40),
    PUSH(121, "\x01" "Edit", 216, 316, 40),
    PUSH(122, "\x01" "Delete", 216, 332, 40),
    PUSH(124, "\x01" "Sort", 216, 348, 40),
    {"button", 123, "Connect", BS_PUSHBUTTON | WS_TABSTOP, 10, 318, 70, 16, 0},
    LABEL(129, "\x01" "Full Name:", 10, 346, 60),
    EDIT(125, 75, 344, 135, 0),
    LABEL(130, "E-\x01" "Mail Address:", 10, 362, 60),
    EDIT(126, 75, 360, 135, 0),
    LABEL(131, "\x01" "Nickname:", 10, 378, 60),
    EDIT(127, 75, 376, 135, 0),
    LABEL(132, "Al\x01" "t Nickname", 10, 394, 60),
    EDIT(128, 75, 392, 135, 0),
    CHECK(133, "\x01" "Invisible mode", 75, 410, 100),
    // Local Info
    {"static", 135, "Wyst will try to fill in these values by itself, so leave them empty for now.", SS_LEFT, 10, 500, 250, 18, 0},
    LABEL(136, "\x01" "Local Host:", 10, 524, 50),
    EDIT(138, 62, 522, 190, 0),
    LABEL(137, "\x01" "IP Address:", 10, 540, 50),
    EDIT(139, 62, 538, 100, 0),
    GROUP(142, "On connect, always get:", 10, 558, 120, 40),
    CHECK(140, "Local \x01" "Host", 18, 570, 100),
    CHECK(141, "IP \x01" "Address", 18, 582, 100),
    GROUP(143, "Lookup method:", 140, 558, 112, 40),
    RADIO(144, "\x01" "Normal", 148, 570, 90, 1),
    RADIO(145, "\x01" "Server", 148, 582, 90, 0),
    // Options
    GROUP(147, "Connection:", 10, 700, 250, 62),
    CHECK(148, "\x01" "Connect on startup", 18, 712, 200),
    CHECK(149, "R\x01" "econnect on disconnection", 18, 724, 200),
    CHECK(150, "\x01" "Pop up setup dialog on startup", 18, 736, 200),
    CHECK(151, "\x01" "Move server to top of list on connect", 18, 748, 200),
    GROUP(152, "On connection failure:", 10, 766, 250, 52),
    CHECK(153, "\x01" "Retry:", 18, 779, 40),
    EDIT(154, 60, 778, 30, 0),
    LABEL(155, "time(s)", 94, 780, 30),
    LABEL(156, "\x01" "Delay:", 130, 780, 30),
    EDIT(157, 162, 778, 30, 0),
    LABEL(158, "seconds", 196, 780, 40),
    CHECK(160, "Try \x01" "next server in group", 18, 800, 150),
    LABEL(159, "De\x01" "fault Port:", 10, 826, 50),
    EDIT(161, 62, 824, 40, 0),
    // Identd
    CHECK(163, "\x01" "Enable Ident server", 10, 900, 150),
    GROUP(164, "Ident server", 10, 914, 200, 84),
    LABEL(165, "\x01" "User ID:", 18, 928, 60),
    EDIT(166, 80, 926, 80, 0),
    LABEL(167, "\x01" "System:", 18, 944, 60),
    EDIT(168, 80, 942, 80, 0),
    LABEL(169, "\x01" "Listen on port:", 18, 960, 60),
    EDIT(170, 80, 958, 40, 0),
    CHECK(171, "S\x01" "how Identd requests", 18, 974, 150),
    CHECK(172, "Enable \x01" "only when connecting", 18, 986, 150),
    // Firewall
    CHECK(174, "Use SOCKS \x01" "firewall", 10, 1100, 150),
    GROUP(175, "Server", 10, 1114, 170, 78),
    LABEL(176, "\x01" "Hostname:", 18, 1128, 45),
    EDIT(177, 65, 1126, 108, 0),
    LABEL(178, "\x01" "User ID:", 18, 1144, 45),
    EDIT(179, 65, 1142, 108, 0),
    LABEL(180, "Pass\x01" "word:", 18, 1160, 45),
    EDIT(181, 65, 1158, 108, ES_PASSWORD),
    LABEL(182, "\x01" "Port:", 18, 1176, 45),
    EDIT(183, 65, 1174, 40, 0),
    GROUP(184, "Protocol:", 188, 1114, 70, 40),
    RADIO(185, "Socks\x01" "4", 196, 1126, 55, 1),
    RADIO(186, "Socks\x01" "5", 196, 1138, 55, 0),
    CHECK(187, "Initiate \x01" "DCCs through firewall", 10, 1198, 150),
};

const DialogTemplate kSetupDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    300,
    210,
    "Wyst Setup",
    nullptr,
    0,
    kSetupItems,
    static_cast<int>(sizeof kSetupItems / sizeof kSetupItems[0])};

static constexpr DialogItemTemplate kServerEntryItems[] = {
    LABEL(-1, "&Description:", 7, 9, 50),
    EDIT(130, 60, 7, 150, 0),
    LABEL(-1, "IRC &Server:", 7, 25, 50),
    EDIT(131, 60, 23, 150, 0),
    LABEL(-1, "&Port(s):", 7, 41, 50),
    EDIT(132, 60, 39, 150, 0),
    LABEL(-1, "&Group:", 7, 57, 50),
    EDIT(133, 60, 55, 60, 0),
    LABEL(-1, "Pass&word:", 7, 73, 50),
    EDIT(134, 60, 71, 100, ES_PASSWORD),
    LABEL(-1, "Passwords are ONLY needed by special types of users.", 7, 89, 210),
    {"button", IDOK, "Add", BS_DEFPUSHBUTTON | WS_TABSTOP, 62, 104, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 114, 104, 48),
    PUSH(701, "Help", 166, 104, 48),
};

const DialogTemplate kServerEntryDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    220,
    124,
    "Wyst Add Server",
    nullptr,
    0,
    kServerEntryItems,
    static_cast<int>(sizeof kServerEntryItems / sizeof kServerEntryItems[0])};

// ---- Small prompts ----
static constexpr DialogItemTemplate kOnlineTimerItems[] = {
    CHECK(220, "&Online timer:", 7, 7, 70),
    LABEL(-1, "Current Timer:", 7, 22, 60),
    {"static", 225, "00:00:00", SS_LEFT | SS_NOPREFIX, 70, 22, 60, 9, 0},
    LABEL(-1, "Last Reset On:", 7, 34, 60),
    {"static", 224, "", SS_LEFT | SS_NOPREFIX, 70, 34, 120, 9, 0},
    RADIO(221, "Reset to &zero on connect", 7, 50, 110, 1),
    RADIO(222, "&Keep time until", 7, 62, 110, 0),
    PUSH(223, "&Reset", 140, 50, 48),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 80, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 92, 80, 48),
};
const DialogTemplate kOnlineTimerDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 200, 100,
                                           "Online Timer", nullptr, 0, kOnlineTimerItems,
                                           static_cast<int>(sizeof kOnlineTimerItems / sizeof kOnlineTimerItems[0])};

static constexpr DialogItemTemplate kInputItems[] = {
    {"edit", 180, "", ES_MULTILINE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_DISABLED, 7, 20, 200, 12, 0},
    {"static", 181, "", SS_LEFT | SS_NOPREFIX | WS_DISABLED, 7, 7, 200, 9, 0},
    {"edit", 182, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_DISABLED, 7, 20, 200, 12, 0},
    {"static", 183, "", SS_CENTER | SS_NOPREFIX | WS_DISABLED, 7, 7, 200, 9, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 56, 40, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 110, 40, 48),
};
const DialogTemplate kInputDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 214, 60, "Input Request",
                                     nullptr, 0, kInputItems, static_cast<int>(sizeof kInputItems / sizeof kInputItems[0])};

static constexpr DialogItemTemplate kConfirmItems[] = {
    {"static", 196, "Clear this text buffer?", SS_LEFT, 34, 12, 120, 9, 0},
    {"button", IDOK, "&Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 32, 48, 14, 0},
    PUSH(IDCANCEL, "&No", 84, 32, 48),
};
const DialogTemplate kConfirmDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 160, 52, "Confirm",
                                       nullptr, 0, kConfirmItems, static_cast<int>(sizeof kConfirmItems / sizeof kConfirmItems[0])};

static constexpr DialogItemTemplate kDesktopWindowsItems[] = {
    GROUP(-1, "Open as Desktop windows:", 7, 4, 176, 88),
    CHECK(130, "&Status", 14, 16, 80),
    CHECK(131, "&Query", 14, 28, 80),
    CHECK(132, "Ch&at", 14, 40, 80),
    CHECK(133, "&Channels", 14, 52, 80),
    CHECK(134, "Send/&Get", 14, 64, 80),
    CHECK(135, "File Ser&ver", 14, 76, 80),
    CHECK(136, "&Finger", 98, 16, 80),
    CHECK(137, "&Links List", 98, 28, 80),
    CHECK(138, "C&hannels List", 98, 40, 80),
    CHECK(139, "&URL List", 98, 52, 80),
    CHECK(140, "&Notify List", 98, 64, 80),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 31, 98, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 83, 98, 48),
    PUSH(701, "Help", 135, 98, 48),
};
const DialogTemplate kDesktopWindowsDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 190, 118,
                                              "Window Options", nullptr, 0, kDesktopWindowsItems,
                                              static_cast<int>(sizeof kDesktopWindowsItems / sizeof kDesktopWindowsItems[0])};

static constexpr DialogItemTemplate kGotoLineItems[] = {
    LABEL(-1, "Go to &line:", 7, 9, 50),
    EDIT(180, 60, 7, 50, 0),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 26, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 62, 26, 48),
};
const DialogTemplate kGotoLineDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 118, 46, "Go To",
                                        nullptr, 0, kGotoLineItems, static_cast<int>(sizeof kGotoLineItems / sizeof kGotoLineItems[0])};

static constexpr DialogItemTemplate kUserLevelItems[] = {
    LABEL(-1, "Default user &level:", 7, 9, 70),
    EDIT(180, 80, 7, 30, 0),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 26, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 62, 26, 48),
};
const DialogTemplate kUserLevelDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 118, 46, "User Level",
                                         nullptr, 0, kUserLevelItems, static_cast<int>(sizeof kUserLevelItems / sizeof kUserLevelItems[0])};

static constexpr DialogItemTemplate kInitWarningItems[] = {
    {"static", -1, "The loaded scripts hold initialization commands. Run them now?", SS_LEFT, 7, 7, 190, 18, 0},
    {"button", IDOK, "Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 30, 48, 14, 0},
    PUSH(IDCANCEL, "No!", 104, 30, 48),
};
const DialogTemplate kInitWarningDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 204, 50, "Wyst",
                                           nullptr, 0, kInitWarningItems,
                                           static_cast<int>(sizeof kInitWarningItems / sizeof kInitWarningItems[0])};

static constexpr DialogItemTemplate kConnectHelpItems[] = {
    {"static", 130, "", SS_LEFT | SS_NOPREFIX, 7, 7, 190, 9, 0},
    {"static", -1, "Wyst can help you with this problem.", SS_LEFT, 7, 20, 190, 9, 0},
    CHECK(132, "&don't help me with this problem again", 7, 34, 190),
    {"button", IDOK, "&Help!", BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 50, 48, 14, 0},
    PUSH(IDCANCEL, "OK", 104, 50, 48),
};
const DialogTemplate kConnectHelpDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 204, 70,
                                           "Connection problem", nullptr, 0, kConnectHelpItems,
                                           static_cast<int>(sizeof kConnectHelpItems / sizeof kConnectHelpItems[0])};

void RegisterDialogs() {
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FONT_CHOOSER), &kFontChooserDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOURS_DIALOG), &kColoursDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOUR_INDEX), &kColourIndexDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_SETUP_DIALOG), &kSetupDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_SERVER_ENTRY_DIALOG), &kServerEntryDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_ONLINE_TIMER_DIALOG), &kOnlineTimerDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_INPUT_DIALOG), &kInputDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CONFIRM_DIALOG), &kConfirmDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_DESKTOP_WINDOWS_DIALOG), &kDesktopWindowsDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_GOTO_LINE_DIALOG), &kGotoLineDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_USER_LEVEL_DIALOG), &kUserLevelDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_INIT_WARNING_DIALOG), &kInitWarningDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CONNECT_HELP_DIALOG), &kConnectHelpDialog);
}
