// Dialog templates: the font chooser (resource 1543), the system chooser's controls and "Set as default";
// the colours dialog (58) and the colour-number popup (59).
#include "resources/dialogs.h"

#include "platform/choosefont.h"
#include "platform/controls.h"
#include "resources/dccdialogs.h"
#include "resources/dccoptions.h"
#include "resources/fingerdialog.h"
#include "resources/filedialogs.h"
#include "resources/dialog_items.h"

// Holds the layouts of the program's dialogs as constant tables and hands them to the dialog
// registry. A dialog is a pair: an array of control rows, then a DialogTemplate with frame style,
// size, caption, a pointer to that array and its length. RegisterDialogs files the templates under
// their resource numbers, then calls the registration functions of the DCC, finger and file
// dialogs, so it has to run before a dialog is opened by number. Row order matters, because Win32
// takes Tab order, radio groups and label mnemonics from it. The tabbed dialogs keep their pages
// in one array, parked below the visible height.
static constexpr DialogItemTemplate kFontChooserItems[] = {
    {"static", IDC_CHOOSER_FACE_LABEL, "&Font:", SS_LEFT, 7, 7, 98, 9, 0},
    {"combobox", IDC_CHOOSER_FACE, "", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 7, 16, 98, 76, 0},
    {"static", IDC_CHOOSER_STYLE_LABEL, "Font st&yle:", SS_LEFT, 110, 7, 74, 9, 0},
    {"combobox", IDC_CHOOSER_STYLE, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 110, 16, 74, 76, 0},
    {"static", IDC_CHOOSER_SIZE_LABEL, "&Size:", SS_LEFT, 189, 7, 30, 9, 0},
    {"combobox", IDC_CHOOSER_SIZE, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 189, 16, 30, 76, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 225, 16, 45, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 225, 33, 45, 14, 0},
    // The choosers drop their lists down over what stands below them.
    {"button", IDC_FONT_DEFAULT, "Set as default", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 40, 98, 10, 0},
    {"static", IDC_FONT_DEFAULT_LABEL, "", SS_LEFT | SS_NOPREFIX, 17, 51, 88, 9, 0},
    {"button", IDC_CHOOSER_SAMPLE_GROUP, "Sample", BS_GROUPBOX, 110, 37, 116, 43, 0},
    {"static", IDC_CHOOSER_SAMPLE, "", SS_CENTER | SS_NOPREFIX, 118, 51, 100, 23, 0},
};

// The length comes from sizeof over the array, so a row added to the table is picked up without
// touching the template. The size leaves a margin round the rows: the buttons end at 225 + 45 =
// 270 of 276 and the sample box at 37 + 43 = 80 of 87. The combo boxes' 76 units include their
// dropped list, so 16 + 76 = 92 may pass the dialog's bottom edge without being an error.
const DialogTemplate kFontChooserDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    276,
    87,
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
// Lays out sixteen swatches in two rows of eight. Swatch n stands at x + (n % 8) * step, y + (n /
// 8) * 13; with the arguments 7, 114, 14, swatch 10 lands at 7 + 28 = 35 and 114 + 13 = 127. A
// swatch is 12 wide, so a step under 12 would make neighbours overlap. The expansion has no
// trailing comma, so the table using it adds its own when more rows follow.
#define SWATCH_ROWS(x, y, step)                                                                              \
  SWATCH(0, (x), (y)), SWATCH(1, (x) + (step), (y)), SWATCH(2, (x) + 2 * (step), (y)),                      \
      SWATCH(3, (x) + 3 * (step), (y)), SWATCH(4, (x) + 4 * (step), (y)), SWATCH(5, (x) + 5 * (step), (y)), \
      SWATCH(6, (x) + 6 * (step), (y)), SWATCH(7, (x) + 7 * (step), (y)), SWATCH(8, (x), (y) + 13),           \
      SWATCH(9, (x) + (step), (y) + 13), SWATCH(10, (x) + 2 * (step), (y) + 13),                              \
      SWATCH(11, (x) + 3 * (step), (y) + 13), SWATCH(12, (x) + 4 * (step), (y) + 13),                         \
      SWATCH(13, (x) + 5 * (step), (y) + 13), SWATCH(14, (x) + 6 * (step), (y) + 13),                         \
      SWATCH(15, (x) + 7 * (step), (y) + 13)

// The swatch grid has to fit between the preview, the combo box and the buttons: its last column
// ends at 7 + 7 * 14 + 12 = 117, left of the combo box at 126, and its second row at 127 + 10 =
// 137, above the buttons at 146. The combo box's height of 120 counts the dropped list, so it does
// not cover the buttons while closed. Rows with id -1 cannot be told apart by id; a label whose
// text must change at run time needs a number of its own.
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

// The count is taken after macro expansion: SWATCH_ROWS contributes sixteen rows, so eight entries
// in the source give 23 controls. A count typed by hand from the source lines would drop the later
// rows. The margins are 7 on the right (213 of 220) and at the bottom (160 of 167).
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

// Uses the same swatch ids as the colours dialog, so the swatch number is the id minus
// IDC_COLOUR_SWATCH_FIRST in both. With start 2 and step 13 the grid ends at 2 + 91 + 12 = 105
// across and 2 + 13 + 10 = 25 down, which leaves an even border of 2 inside the 107 by 27 popup. A
// new step therefore needs a new popup width.
static constexpr DialogItemTemplate kColourIndexItems[] = {SWATCH_ROWS(2, 2, 13)};

// A bare popup without caption, system menu or buttons. Its swatches are disabled, so nothing in
// it can take the keyboard focus, and closing it is left to the code that handles its messages.
// WS_EX_TOOLWINDOW keeps the popup off the taskbar.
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
    LABEL(105, "Aliases", 6, 4, 40),
    LABEL(106, "Popups", 46, 4, 38),
    LABEL(107, "Remote", 84, 4, 38),
    LABEL(108, "Users", 122, 4, 34),
    LABEL(109, "Variables", 156, 4, 44),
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

// WS_THICKFRAME in place of DS_MODALFRAME makes this window resizable, so the rows give just the
// starting layout: Win32 does not move or stretch child controls when a dialog changes size. In
// the large edit, ES_WANTRETURN makes Enter start a new line instead of pressing the default OK
// button, and ES_NOHIDESEL keeps the selection visible while another window has the focus. The
// buttons end at 240 + 14 = 254 of 258.
const DialogTemplate kScriptEditorDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 400, 258, "Script Editor", nullptr, 0,
    kScriptEditorItems, static_cast<int>(sizeof kScriptEditorItems / sizeof kScriptEditorItems[0])};

// The button captioned Cancel carries IDOK, so its click arrives as IDOK, while Escape in a Win32
// dialog sends IDCANCEL; a handler has to know both ids to close in both cases. Enter presses Find
// Next, the default button, and not the IDOK one. Each label stands right before its edit because
// a static's mnemonic moves the focus to the next control that can take it: Alt+T goes to edit
// 130, Alt+W to edit 131.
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

// Has the same caption as kFindTextDialog, so the two cannot be told apart by window title. The
// button column ends at 188 + 50 = 238 of 245 and at 40 + 14 = 54 of 60.
const DialogTemplate kFindDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 245, 60, "Find Text",
                                    nullptr, 0, kFindItems, static_cast<int>(sizeof kFindItems / sizeof kFindItems[0])};

// The variant without replacing. It shares edit 130 and Find Next 133 with kFindItems, but has no
// 131, 132 or 134, so code serving both dialogs must allow for those controls being absent. Find
// Prev, 135, exists just here and is the default button: Enter searches backwards in this dialog,
// whereas it presses Find Next in the other one.
static constexpr DialogItemTemplate kFindTextItems[] = {
    {"static", -1, "&Find text:", SS_LEFT, 7, 9, 40, 9, 0},
    {"edit", 130, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 110, 12, 0},
    {"button", 135, "Find &Prev", BS_DEFPUSHBUTTON | WS_TABSTOP, 168, 6, 50, 14, 0},
    {"button", 133, "Find &Next", BS_PUSHBUTTON | WS_TABSTOP, 168, 23, 50, 14, 0},
    {"button", IDOK, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 168, 40, 50, 14, 0},
};

// Twenty units narrower than kFindDialog, since edit and buttons sit further left: 168 + 50 = 218
// of 225. The height is the same 60, as both have three buttons at the same heights.
const DialogTemplate kFindTextDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 225, 60, "Find Text",
                                        nullptr, 0, kFindTextItems,
                                        static_cast<int>(sizeof kFindTextItems / sizeof kFindTextItems[0])};

// Offers four distinct answers by id: IDYES, IDNO, IDOK for All and IDCANCEL for Cancel. IDOK thus
// means replacing the rest without asking, not agreeing to this one match, so a test for IDOK must
// not stand in for Yes. Yes is the default button and takes Enter. The text control is empty and
// has SS_NOPREFIX, so an ampersand in text placed there shows as itself and not as an underline.
static constexpr DialogItemTemplate kReplacePromptItems[] = {
    {"static", 196, "", SS_CENTER | SS_NOPREFIX, 7, 7, 186, 20, 0},
    {"button", IDYES, "&Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 32, 42, 14, 0},
    {"button", IDNO, "&No", BS_PUSHBUTTON | WS_TABSTOP, 54, 32, 42, 14, 0},
    {"button", IDOK, "&All", BS_PUSHBUTTON | WS_TABSTOP, 101, 32, 42, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 148, 32, 45, 14, 0},
};

// Fits its rows with 7 units to spare on both sides: the last button ends at 148 + 45 = 193 of 200
// and at 32 + 14 = 46 of 53.
const DialogTemplate kReplacePromptDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 200, 53, "Replace", nullptr, 0, kReplacePromptItems,
    static_cast<int>(sizeof kReplacePromptItems / sizeof kReplacePromptItems[0])};

// The list box deliberately lacks LBS_SORT: the position of the entries is the very thing being
// edited, and a sorted list would undo what Up and Down do. Ids 131 to 133 also occur in
// kFindItems with other meanings; ids need to be unique within one dialog only. There is no Cancel
// button, so Escape or the close box is the one way to leave without OK.
static constexpr DialogItemTemplate kOrderItems[] = {
    {"static", -1, "Process in this order:", SS_LEFT, 7, 7, 120, 9, 0},
    {"listbox", 131, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 18, 120, 90, 0},
    {"button", 132, "&Up", BS_PUSHBUTTON | WS_TABSTOP, 134, 18, 40, 14, 0},
    {"button", 133, "&Down", BS_PUSHBUTTON | WS_TABSTOP, 134, 36, 40, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 134, 94, 40, 14, 0},
};

// The OK button ends level with the list, 94 + 14 = 18 + 90 = 108, which leaves 7 of the 115 units
// below both. Making the list taller means moving the button and the dialog's height along with
// it.
const DialogTemplate kOrderDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 181, 115, "Order",
                                     nullptr, 0, kOrderItems, static_cast<int>(sizeof kOrderItems / sizeof kOrderItems[0])};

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

// Captions and ids are crossed here: Join has IDOK and is the default button, while the button
// captioned OK has IDCANCEL. Enter in the channel edit therefore joins, and OK, like Escape,
// arrives as IDCANCEL. Code must not read IDCANCEL as a wish to drop changes made with Add, Edit
// or Delete. The list allows several selected entries (LBS_EXTENDEDSEL), so a single current index
// does not describe the selection, and LBS_SORT means that an entry's index may change after an
// insertion.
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

// No control here has IDOK: the default button is Apply Changes with its own id, and the closing
// button is IDCANCEL. The mode boxes are BS_CHECKBOX, so a click merely sends a notification and
// the handler sets the new check state itself; with the automatic style a click would change the
// box before the handler could refuse it. ES_NUMBER on the limit filters typed characters, but
// text can still be pasted, so the value needs checking when read. The status line's stored text
// is the wording for operators; other wording has to be set at run time.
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

// The height of 150 shows the hide options, which start at y 104. The rows above them end with the
// Lock button at 81 + 14 = 95, so a height between 95 and 104 cuts off exactly the hide options. A
// new control that is to remain visible while they are locked has to go above that line. Apply is
// the default button, not OK, so Enter applies without sending IDOK. The two small remove buttons
// have no WS_TABSTOP, so Tab passes over them.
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

// The prompt, the confirm label and the confirm edit have ids of their own, so code can change or
// hide them; the Password label has -1 and stays as it is. ES_PASSWORD masks what is drawn, while
// reading the control still returns the typed text. Comparing the two entries is left to the
// dialog's handler, as nothing in the template ties them together.
static constexpr DialogItemTemplate kListLockItems[] = {
    {"static", IDC_LOCK_PROMPT, "Enter a password to lock the \"Hide\" options.", SS_LEFT, 7, 7, 160, 9, 0},
    {"static", -1, "&Password:", SS_LEFT, 7, 23, 40, 9, 0},
    {"edit", IDC_LOCK_PASSWORD, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 21, 80, 12, 0},
    {"static", IDC_LOCK_CONFIRM_LABEL, "Confirm:", SS_LEFT, 7, 39, 40, 9, 0},
    {"edit", IDC_LOCK_CONFIRM, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 37, 80, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 137, 20, 40, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 137, 37, 40, 14, 0},
};

// Buttons end at 137 + 40 = 177 of 184 and 37 + 14 = 51 of 58. The confirm row shares that lowest
// line with Cancel, so hiding the row would not allow a smaller dialog.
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


// ---- Setup dialog and server entry dialog ----
// Page controls are stored below the visible area with 0x01 where the mnemonic "&" goes; the tab strip
// moves each page into the frame when it is first shown.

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

// The visible area ends at 210, and the five pages are parked at y 300, 500, 700, 900 and 1100, so
// none shows until it is moved. Each page's ids form one run: 119 to 133, 135 to 145, 147 to 161,
// 163 to 172 and 174 to 187; a new control should keep to its page's run and band. List box 104
// lies at x 400, right of the 300 wide frame. The split in "\x01" "Add" is needed, because a hex
// escape takes in the hex digits that follow: in one literal, A, d and d would join the number.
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

// Mnemonics are plain ampersands here, unlike in the setup table, because the rows already stand
// at their final place. Ids 130 to 134 also exist in the setup dialog, so a lookup has to be made
// on the right dialog window. The port edit has no ES_NUMBER and passes on free text, as its
// caption allows more than one port; the handler has to parse it. The long note has id -1 and
// precedes no edit, so it has no mnemonic.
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

// The help button ends at 166 + 48 = 214 of 220 and 104 + 14 = 118 of 124. The note above the
// buttons is the widest row and reaches 7 + 210 = 217, which leaves 3 units.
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
// Radio 221 opens the group and 222 joins it, so checking one clears the other without code. The
// two value fields have ids, with 225 for the current timer and 224 for the last reset, in the
// reverse of their order on screen; the 00:00:00 is just a starting text. The Reset button 223
// stands apart from the radio buttons: it is a plain push button whose click changes neither of
// them.
const DialogTemplate kOnlineTimerDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 200, 100,
                                           "Online Timer", nullptr, 0, kOnlineTimerItems,
                                           static_cast<int>(sizeof kOnlineTimerItems / sizeof kOnlineTimerItems[0])};

// Two edit and label pairs lie on top of each other: 180 with 181 for plain text and 182 with 183
// for masked text. Two edits are needed because ES_PASSWORD works with single-line edits and 180
// is multi-line. All four start disabled, so until code enables one pair there is nowhere to type.
// The pair not in use has to stay out of the way, as both edits cover the same 200 by 12 rectangle
// at 7, 20.
static constexpr DialogItemTemplate kInputItems[] = {
    {"edit", 180, "", ES_MULTILINE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_DISABLED, 7, 20, 200, 12, 0},
    {"static", 181, "", SS_LEFT | SS_NOPREFIX | WS_DISABLED, 7, 7, 200, 9, 0},
    {"edit", 182, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_DISABLED, 7, 20, 200, 12, 0},
    {"static", 183, "", SS_CENTER | SS_NOPREFIX | WS_DISABLED, 7, 7, 200, 9, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 56, 40, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 110, 40, 48),
};
// The button pair is centred: it runs from 56 to 110 + 48 = 158, and the middle, 107, is half of
// the width 214. Changing the width or a button therefore means moving both. The caption is a
// general one for both kinds of input.
const DialogTemplate kInputDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 214, 60, "Input Request",
                                     nullptr, 0, kInputItems, static_cast<int>(sizeof kInputItems / sizeof kInputItems[0])};

// The answers come back as IDOK for Yes and IDCANCEL for No, not as IDYES and IDNO like in the
// replace prompt. That makes Escape count as No, while Enter presses Yes, the default button. The
// question has the id 196, so code can put another one in its place; without SS_NOPREFIX, an
// ampersand in such a text would turn into an underline.
static constexpr DialogItemTemplate kConfirmItems[] = {
    {"static", 196, "Clear this text buffer?", SS_LEFT, 34, 12, 120, 9, 0},
    {"button", IDOK, "&Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 32, 48, 14, 0},
    PUSH(IDCANCEL, "&No", 84, 32, 48),
};
// The question's control ends at 34 + 120 = 154 of 160 and is one line high, so a longer question
// needs a larger control as well as a wider or taller dialog.
const DialogTemplate kConfirmDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 160, 52, "Confirm",
                                       nullptr, 0, kConfirmItems, static_cast<int>(sizeof kConfirmItems / sizeof kConfirmItems[0])};

// Eleven boxes with consecutive ids, 130 to 140, so the id minus 130 can serve as an index from 0
// to 10. Six fill the left column and five the right, 12 units apart: box 138 has index 8, is
// third in the right column and stands at 16 + 2 * 12 = 40. Inserting a box in the middle would
// shift the index of those after it. The boxes' mnemonics are all different letters, so each key
// reaches its box directly.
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
// Group box and buttons share the right edge, 7 + 176 = 135 + 48 = 183 of 190. The left column has
// one row more than the right, so a twelfth box would fit at 98, 76 without changing the size.
const DialogTemplate kDesktopWindowsDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 190, 118,
                                              "Window Options", nullptr, 0, kDesktopWindowsItems,
                                              static_cast<int>(sizeof kDesktopWindowsItems / sizeof kDesktopWindowsItems[0])};

// The edit takes any text, since its extra style is 0 and not ES_NUMBER. Empty input, letters and
// numbers past the last line all reach the handler, which has to convert the text and check the
// range itself.
static constexpr DialogItemTemplate kGotoLineItems[] = {
    LABEL(-1, "Go to &line:", 7, 9, 50),
    EDIT(180, 60, 7, 50, 0),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 26, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 62, 26, 48),
};
// Edit and Cancel button end at the same 110 of 118: 60 + 50 for the edit, 62 + 48 for the button.
// The bottom margin is 46 - 40 = 6.
const DialogTemplate kGotoLineDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 118, 46, "Go To",
                                        nullptr, 0, kGotoLineItems, static_cast<int>(sizeof kGotoLineItems / sizeof kGotoLineItems[0])};

// Built like the go-to-line dialog, with the same edit id 180 and the same buttons; the label is
// wider, so the edit starts at 80 and shrinks to 30 to end at the same 110. Here too the edit
// accepts more than digits, and the text has to be validated after it is read.
static constexpr DialogItemTemplate kUserLevelItems[] = {
    LABEL(-1, "Default user &level:", 7, 9, 70),
    EDIT(180, 80, 7, 30, 0),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 26, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 62, 26, 48),
};
// Frame and size equal those of kGotoLineDialog; just the caption and the rows differ. Both have
// edit 180, so what separates them for shared code is which resource number was opened.
const DialogTemplate kUserLevelDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 118, 46, "User Level",
                                         nullptr, 0, kUserLevelItems, static_cast<int>(sizeof kUserLevelItems / sizeof kUserLevelItems[0])};

// Running the commands is the IDOK answer and the default button, so Enter agrees; No! and Escape
// both arrive as IDCANCEL. The question gets a height of 18, two lines of 9, because it may wrap
// within the 190 units of width. It has id -1, so the wording is fixed by this table.
static constexpr DialogItemTemplate kInitWarningItems[] = {
    {"static", -1, "The loaded scripts hold initialization commands. Run them now?", SS_LEFT, 7, 7, 190, 18, 0},
    {"button", IDOK, "Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 30, 48, 14, 0},
    PUSH(IDCANCEL, "No!", 104, 30, 48),
};
// The question ends at 7 + 190 = 197 of 204, and the buttons at 30 + 14 = 44 of 50. A question of
// three lines would need the buttons and the height moved down by 9.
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
// Twenty units taller than the initialization prompt of the same width, to hold the extra rows:
// the buttons end at 50 + 14 = 64 of 70.
const DialogTemplate kConnectHelpDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 204, 70,
                                           "Connection problem", nullptr, 0, kConnectHelpItems,
                                           static_cast<int>(sizeof kConnectHelpItems / sizeof kConnectHelpItems[0])};

// ---- Options dialog ----
static constexpr DialogItemTemplate kOptionsItems[] = {
    {"listbox", 104, "", LBS_NOTIFY | WS_TABSTOP, 400, 10, 40, 40, 0},
    LABEL(105, "IRC Switches", 8, 18, 56),
    LABEL(106, "Perform", 64, 18, 40),
    LABEL(107, "Control", 104, 18, 40),
    LABEL(108, "Clicks", 144, 18, 34),
    LABEL(109, "Event Beeps", 178, 18, 50),
    LABEL(110, "Flood", 228, 18, 34),
    LABEL(111, "Sounds", 8, 6, 40),
    LABEL(112, "Catcher", 48, 6, 40),
    LABEL(113, "Drag Drop", 88, 6, 46),
    LABEL(114, "Logging", 134, 6, 42),
    LABEL(115, "Servers", 176, 6, 40),
    LABEL(116, "Extras", 216, 6, 40),
    GROUP(118, "", 5, 28, 320, 198),
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 173, 232, 48, 14, 0},
    PUSH(IDCANCEL, "Cancel", 225, 232, 48),
    PUSH(701, "Help", 277, 232, 48),
    GROUP(126, "Show:", 170, 300, 130, 134),
    GROUP(137, "Strip codes:", 170, 438, 130, 36),
    CHECK(119, "Prefi\x01" "x own messages", 30, 300, 130),
    CHECK(120, "Iconi\x01" "fy query window", 30, 312, 130),
    CHECK(121, "Dedicated quer\x01" "y window", 30, 324, 130),
    CHECK(122, "\x01" "Whois on query", 30, 336, 130),
    CHECK(123, "Auto-join channe\x01" "l on invite", 30, 348, 130),
    CHECK(124, "\x01" "Rejoin channel when kicked", 30, 360, 130),
    CHECK(144, "Rejoin ch\x01" "annels on connect", 30, 372, 130),
    CHECK(136, "Timestam\x01" "p events", 30, 384, 130),
    CHECK(125, "Cancel away on \x01" "keypress", 30, 396, 130),
    CHECK(135, "Skip M\x01" "OTD on connect", 30, 408, 130),
    CHECK(127, "Al\x01" "ternative join/part/quit", 176, 312, 120),
    CHECK(128, "\x01" "User addresses", 176, 324, 120),
    CHECK(129, "\x01" "Quits in channel", 176, 336, 120),
    CHECK(130, "\x01" "Joins/parts in channel", 176, 348, 120),
    CHECK(131, "\x01" "Modes in channel", 176, 360, 120),
    CHECK(132, "\x01" "Invites in active window", 176, 372, 120),
    CHECK(133, "Queries i\x01" "n active window", 176, 384, 120),
    CHECK(134, "Notic\x01" "es in active window", 176, 396, 120),
    CHECK(142, "Topics in c\x01" "hannel", 176, 408, 120),
    CHECK(143, "Whois in acti\x01" "ve window", 176, 420, 120),
    CHECK(138, "\x01" "Bold", 176, 450, 30),
    CHECK(139, "Un\x01" "derline", 208, 450, 44),
    CHECK(141, "Rever\x01" "se", 254, 450, 40),
    CHECK(140, "\x01" "Colour", 176, 462, 40),
    CHECK(146, "\x01" "Highlight lines containing these words:", 30, 600, 180),
    CHECK(147, "\x01" "Include nicks", 220, 600, 70),
    EDIT(148, 30, 612, 260, 0),
    GROUP(149, "On highlight:", 30, 628, 260, 24),
    CHECK(150, "\x01" "Beep", 38, 638, 50),
    CHECK(151, "\x01" "Flash window if Wyst isn't active", 100, 638, 180),
    CHECK(152, "On connect, \x01" "perform these commands:", 30, 656, 200),
    {"edit", 153, "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 30, 668, 260, 60, 0},
    LABEL(155, "\x01" "Ctcp finger reply:", 30, 734, 70),
    EDIT(156, 102, 732, 188, 0),
    LABEL(154, "\x01" "Quit Message:", 30, 750, 70),
    EDIT(157, 102, 748, 188, 0),
    RADIO(160, "\x01" "Ignore", 30, 900, 50, 0),
    RADIO(159, "Auto-\x01" "Op", 86, 900, 50, 0),
    RADIO(161, "\x01" "Protect", 142, 900, 50, 0),
    CHECK(162, "\x01" "Active", 230, 900, 50),
    {"edit", 163, "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 30, 914, 260, 120, 0},
    {"static", 164, "(Enter each address on a separate line)", SS_LEFT, 30, 1038, 200, 9, 0},
    CHECK(165, "\x01" "Random delay auto-op", 30, 1052, 120),
    CHECK(167, "\x01" "Enable event beeps section", 30, 1200, 150),
    LABEL(168, "On event, beep", 30, 1216, 60),
    EDIT(170, 92, 1214, 24, 0),
    LABEL(171, "\x01" "times, with", 120, 1216, 44),
    EDIT(172, 166, 1214, 30, 0),
    LABEL(173, "ms \x01" "delay", 200, 1216, 40),
    GROUP(169, "On E\x01" "vent:", 30, 1232, 260, 78),
    {"combobox", 174, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 38, 1244, 100, 80, 0},
    RADIO(175, "Do \x01" "nothing", 150, 1244, 80, 0),
    RADIO(176, "Event \x01" "beep", 150, 1256, 80, 0),
    RADIO(177, "Play \x01" "sound:", 150, 1268, 80, 0),
    {"button", 178, "", BS_PUSHBUTTON | WS_TABSTOP, 38, 1286, 200, 14, 0},
    {"button", 179, "!", BS_PUSHBUTTON | WS_TABSTOP, 242, 1286, 20, 14, 0},
    CHECK(180, "Beep on \x01" "channel message", 30, 1316, 150),
    CHECK(181, "Beep on \x01" "query message", 30, 1328, 150),
    CHECK(182, "Beep on \x01" "message while in buffer", 30, 1340, 160),
    {"static", 184, "This allows you to associate a command to be performed\rfor each type of file that is dropped onto a window.", SS_LEFT, 30, 1500, 260, 18, 0},
    LABEL(185, "File \x01" "dropped with:", 30, 1524, 70),
    RADIO(186, "\x01" "No key", 104, 1524, 50, 0),
    RADIO(187, "\x01" "Shift key", 158, 1524, 60, 0),
    {"edit", 188, "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 30, 1538, 260, 110, 0},
    GROUP(203, "", 30, 1814, 260, 70),
    CHECK(190, "Enable \x01" "flood protection", 30, 1800, 150),
    LABEL(191, "Trigger flood \x01" "check after:", 38, 1826, 110),
    EDIT(193, 150, 1824, 40, 0),
    LABEL(192, "Bytes", 194, 1826, 40),
    LABEL(194, "Max. lines in \x01" "buffer:", 38, 1840, 110),
    EDIT(196, 150, 1838, 40, 0),
    LABEL(195, "Lines", 194, 1840, 40),
    LABEL(197, "Max. lines per \x01" "person:", 38, 1854, 110),
    EDIT(199, 150, 1852, 40, 0),
    LABEL(198, "Lines", 194, 1854, 40),
    LABEL(200, "\x01" "Ignore person for:", 38, 1868, 110),
    EDIT(202, 150, 1866, 40, 0),
    LABEL(201, "Secs", 194, 1868, 40),
    CHECK(205, "\x01" "Accept sound requests", 30, 2100, 150),
    GROUP(206, "On sound request:", 30, 2112, 260, 36),
    CHECK(208, "\x01" "Ignore if a sound is currently playing", 38, 2124, 200),
    CHECK(209, "Warn if sound doesn't e\x01" "xist", 38, 2136, 200),
    LABEL(207, "Location of \x01" "wave files:", 30, 2154, 150),
    {"button", 210, "", BS_PUSHBUTTON | WS_TABSTOP, 30, 2164, 260, 14, 0},
    LABEL(211, "Location of \x01" "midi files:", 30, 2182, 150),
    {"button", 212, "", BS_PUSHBUTTON | WS_TABSTOP, 30, 2192, 260, 14, 0},
    CHECK(214, "\x01" "Listen for \"!nick file\" get requests", 30, 2212, 200),
    CHECK(213, "\x01" "Send \"!nick file\" as private message", 30, 2224, 200),
    LABEL(216, "Enable address catching for:", 30, 2400, 110),
    CHECK(217, "\x01" "URLs", 142, 2400, 40),
    CHECK(218, "\x01" "Emails", 186, 2400, 50),
    GROUP(219, "On View:", 30, 2414, 128, 38),
    CHECK(224, "\x01" "Open a new browser window", 36, 2424, 120),
    CHECK(225, "\x01" "Activate the browser window", 36, 2436, 120),
    GROUP(220, "Markers:", 162, 2414, 128, 38),
    CHECK(228, "\x01" "Place ? marked entries at top", 168, 2424, 120),
    CHECK(229, "\x01" "Delete ? marked entries on exit", 168, 2436, 120),
    GROUP(221, "On Send:", 30, 2456, 128, 38),
    CHECK(226, "\x01" "Send address", 36, 2466, 110),
    CHECK(227, "Se\x01" "nd description", 36, 2478, 110),
    GROUP(222, "On Double-click:", 162, 2456, 128, 38),
    RADIO(231, "Ed\x01" "it address", 168, 2466, 110, 0),
    RADIO(232, "\x01" "View address", 168, 2478, 110, 0),
    LABEL(223, "\x01" "Location and name of Web Browser:", 30, 2500, 200),
    {"button", 230, "", BS_PUSHBUTTON | WS_TABSTOP, 30, 2510, 260, 14, 0},
    {"static", 234, "This section allows you to associate a command with\ra double-click in the following windows.", SS_LEFT, 30, 2700, 260, 18, 0},
    GROUP(235, "Double-click in:", 30, 2722, 260, 90),
    LABEL(236, "\x01" "Status:", 38, 2734, 50),
    EDIT(237, 90, 2732, 194, 0),
    LABEL(238, "\x01" "Query:", 38, 2748, 50),
    EDIT(239, 90, 2746, 194, 0),
    LABEL(240, "\x01" "Channel:", 38, 2762, 50),
    EDIT(241, 90, 2760, 194, 0),
    LABEL(242, "\x01" "Nick List:", 38, 2776, 50),
    EDIT(243, 90, 2774, 194, 0),
    LABEL(244, "N\x01" "otify List:", 38, 2790, 50),
    EDIT(245, 90, 2788, 194, 0),
    LABEL(247, "Log \x01" "files:", 30, 3000, 100),
    {"listbox", 248, "", LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 30, 3010, 150, 100, 0},
    {"button", 249, "\x01" "View", BS_PUSHBUTTON | WS_TABSTOP, 186, 3010, 50, 14, 0},
    {"button", 250, "\x01" "Delete", BS_PUSHBUTTON | WS_TABSTOP, 186, 3028, 50, 14, 0},
    GROUP(251, "Automatically log:", 30, 3114, 260, 36),
    CHECK(253, "\x01" "Channels", 38, 3124, 80),
    CHECK(254, "\x01" "Private Chats", 38, 3136, 80),
    CHECK(255, "\x01" "Strip control codes", 160, 3124, 100),
    CHECK(256, "L\x01" "ock log files", 160, 3136, 100),
    LABEL(252, "\x01" "Location of logs and buffer saves:", 30, 3154, 200),
    {"button", 257, "", BS_PUSHBUTTON | WS_TABSTOP, 30, 3164, 260, 14, 0},
    GROUP(260, "DDE Server:", 30, 3300, 260, 56),
    CHECK(259, "Enable \x01" "DDE Server", 38, 3310, 100),
    LABEL(262, "Service \x01" "Name:", 38, 3324, 60),
    EDIT(261, 100, 3322, 80, 0),
    LABEL(264, "DDE delay:", 38, 3340, 60),
    EDIT(263, 100, 3338, 40, 0),
    LABEL(265, "\x01" "ms", 144, 3340, 20),
    GROUP(268, "Finger Server:", 30, 3362, 260, 72),
    CHECK(266, "Enable fin\x01" "ger server", 38, 3372, 100),
    CHECK(267, "\x01" "Show finger requests", 38, 3384, 100),
    LABEL(271, "\x01" "Location and name of finger file:", 38, 3398, 200),
    {"button", 269, "", BS_PUSHBUTTON | WS_TABSTOP, 38, 3408, 200, 14, 0},
    {"button", 270, "\x01" "Edit", BS_PUSHBUTTON | WS_TABSTOP, 242, 3408, 40, 14, 0},
    CHECK(273, "\x01" "Fast screen update", 30, 3600, 100),
    CHECK(286, "ESCape \x01" "key minimizes", 30, 3612, 100),
    CHECK(287, "Pop \x01" "up colour index", 30, 3624, 100),
    CHECK(278, "\x01" "Multi-line editbox", 30, 3636, 100),
    CHECK(292, "Mi\x01" "nimize to tray", 30, 3648, 100),
    CHECK(279, "Tool\x01" "bar", 160, 3600, 60),
    CHECK(280, "Tool\x01" "tips", 220, 3600, 60),
    CHECK(281, "\x01" "Switchbar, size", 160, 3614, 70),
    EDIT(282, 232, 3612, 24, 0),
    CHECK(283, "Fi\x01" "xed-size buttons", 170, 3626, 100),
    CHECK(284, "\x01" "Always highlight", 170, 3638, 100),
    CHECK(285, "\x01" "Include DCCs", 170, 3650, 100),
    LABEL(274, "\x01" "Line separator:", 30, 3668, 70),
    EDIT(288, 102, 3666, 40, 0),
    LABEL(275, "Command \x01" "prefix:", 30, 3684, 70),
    EDIT(289, 102, 3682, 20, 0),
    LABEL(276, "Sc\x01" "rollback buffer:", 30, 3700, 70),
    EDIT(290, 102, 3698, 40, 0),
    LABEL(277, "S\x01" "how this text in the application title bar:", 30, 3716, 200),
    EDIT(291, 30, 3726, 260, 0),
};

// Twelve pages are parked 300 units apart, from y 300 to 3600, all below the visible height of
// 252. Their order is not that of the tab ids: Clicks is tab 108, the fourth, yet its rows start
// at 2700, while the fourth band, 1200, holds Event Beeps, tab 109. Page and tab thus have to be
// matched by a table and not by arithmetic. Nor is a page's first row always its top one: on the
// Flood page the group box at 1814 is listed before the check box at 1800. The tallest page,
// Logging, takes 3178 - 3000 = 178 of the frame's 198 units.
const DialogTemplate kOptionsDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 330, 252, "Wyst Options",
                                       nullptr, 0, kOptionsItems, static_cast<int>(sizeof kOptionsItems / sizeof kOptionsItems[0])};

// The address book (52): four tabbed pages; every page is stored below the visible area with 0x01 where
// the mnemonic "&" goes, and the tab strip moves it into the frame when it is first shown.
#define AB_LABEL(id, text, x, y, w) {"static", (id), (text), SS_LEFT, (x), (y), (w), 9, 0}
// The last argument is OR-ed into the base style: the result fields of the Who is? page pass
// ES_READONLY, which blocks typing but still lets the text be selected and copied. Passing 0 gives
// an ordinary edit.
#define AB_EDIT(id, x, y, w, style) {"edit", (id), "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (style), (x), (y), (w), 12, 0}
// Takes the height as an argument, unlike PUSH with its fixed 14, because many buttons on these
// pages stand beside a 12 high edit and have to match it.
#define AB_PUSH(id, text, x, y, w, h) {"button", (id), (text), BS_PUSHBUTTON | WS_TABSTOP, (x), (y), (w), (h), 0}
// Boxes made with this toggle by themselves, so a handler reads the new state and must not flip it
// again.
#define AB_CHECK(id, text, x, y, w) {"button", (id), (text), BS_AUTOCHECKBOX | WS_TABSTOP, (x), (y), (w), 10, 0}
// Parking height of the Addresses page, added to each row's offset: the name edit at offset 28 is
// stored at 328. The value has to exceed the dialog's height of 222, or the page would show at
// once.
constexpr int kAbAddresses = 300;
// The page before it ends at offset 104 + 60 = 164, that is at 464, so the bands do not overlap.
constexpr int kAbWhois = 500;
// The Who is? page ends with its Ctcp buttons at 500 + 152 + 13 = 665, below this value.
constexpr int kAbNotify = 700;
// The Notify page ends at 700 + 156 + 10 = 866. This last page needs just 26 units, and another
// page would have to start further down.
constexpr int kAbOptions = 900;
// Rows are written as page base plus offset, so a whole page can be parked elsewhere by changing
// one constant. Their x values count from 0, although the frame box begins at 5. Two controls lie
// outside that scheme at x 400, beyond the width of 264: the page selector 104 and
// IDC_ABOOK_PICTURE_PATH, a static that can carry text without showing it. The picture prompt lies
// within the picture frame, 206 to 244 inside 204 to 246, so the two overlap on purpose and must
// be moved together. Notes are multi-line with ES_WANTRETURN, so Enter there does not press OK.
static constexpr DialogItemTemplate kAddressBookItems[] = {
    {"listbox", 104, "", LBS_NOTIFY | WS_TABSTOP, 400, 10, 40, 40, 0},
    AB_LABEL(105, "Addresses", 9, 6, 50),
    AB_LABEL(106, "Who is?", 59, 6, 42),
    AB_LABEL(107, "Notify", 101, 6, 36),
    AB_LABEL(108, "Options", 137, 6, 40),
    {"button", 118, "", BS_GROUPBOX, 5, 12, 254, 184, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 111, 202, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 161, 202, 46, 14, 0},
    {"button", IDC_DIALOG_HELP, "Help", BS_PUSHBUTTON | WS_TABSTOP, 211, 202, 46, 14, 0},
    // Addresses
    AB_LABEL(119, "Nickname:", 0, kAbAddresses, 40),
    {"static", IDC_ABOOK_MARKER, "", SS_LEFT, 42, kAbAddresses, 8, 8, 0},
    {"combobox", IDC_ABOOK_NICK, "", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0,
     kAbAddresses + 10, 110, 80, 0},
    AB_PUSH(IDC_ABOOK_ADD, "\x01" "Add", 114, kAbAddresses + 10, 40, 13),
    AB_PUSH(IDC_ABOOK_DELETE, "Delete", 158, kAbAddresses + 10, 40, 13),
    AB_LABEL(124, "Name:", 0, kAbAddresses + 30, 40),
    AB_EDIT(IDC_ABOOK_NAME, 42, kAbAddresses + 28, 156, 0),
    AB_LABEL(126, "Email:", 0, kAbAddresses + 46, 40),
    AB_EDIT(IDC_ABOOK_EMAIL, 42, kAbAddresses + 44, 112, 0),
    AB_PUSH(IDC_ABOOK_SEND_MAIL, "Email", 158, kAbAddresses + 44, 40, 12),
    AB_LABEL(129, "Website:", 0, kAbAddresses + 62, 40),
    AB_EDIT(IDC_ABOOK_WEBSITE, 42, kAbAddresses + 60, 112, 0),
    AB_PUSH(IDC_ABOOK_VISIT, "Visit", 158, kAbAddresses + 60, 40, 12),
    AB_LABEL(132, "Address:", 0, kAbAddresses + 78, 40),
    AB_EDIT(IDC_ABOOK_ADDRESS, 42, kAbAddresses + 76, 112, 0),
    AB_PUSH(IDC_ABOOK_CHAT, "Chat", 158, kAbAddresses + 76, 40, 12),
    AB_PUSH(IDC_ABOOK_WHOIS, "Who is?", 158, kAbAddresses + 94, 40, 12),
    AB_LABEL(136, "Notes:", 0, kAbAddresses + 94, 40),
    {"edit", IDC_ABOOK_NOTES, "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
     0, kAbAddresses + 104, 154, 60, 0},
    {"static", IDC_ABOOK_PICTURE, "", SS_BLACKFRAME, 204, kAbAddresses + 10, 42, 56, 0},
    {"static", IDC_ABOOK_PICTURE_PROMPT, "Click here to select a picture", SS_CENTER, 206,
     kAbAddresses + 24, 38, 30, 0},
    AB_PUSH(IDC_ABOOK_NOTIFY, "Notify?", 158, kAbAddresses + 110, 40, 12),
    {"static", IDC_ABOOK_PICTURE_PATH, "", SS_LEFT, 400, 60, 10, 8, 0},
    // Who is?
    AB_LABEL(142, "Nick:", 0, kAbWhois + 2, 40),
    AB_EDIT(IDC_WHOIS_NICK, 42, kAbWhois, 130, 0),
    AB_PUSH(IDC_WHOIS_ASK, "Who is?", 178, kAbWhois, 44, 12),
    AB_LABEL(145, "Name:", 0, kAbWhois + 18, 40),
    AB_EDIT(IDC_WHOIS_NAME, 42, kAbWhois + 16, 130, ES_READONLY),
    AB_PUSH(IDC_WHOIS_ADD, "Add", 178, kAbWhois + 16, 44, 12),
    AB_LABEL(148, "Address:", 0, kAbWhois + 34, 40),
    AB_EDIT(IDC_WHOIS_ADDRESS, 42, kAbWhois + 32, 130, ES_READONLY),
    AB_PUSH(IDC_WHOIS_FIND, "Find", 178, kAbWhois + 32, 44, 12),
    AB_LABEL(151, "Channels:", 0, kAbWhois + 50, 40),
    AB_EDIT(IDC_WHOIS_CHANNELS, 42, kAbWhois + 48, 180, ES_READONLY),
    AB_LABEL(153, "Idle time:", 0, kAbWhois + 66, 40),
    AB_EDIT(IDC_WHOIS_IDLE, 42, kAbWhois + 64, 130, ES_READONLY),
    AB_PUSH(IDC_WHOIS_COPY, "Copy All", 178, kAbWhois + 64, 44, 12),
    AB_LABEL(156, "Away info:", 0, kAbWhois + 82, 40),
    AB_EDIT(IDC_WHOIS_AWAY, 42, kAbWhois + 80, 180, ES_READONLY),
    AB_LABEL(158, "Server:", 0, kAbWhois + 98, 40),
    AB_EDIT(IDC_WHOIS_SERVER, 42, kAbWhois + 96, 130, ES_READONLY),
    AB_PUSH(IDC_WHOIS_CONNECT, "Connect", 178, kAbWhois + 96, 44, 12),
    AB_LABEL(161, "Status:", 0, kAbWhois + 114, 40),
    AB_EDIT(IDC_WHOIS_STATUS, 42, kAbWhois + 112, 180, ES_READONLY),
    AB_LABEL(163, "Ctcp reply:", 0, kAbWhois + 136, 40),
    AB_EDIT(IDC_WHOIS_REPLY, 42, kAbWhois + 134, 180, ES_READONLY),
    AB_PUSH(IDC_WHOIS_PING, "Ping", 42, kAbWhois + 152, 42, 13),
    AB_PUSH(IDC_WHOIS_VERSION, "Version", 88, kAbWhois + 152, 42, 13),
    AB_PUSH(IDC_WHOIS_TIME, "Time", 134, kAbWhois + 152, 42, 13),
    AB_PUSH(IDC_WHOIS_FINGER, "Finger", 180, kAbWhois + 152, 42, 13),
    // Notify
    AB_CHECK(IDC_NOTIFY_ON, "Enable \x01" "Notify:", 0, kAbNotify, 80),
    {"listbox", IDC_NOTIFY_LIST, "", LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0,
     kAbNotify + 12, 96, 112, 0},
    AB_LABEL(172, "Nickname:", 104, kAbNotify + 12, 60),
    AB_EDIT(IDC_NOTIFY_NICK, 104, kAbNotify + 22, 120, 0),
    AB_LABEL(174, "Note:", 104, kAbNotify + 38, 60),
    AB_EDIT(IDC_NOTIFY_NOTE, 104, kAbNotify + 48, 120, 0),
    AB_LABEL(176, "Play sound:", 104, kAbNotify + 64, 60),
    AB_PUSH(IDC_NOTIFY_SOUND, "", 104, kAbNotify + 74, 100, 13),
    AB_PUSH(IDC_NOTIFY_PLAY, "!", 208, kAbNotify + 74, 16, 13),
    AB_CHECK(IDC_NOTIFY_WHOIS, "perform /\x01" "whois", 104, kAbNotify + 93, 70),
    AB_PUSH(IDC_NOTIFY_ADD, "\x01" "Add", 104, kAbNotify + 110, 58, 14),
    AB_PUSH(IDC_NOTIFY_DELETE, "Delete", 166, kAbNotify + 110, 58, 14),
    AB_CHECK(IDC_NOTIFY_POPUP, "\x01" "Pop up notify window on connect", 0, kAbNotify + 132, 200),
    AB_CHECK(IDC_NOTIFY_ONLY_WINDOW, "Only show no\x01" "tifies in notify window", 0, kAbNotify + 144, 200),
    AB_CHECK(IDC_NOTIFY_ACTIVE, "\x01" "Show notifies in active window", 0, kAbNotify + 156, 200),
    AB_PUSH(IDC_NOTIFY_ADDRESS, "Address?", 178, kAbNotify + 91, 46, 13),
    // Options
    AB_LABEL(187, "Location and name of \x01" "Email program:", 0, kAbOptions, 200),
    AB_PUSH(IDC_ABOOK_MAIL_PROGRAM, "", 0, kAbOptions + 12, 230, 14),
};
#undef AB_LABEL
#undef AB_EDIT
#undef AB_PUSH
#undef AB_CHECK

// The frame box ends at 12 + 184 = 196, and the buttons take the strip from 202 to 216 of 222. The
// largest page, Notify, is 166 units high and fits inside the box. Raising the height to 300 or
// more would bring the parked Addresses page into view.
const DialogTemplate kAddressBookDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    264,
    222,
    "Address Book",
    nullptr,
    0,
    kAddressBookItems,
    static_cast<int>(sizeof kAddressBookItems / sizeof kAddressBookItems[0])};

// The URL list's match text (88) and entry (89) dialogs.
static constexpr DialogItemTemplate kUrlMatchItems[] = {
    {"static", -1, "&Match text:", SS_LEFT, 7, 9, 44, 9, 0},
    {"edit", IDC_URL_MATCH_TEXT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 53, 7, 130, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 26, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 137, 26, 46, 14, 0},
};

// Edit and Cancel button end at the same 183 of 190: 53 + 130 and 137 + 46. The text is taken as
// typed, and an empty one also reaches the handler through OK.
const DialogTemplate kUrlMatchDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 190, 47, "Wyst Match URL", nullptr, 0,
    kUrlMatchItems, static_cast<int>(sizeof kUrlMatchItems / sizeof kUrlMatchItems[0])};

// The marker edit lacks ES_AUTOHSCROLL, unlike the other two: such an edit accepts no more text
// than fits its width, here 16 units, which keeps a marker to a few characters without a length
// check. Description and address scroll and may be longer than what is visible. Get Active URL has
// its own id and is not the default, so Enter in an edit still means OK.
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

// The buttons end at 177 + 46 = 223 of 230, level with the two long edits at 53 + 170, and at 58 +
// 14 = 72 of 79. The caption speaks of adding, so a use for changing an entry would need another
// title set at run time.
const DialogTemplate kUrlEntryDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 230, 79, "Wyst Add URL", nullptr, 0,
    kUrlEntryItems, static_cast<int>(sizeof kUrlEntryItems / sizeof kUrlEntryItems[0])};

// Files the templates by address. They have static storage duration, so the pointers stay valid
// for the whole run; a template built in a local variable must not be passed here. A new dialog
// needs its rows, its template and a line in this function, and the compiler does not notice when
// the last is left out. As const objects have internal linkage by default in C++, a template used
// from other files also needs an extern declaration in a header included here.
void RegisterDialogs() {
  // MAKEINTRESOURCE packs the number into a pointer value that does not point at text, so the key
  // can be compared as a value but must not be read as a string.
  RegisterDialogResource(MAKEINTRESOURCE(IDD_ADDRESS_BOOK_DIALOG), &kAddressBookDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_URL_MATCH), &kUrlMatchDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_URL_ENTRY), &kUrlEntryDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FONT_CHOOSER), &kFontChooserDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOURS_DIALOG), &kColoursDialog);
  // Colours dialog and popup are separate entries although they share swatch ids, because their
  // frames and positions differ.
  RegisterDialogResource(MAKEINTRESOURCE(IDD_COLOUR_INDEX), &kColourIndexDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_SCRIPT_EDITOR_DIALOG), &kScriptEditorDialog);
  // This is the find dialog with the replace controls. Its template has the same type and caption
  // as the next one, so swapping the two would compile and show itself just through missing or
  // extra controls.
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FIND_DIALOG), &kFindDialog);
  // The plain search variant, whose default button is Find Prev.
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FIND_TEXT_DIALOG), &kFindTextDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_REPLACE_PROMPT_DIALOG), &kReplacePromptDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_ORDER_DIALOG), &kOrderDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CHANNELS_FOLDER_DIALOG), &kChannelsFolderDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CHANNEL_CENTRAL_DIALOG), &kChannelCentralDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_LIST_CHANNELS_DIALOG), &kListChannelsDialog);
  // The lock prompt is a dialog of its own and not part of the channel list options, so it needs
  // its own entry.
  RegisterDialogResource(MAKEINTRESOURCE(IDD_LIST_LOCK_DIALOG), &kListLockDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_SETUP_DIALOG), &kSetupDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_SERVER_ENTRY_DIALOG), &kServerEntryDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_ONLINE_TIMER_DIALOG), &kOnlineTimerDialog);
  // Opened as registered, this dialog has both of its edits disabled; its handler has to pick one.
  RegisterDialogResource(MAKEINTRESOURCE(IDD_INPUT_DIALOG), &kInputDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CONFIRM_DIALOG), &kConfirmDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_DESKTOP_WINDOWS_DIALOG), &kDesktopWindowsDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_GOTO_LINE_DIALOG), &kGotoLineDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_USER_LEVEL_DIALOG), &kUserLevelDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_INIT_WARNING_DIALOG), &kInitWarningDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CONNECT_HELP_DIALOG), &kConnectHelpDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_OPTIONS_DIALOG), &kOptionsDialog);
  // From here on the templates come from other files, which keep their own tables and register
  // them in functions of their own. Calling those here gives the program one entry point for the
  // dialogs, so start-up code need not know how they are spread over files.
  RegisterDccDialogs();
  // Separate from the call before it: this one belongs to resources/dccoptions.h, which declares
  // the DCC options dialog, 40, and the file-type rule dialog, 51.
  RegisterDccOptionsDialogs();
  RegisterFingerDialog();
  RegisterFileDialogs();
}
