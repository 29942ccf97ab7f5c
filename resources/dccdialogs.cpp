// Dialog templates of the peer-service prompts.
#include "resources/dccdialogs.h"

#include "platform/controls.h"

namespace {

// WS_SYSMENU puts a close box in the caption, and closing that way reaches the dialog as IDCANCEL.
// So IDCANCEL must stand for the harmless answer in each item list below.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Taking the items by reference to an array lets the compiler deduce N, so the stored count
// follows the list when a control is added or removed. A plain pointer parameter would lose that
// length.
template <int N>
constexpr DialogTemplate Dialog(const char* title, int cx, int cy, const DialogItemTemplate (&items)[N]) {
  // The template refers to the items and does not contain them, so each list has to be a static
  // array that outlives it. Position stays 0, 0; only the size and title vary.
  return DialogTemplate{kDialogStyle, 0, 0, 0, cx, cy, title, nullptr, 0, items, N};
}

// Order matters here: the "&Nick:" label stands directly before the combo box, so Alt+N moves the
// focus there. The combo's height of 90 includes its dropped list, which is why it exceeds the
// dialog's 61. Labels with id -1 are never looked up by code.
constexpr DialogItemTemplate kChatNickItems[] = {
    {"static", -1, "&Nick:", SS_LEFT, 7, 9, 24, 9, 0},
    {"combobox", IDC_DCC_NICK, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 34, 7, 110, 90, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 152, 6, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 152, 23, 46, 14, 0},
    {"button", IDC_DCC_NICK_DELETE, "&Delete", BS_PUSHBUTTON | WS_TABSTOP, 152, 40, 46, 14, 0},
};

// IDC_CHAT_TEXT starts empty and is filled at run time. SS_NOPREFIX shows an "&" in that text as
// it is instead of underlining the next character.
constexpr DialogItemTemplate kChatAcceptItems[] = {
    {"static", IDC_CHAT_TEXT, "", SS_CENTER | SS_NOPREFIX, 7, 7, 160, 18, 0},
    {"static", -1, "Wants to chat with you.", SS_CENTER, 7, 28, 160, 9, 0},
    {"button", IDOK, "Chat!", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 44, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 62, 44, 50, 14, 0},
    {"button", IDC_CHAT_IGNORE, "Ignore", BS_PUSHBUTTON | WS_TABSTOP, 117, 44, 50, 14, 0},
};

// The Rename button carries IDCANCEL, so Escape and the close box give the same answer as Rename,
// and neither can overwrite or resume a file. Its mnemonic takes R, which leaves E for Resume.
// IDC_OFFER_FILE also appears in the get dialog, which works because an id has to be unique only
// within one dialog.
constexpr DialogItemTemplate kFileExistsItems[] = {
    {"static", -1, "This file already exists:", SS_LEFT, 7, 7, 190, 9, 0},
    {"static", -1, "File:", SS_LEFT, 7, 20, 24, 9, 0},
    {"static", IDC_OFFER_FILE, "", SS_LEFT | SS_NOPREFIX, 34, 20, 163, 9, 0},
    {"static", -1, "Size:", SS_LEFT, 7, 32, 24, 9, 0},
    {"static", IDC_EXISTS_SIZE, "", SS_LEFT | SS_NOPREFIX, 34, 32, 163, 9, 0},
    {"button", IDC_EXISTS_OVERWRITE, "&Overwrite", BS_PUSHBUTTON | WS_TABSTOP, 7, 48, 58, 14, 0},
    {"button", IDC_EXISTS_RESUME, "R&esume", BS_PUSHBUTTON | WS_TABSTOP, 73, 48, 58, 14, 0},
    {"button", IDCANCEL, "&Rename", BS_DEFPUSHBUTTON | WS_TABSTOP, 139, 48, 58, 14, 0},
};

// Accept has its own id, IDC_GET_ACCEPT, so a handler that waits for IDOK would miss a click on
// it. The combo box ends at 44 + 155 = 199 and the "?" button runs from 203 to 217, the same right
// edge as the file and size fields above.
constexpr DialogItemTemplate kGetAcceptItems[] = {
    {"static", IDC_GET_SENDER, "", SS_LEFT | SS_NOPREFIX, 7, 7, 210, 18, 0},
    {"static", -1, "File:", SS_LEFT, 7, 29, 34, 9, 0},
    {"static", IDC_OFFER_FILE, "", SS_LEFT | SS_NOPREFIX, 44, 29, 173, 9, 0},
    {"static", -1, "Size:", SS_LEFT, 7, 41, 34, 9, 0},
    {"static", IDC_GET_SIZE, "", SS_LEFT | SS_NOPREFIX, 44, 41, 173, 9, 0},
    {"static", -1, "Save As:", SS_LEFT, 7, 56, 34, 9, 0},
    {"combobox", IDC_GET_SAVE_AS, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 44, 54, 155, 90, 0},
    {"button", IDC_GET_BROWSE, "?", BS_PUSHBUTTON | WS_TABSTOP, 203, 54, 14, 13, 0},
    {"button", IDC_GET_MINIMISE, "Minimize", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 74, 60, 10, 0},
    {"button", IDC_GET_ACCEPT, "Accept", BS_DEFPUSHBUTTON | WS_TABSTOP, 71, 88, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 121, 88, 46, 14, 0},
    {"button", IDC_GET_IGNORE, "Ignore", BS_PUSHBUTTON | WS_TABSTOP, 171, 88, 46, 14, 0},
};

// The nick and the home folder are separate centred lines set into the fixed sentence, both with
// SS_NOPREFIX since a folder name may hold "&". Refusal is IDCANCEL and also the default button,
// so Escape or the close box never grants access.
constexpr DialogItemTemplate kFserveWarningItems[] = {
    {"static", -1, "You are about to initiate a FileServer session which will allow", SS_LEFT, 7, 7, 230, 9, 0},
    {"static", IDC_FSERVE_NICK, "", SS_CENTER | SS_NOPREFIX, 7, 19, 230, 9, 0},
    {"static", -1, "to access information on your computer and hard disk.", SS_LEFT, 7, 31, 230, 9, 0},
    {"static", IDC_FSERVE_HOME, "", SS_CENTER | SS_NOPREFIX, 7, 43, 230, 9, 0},
    {"static", -1, "Are you sure you want to do this?", SS_LEFT, 7, 57, 230, 9, 0},
    {"button", IDOK, "&Yes, I know and trust this person", BS_PUSHBUTTON | WS_TABSTOP, 7, 71, 230, 14, 0},
    {"button", IDCANCEL, "&No! Don't let this person access my computer!", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 88, 230,
     14, 0},
    {"button", IDC_DONT_SHOW_AGAIN, "dont show me this message again", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 107, 230, 10, 0},
};

// Each paragraph is 18 units high, room for two lines of 9, because a left-aligned static wraps
// its text. There is no Cancel button, yet Escape and the close box still send IDCANCEL, so the
// handler has to end the dialog on that as well as on IDOK.
constexpr DialogItemTemplate kDccWarningItems[] = {
    {"static", -1, "Accepting files from people you do not know can harm your computer: a file may hold a virus.",
     SS_LEFT, 7, 7, 230, 18, 0},
    {"static", -1, "Only accept files from people you trust, and check them before you open them.", SS_LEFT, 7, 28,
     230, 18, 0},
    {"button", IDC_DONT_SHOW_AGAIN, "don't show me this warning again", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 50, 150, 10, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 141, 64, 46, 14, 0},
    {"button", IDC_WARNING_HELP, "Help", BS_PUSHBUTTON | WS_TABSTOP, 191, 64, 46, 14, 0},
};

// Only the Yes button sends IDOK. Escape and the close box count as "No, turn it OFF", which is
// also the default button.
constexpr DialogItemTemplate kAutoGetWarningItems[] = {
    {"static", -1, "With auto-get on, Wyst receives any file that anyone offers you, without asking.", SS_LEFT, 7, 7,
     230, 18, 0},
    {"static", -1, "Do you want to turn auto-get on?", SS_LEFT, 7, 28, 230, 9, 0},
    {"button", IDOK, "Yes", BS_PUSHBUTTON | WS_TABSTOP, 91, 44, 46, 14, 0},
    {"button", IDCANCEL, "No, turn it OFF", BS_DEFPUSHBUTTON | WS_TABSTOP, 141, 44, 96, 14, 0},
};

// Each size here is the far edge of the outermost control plus a margin of 7. For this dialog the
// width is 152 + 46 + 7 = 205 and the height 40 + 14 + 7 = 61. When a control moves or grows, work
// the size out again, or it may be cut off.
const DialogTemplate kChatNickDialog = Dialog("DCC Chat", 205, 61, kChatNickItems);
const DialogTemplate kChatAcceptDialog = Dialog("DCC Chat Request", 174, 65, kChatAcceptItems);
const DialogTemplate kFileExistsDialog = Dialog("DCC Get: File Exists", 204, 69, kFileExistsItems);
const DialogTemplate kGetAcceptDialog = Dialog("DCC Get", 224, 109, kGetAcceptItems);
const DialogTemplate kFserveWarningDialog = Dialog("FileServer Warning", 244, 124, kFserveWarningItems);
const DialogTemplate kDccWarningDialog = Dialog("DCC Warning", 244, 85, kDccWarningItems);
const DialogTemplate kAutoGetWarningDialog = Dialog("Auto-Get Warning", 244, 65, kAutoGetWarningItems);

}  // namespace

// Passes the address of each template, which is valid for the whole run because the templates are
// namespace-scope constants. The numbers come from the header, so a dialog opened by one of them
// finds its template only after this call. A new dialog needs an id there and a line here.
void RegisterDccDialogs() {
  RegisterDialogResource(MAKEINTRESOURCE(IDD_DCC_CHAT_NICK), &kChatNickDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_CHAT_ACCEPT), &kChatAcceptDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FILE_EXISTS), &kFileExistsDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_DCC_GET_ACCEPT), &kGetAcceptDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_FSERVE_WARNING), &kFserveWarningDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_DCC_WARNING), &kDccWarningDialog);
  RegisterDialogResource(MAKEINTRESOURCE(IDD_AUTOGET_WARNING), &kAutoGetWarningDialog);
}
