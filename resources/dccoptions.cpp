// Dialog templates of the DCC options dialog and of the file-type rule dialog. Page controls are stored
// below the visible area with 0x01 where the mnemonic "&" goes; the tab strip moves each page into the
// frame when it is first shown. Each page's ids run without a gap from its first id and end before the
// next page's first id.
#include "resources/dccoptions.h"

#include "platform/controls.h"
#include "resources/dialog_items.h"

// A path field is a push button with no caption of its own, not an edit box: the path cannot be
// typed into it, and code has to set the text and answer the click. The height is fixed at 14.
#define PATH(id, x, y, w) {"button", (id), "", BS_PUSHBUTTON | WS_TABSTOP, (x), (y), (w), 14, 0}

// Pages start at y 300, 500, 700, 900, 1100 and 1300, all below the dialog's height of 188.
// Listbox 104 sits at x 400, beyond the width of 250, so it is never in view. Ids may be out of
// order within a page: Send lists 124 and 125 before 121, yet fills 119 to 129. One spare id
// follows each page but the last, such as 130 after Send. The 0x01 byte is a separate literal
// because a hex escape takes in every hex digit after it: "\x01" joined to "Add" would swallow all
// three letters.
static constexpr DialogItemTemplate kDccOptionsItems[] = {
    {"listbox", 104, "", LBS_NOTIFY | WS_TABSTOP, 400, 10, 40, 40, 0},
    LABEL(105, "Send", 9, 6, 30),
    LABEL(106, "Chat", 39, 6, 30),
    LABEL(107, "Fserve", 69, 6, 36),
    LABEL(108, "Options", 105, 6, 40),
    LABEL(109, "Dirs", 145, 6, 30),
    LABEL(110, "Server", 175, 6, 36),
    GROUP(118, "", 5, 12, 240, 150),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 93, 168, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 145, 168, 48),
    PUSH(701, "Help", 197, 168, 48),
    // Send
    GROUP(119, "On Send request:", 10, 300, 200, 54),
    RADIO(120, "\x01" "Show get dialog", 18, 312, 120, 1),
    RADIO(124, "\x01" "Auto-get file and", 18, 324, 80, 0),
    CHECK(125, "\x01" "minimize", 100, 324, 60),
    RADIO(121, "\x01" "Ignore all", 18, 336, 120, 0),
    GROUP(126, "If Auto-get and file exists:", 10, 358, 200, 26),
    RADIO(127, "\x01" "Ask", 18, 370, 40, 1),
    RADIO(128, "\x01" "Resume", 70, 370, 50, 0),
    RADIO(129, "\x01" "Overwrite", 130, 370, 60, 0),
    LABEL(122, "Max. DCC \x01" "Sends:", 10, 392, 70),
    EDIT(123, 82, 390, 30, ES_NUMBER),
    // Chat
    GROUP(131, "On Chat request:", 10, 500, 200, 54),
    RADIO(132, "\x01" "Show chat dialog", 18, 512, 120, 1),
    RADIO(133, "\x01" "Auto-accept and", 18, 524, 80, 0),
    CHECK(134, "\x01" "minimize", 100, 524, 60),
    RADIO(135, "\x01" "Ignore all", 18, 536, 120, 0),
    // Fserve
    LABEL(137, "Max. \x01" "Fileservers:", 10, 702, 90),
    EDIT(138, 104, 700, 30, ES_NUMBER),
    LABEL(139, "Max. DCC \x01" "Gets per user:", 10, 718, 90),
    EDIT(140, 104, 716, 30, ES_NUMBER),
    LABEL(141, "\x01" "Root directory:", 10, 736, 90),
    PATH(142, 10, 746, 220),
    LABEL(143, "\x01" "Welcome text file:", 10, 766, 90),
    PATH(144, 10, 776, 220),
    CHECK(145, "\x01" "Display fileserver warning", 10, 796, 150),
    // Options
    GROUP(147, "On DCC completion:", 10, 900, 220, 40),
    LABEL(148, "Notify with beep:", 16, 912, 60),
    CHECK(149, "\x01" "Send", 80, 911, 40),
    CHECK(150, "\x01" "Get", 124, 911, 40),
    CHECK(151, "\x01" "Chat", 168, 911, 40),
    LABEL(152, "Close window:", 16, 926, 60),
    CHECK(153, "S\x01" "end", 80, 925, 40),
    CHECK(154, "G\x01" "et", 124, 925, 40),
    CHECK(155, "C\x01" "hat", 168, 925, 40),
    GROUP(156, "Time-out in seconds:", 10, 944, 130, 56),
    LABEL(157, "Get/Chat \x01" "Dialog:", 16, 957, 70),
    EDIT(158, 92, 955, 36, ES_NUMBER),
    LABEL(159, "Send/Get \x01" "Transfer:", 16, 971, 70),
    EDIT(160, 92, 969, 36, ES_NUMBER),
    LABEL(161, "F\x01" "ileserver:", 16, 985, 70),
    EDIT(162, 92, 983, 36, ES_NUMBER),
    GROUP(163, "DCC Ports:", 146, 944, 84, 56),
    LABEL(164, "F\x01" "irst:", 152, 957, 26),
    EDIT(165, 180, 955, 40, ES_NUMBER),
    LABEL(166, "\x01" "Last:", 152, 971, 26),
    EDIT(167, 180, 969, 40, ES_NUMBER),
    // Dirs
    LABEL(169, "DCC Get \x01" "directories:", 10, 1100, 100),
    {"combobox", 170, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 1110, 100, 120, 0},
    PUSH(171, "\x01" "Add", 116, 1110, 40),
    PUSH(172, "\x01" "Edit", 116, 1126, 40),
    PUSH(173, "\x01" "Delete", 116, 1142, 40),
    // Server
    CHECK(175, "\x01" "Enable DCC Server", 10, 1300, 120),
    LABEL(176, "Listen on \x01" "Port:", 10, 1316, 60),
    EDIT(177, 72, 1314, 40, ES_NUMBER),
    GROUP(178, "Listen for:", 10, 1332, 150, 26),
    CHECK(179, "\x01" "Send", 18, 1344, 40),
    CHECK(180, "\x01" "Chat", 62, 1344, 40),
    CHECK(181, "\x01" "Fserve", 106, 1344, 50),
    CHECK(182, "Perform DNS \x01" "lookup", 10, 1364, 120),
};

// Frame 118 leaves 5 units on either side: 5 + 240 + 5 = 250. The buttons end at 168 + 14 = 182, 6
// above the bottom edge. Making the dialog taller than 300 would bring the stored Send page into
// view.
const DialogTemplate kDccOptionsDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 250, 188,
                                          "DCC Options", nullptr, 0, kDccOptionsItems,
                                          static_cast<int>(sizeof kDccOptionsItems / sizeof kDccOptionsItems[0])};

// With a single page, the mnemonics are plain "&" and work at once. Each label comes just before
// the control it names, so Alt+E leads to the masks and Alt+D to the folder; inserting a control
// between them would redirect the key. The masks and the command are typed, while folder and
// application are PATH buttons. The command's label has no mnemonic.
static constexpr DialogItemTemplate kExtensionRuleItems[] = {
    LABEL(-1, "Save files with these &Extensions:", 7, 7, 150),
    EDIT(IDC_RULE_MASKS, 7, 17, 150, 0),
    LABEL(-1, "(for example: *.txt,*.doc,*.wri)", 7, 31, 150),
    LABEL(-1, "Into this &Directory:", 7, 45, 150),
    PATH(IDC_RULE_FOLDER, 7, 55, 216),
    LABEL(-1, "And then &Open them with this application:", 7, 73, 180),
    PATH(IDC_RULE_APPLICATION, 7, 83, 216),
    LABEL(-1, "Or perform this command on them:", 7, 101, 180),
    EDIT(IDC_RULE_COMMAND, 7, 111, 216, 0),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 71, 130, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 123, 130, 48),
    PUSH(701, "Help", 175, 130, 48),
};

// Width is 7 + 216 + 7 = 230, set by the two path buttons and the command field. The element count
// is taken from the array, so adding an item needs no change here, though a lower row needs more
// height than 150.
const DialogTemplate kExtensionRuleDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 230, 150,
                                             "DCC Get Directory", nullptr, 0, kExtensionRuleItems,
                                             static_cast<int>(sizeof kExtensionRuleItems / sizeof kExtensionRuleItems[0])};

// Hands over addresses of namespace-scope constants, so they stay valid until the program ends.
// Must run before either dialog is opened by its number.
void RegisterDccOptionsDialogs() {
  RegisterDialogResource(MAKEINTRESOURCE(IDD_DCC_OPTIONS_DIALOG), &kDccOptionsDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_EXTENSION_RULE), &kExtensionRuleDialog);
}
