// The peer services' prompts: the DCC chat nick, the incoming chat and file offers, the file-exists
// question and the fileserver, DCC and auto-get warnings.
#include "ui/ui.h"

#include "core/config.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/util.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "resources/dccdialogs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Asks the user about DCC chats, file offers and the related warnings, each through its own dialog
// procedure. A prompt takes its input from shared globals such as gDccDialogText, gDccGetPath and
// gDccGetAsking, and answers with the EndDialog value together with what it left in those globals.
// WM_INITDIALOG fills the controls, WM_SHOWWINDOW places the window, and WM_COMMAND reads the
// controls back before the dialog ends. The two file prompts also share a timeout, a count and a
// window handle, which has to be cleared before an armed dialog closes.
ListNode* gDccNicks = nullptr;
// Carries text both ways: the nick prompt reads its preset here and leaves its answer here, while
// the chat offer and the fileserver warning only display it.
char gDccDialogText[kDccDialogTextSize] = {};
// The file the file-exists prompt asks about. Cancel empties it.
std::string gDccGetPath;
// Size of the file already on disk, which is what separates resume from overwrite, since both end
// the prompt with 1. Overwrite and Cancel set it to 0.
std::uint32_t gDccGetResumeSize = 0;
// A plain pointer into gDccGets. The session can leave that list while the prompt is open, so it
// goes through IsOfferedGet before it is used.
DccGetSession* gDccGetAsking = nullptr;
// The last accepted state of the minimise box, offered again by the next prompt.
int gDccGetMinimise = 0;
char gTextBuf[kTextBufSize] = {};

namespace {

constexpr int kDccHelpContext = 5;
constexpr int kFserveHelpContext = 36;
constexpr int kDccWarningHelpContext = 66;
constexpr int kHistoryMax = 20;
constexpr int kComboTextSize = 260;
// Posted by the accept prompt to itself, so that a picked folder is handled after the combo box
// has finished its own selection change.
constexpr UINT WMU_SAVEAS_FOLDER_PICKED = WM_USER + 300;

// The file name of the Save As box, kept while a folder is picked from its list.
std::string gSaveAsName;

std::string Trimmed(const std::string& text) {
  // Only spaces are cut, so tabs stay, and a text of nothing but spaces comes back empty.
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(' ');
  return text.substr(start, end - start + 1);
}

std::string ItemText(HWND dialog, int id, int size) {
  // One character more than size, for the terminator. Longer text is cut to size characters.
  std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
  GetDlgItemText(dialog, id, buffer.data(), size + 1);
  return buffer.data();
}

std::string ComboEntry(HWND dialog, int id, int index) {
  LRESULT length = SendDlgItemMessage(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // CB_ERR is negative, so an index outside the list gives an empty string instead of a huge
  // buffer.
  if (length < 0) return "";
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

void FillCombo(HWND dialog, int id, Linklist history) {
  for (ListNode* node = history; node != nullptr; node = node->next)
    SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->text));
}

// The combo's list in its order with entry put first (an older equal entry dropped), saved under section.
Linklist RebuildHistory(HWND dialog, int id, Linklist old, const std::string& entry, const char* section) {
  Linklist history = nullptr;
  // The entries come from the combo and not from old, because the Delete button takes entries out
  // of the combo only.
  int count = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) history = ListAdd(history, ComboEntry(dialog, id, i).c_str(), LIST_APPEND, 0);
  if (!entry.empty()) {
    // If the push gives null, the list built so far is kept, without the new entry.
    Linklist grown = ListPushFront(history, entry.c_str(), 1, 0);
    if (grown != nullptr) history = grown;
  }
  // The old list goes here, so the caller must replace its pointer with the returned one.
  ListFree(old);
  SaveSettingList(history, section, "n", kHistoryMax);
  return history;
}

// "&Delete": the selected entry goes; the entry now at its place, or the one before it, is selected.
void DeleteComboSelection(HWND dialog, int id) {
  LRESULT selected = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  if (selected < 0) {
    MessageBeep(0);
    return;
  }
  SendDlgItemMessage(dialog, id, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  LRESULT count = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
  if (count <= 0) {
    SetDlgItemText(dialog, id, "");
    return;
  }
  // With three entries and index 2 deleted, two are left and index 1 is selected; with index 0
  // deleted, index 0 stays selected.
  SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selected < count ? selected : count - 1), 0);
}

int PlacementByAsker(int fromToolbar, int fromCommand, int otherwise) {
  // Here 2 stands for a toolbar request and 1 for a command. The mark is used once and reset
  // below, so the next dialog does not inherit it.
  int kind = gDialogPlacement == 2 ? fromToolbar : gDialogPlacement == 1 ? fromCommand : otherwise;
  gDialogPlacement = 0;
  return kind;
}

// The habits every prompt shares: help context on activation, the close box as Cancel. TRUE when handled.
bool CommonMessage(HWND dialog, UINT message, WPARAM wParam, int helpContext) {
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    gHelpContext = helpContext;
    // False lets the dialog still handle its own activation.
    return false;
  }
  // Windows uses the low four bits of a WM_SYSCOMMAND code itself, so they are masked off before
  // comparing.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    // Going through IDCANCEL gives the close box the same clean-up of globals and timeouts as the
    // Cancel button.
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  return false;
}

void ArmFileRequestTimeout(HWND dialog) {
  // The count and the handle belong together. A dialog that arms them must call
  // ClearFileRequestTimeout before it ends, or gFileRequestDlg would name a window that is gone.
  gFileRequestCount = gRequestDialogTimeout;
  gFileRequestDlg = dialog;
}

void ClearFileRequestTimeout() {
  gFileRequestCount = 0;
  gFileRequestDlg = nullptr;
}

bool IsOfferedGet(const DccGetSession* session) {
  if (session == nullptr) return false;
  // Only addresses are compared and session is not read through, so the question can be asked
  // about a session that has already been removed.
  for (DccGetSession* s = gDccGets; s != nullptr; s = s->next)
    if (s == session) return true;
  return false;
}

std::string FolderUnchanged(const std::string& folder) {
  // Serves as a test: a folder that NormaliseDirectory would alter gives an empty string, which
  // the callers take as a refusal.
  std::string normal = folder;
  NormaliseDirectory(normal);
  return normal == folder ? normal : "";
}

// The folders named by the file-type rules, each once, for the Save As list.
std::vector<std::string> RuleFolders() {
  std::vector<std::string> folders;
  for (ListNode* node = gExtensionRules; node != nullptr; node = node->next) {
    const char* dir = std::strstr(node->text, "EXTDIR:");
    if (dir == nullptr) continue;
    // Skips the seven characters of "EXTDIR:". The folder runs up to the next mark, so
    // "EXTDIR:/a/EXTAPP:x" gives "/a/".
    std::string folder = dir + 7;
    for (const char* mark : {"EXTAPP:", "EXTCOM:"}) {
      size_t at = folder.find(mark);
      if (at != std::string::npos) folder.resize(at);
    }
    if (folder.empty() || FolderUnchanged(folder).empty()) continue;
    bool listed = false;
    for (const std::string& f : folders) listed = listed || f == folder;
    if (!listed) folders.push_back(folder);
  }
  return folders;
}

// A name the offer may take: a bare file name, never a folder of its own.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// "Accept": the combo's path becomes the offer's folder and name; false keeps the dialog open.
bool TakeSaveAsPath(HWND dialog, DccGetSession* session) {
  std::string text = ItemText(dialog, IDC_GET_SAVE_AS, kComboTextSize);
  for (char& c : text)
    if (c == '\\') c = '/';
  // The trimmed copy is only for this test. The path itself keeps its spaces.
  if (Trimmed(text).empty()) return false;
  std::string name = FileNameOf(text);
  if (!IsPlainFileName(name)) return false;
  PathParts parts = SplitPath(text);
  std::string folder;
  // A typed folder wins and is made absolute. A bare name such as "a.txt" gets the folder that the
  // extension rules give for it.
  if (!parts.dir.empty()) {
    folder = parts.dir;
    MakeAbsolutePath(folder);
  } else {
    char ruled[kExtensionOutputSize];
    LookupExtensionRule(name.c_str(), ruled, 0);
    folder = ruled;
  }
  if (FolderUnchanged(folder).empty()) return false;
  // The session is written only after every check has passed, so a refused path leaves the offer
  // as it was.
  session->fileName = name;
  session->folder = folder;
  return true;
}

void InitGetAccept(HWND dialog, DccGetSession* session) {
  // The caller must have checked the session with IsOfferedGet, as it is read here without a test.
  ArmFileRequestTimeout(dialog);
  CheckDlgButton(dialog, IDC_GET_MINIMISE, gDccGetMinimise ? BST_CHECKED : BST_UNCHECKED);
  std::string sender = session->nick + "\r" + session->senderAddress;
  SetDlgItemText(dialog, IDC_GET_SENDER, sender.c_str());
  SetDlgItemText(dialog, IDC_OFFER_FILE, session->fileName.c_str());
  // A size of 0 means the sender gave none.
  std::string size = session->size == 0 ? "[unknown]" : std::to_string(session->size) + " bytes";
  SetDlgItemText(dialog, IDC_GET_SIZE, size.c_str());
  // Folder and name are joined without a separator, so the folder must already end in one.
  SetDlgItemText(dialog, IDC_GET_SAVE_AS, (session->folder + session->fileName).c_str());
  gSaveAsName = session->fileName;
  // The list holds folders only. Picking one joins it to gSaveAsName, which is why that name is
  // set just before.
  for (const std::string& folder : RuleFolders())
    SendDlgItemMessage(dialog, IDC_GET_SAVE_AS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
}

// "?": the file dialog picks the path to save to.
void BrowseSaveAs(HWND dialog) {
  std::string text = ItemText(dialog, IDC_GET_SAVE_AS, kComboTextSize);
  // With nothing typed, the file dialog starts in the default folder of the extension rules,
  // showing all files.
  if (text.empty()) {
    char folder[kExtensionOutputSize];
    LookupExtensionRule("", folder, 0);
    text = std::string(folder) + "*.*";
  }
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", text.c_str());
  if (RunFileDialog(dialog, FDM_SAVE, "Wyst Save file", 30)) {
    // The dialog leaves the folder in gFileBuf and the name in gFileBuf2. The name is kept for a
    // later pick from the folder list.
    std::string chosen = std::string(gFileBuf) + gFileBuf2;
    SetDlgItemText(dialog, IDC_GET_SAVE_AS, chosen.c_str());
    gSaveAsName = gFileBuf2;
  }
  SaveTextAndFiles();
  SaveDirectories();
}

}  // namespace

void LoadDccNicks() {
  // Eight characters are enough, since the value is only tested for being empty and a cut one
  // still passes.
  char old[8] = {};
  GetPrivateProfileString("Text", "nicks", "", old, sizeof old, gSettingsFile.c_str());
  if (old[0] != '\0') WriteSetting("Text", "nicks", nullptr, gSettingsFile.c_str());
  gDccNicks = LoadSettingList("DCCNicks", "n", gDccNicks, gSettingsFile.c_str(), 0);
}

INT_PTR DccChatNickDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (CommonMessage(dialog, message, wParam, kDccHelpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      FillCombo(dialog, IDC_DCC_NICK, gDccNicks);
      // A preset nick comes first, then the front of the history, which is the nick used last.
      SetDlgItemText(dialog, IDC_DCC_NICK,
                     gDccDialogText[0] != '\0' ? gDccDialogText : gDccNicks != nullptr ? gDccNicks->text : "");
      return TRUE;
    case WM_SHOWWINDOW:
      PlaceDialog(dialog, PlacementByAsker(22, 1, 4));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DCC_NICK:
          // A double click on an entry counts as OK.
          if (HIWORD(wParam) == CBN_DBLCLK) PostMessage(dialog, WM_COMMAND, IDOK, 0);
          return TRUE;
        case IDOK: {
          std::string nick = Trimmed(ItemText(dialog, IDC_DCC_NICK, kDccDialogTextSize - 1));
          std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s", nick.c_str());
          // Runs for an empty nick too, so deletions made in the list are saved even though the
          // prompt then answers 0.
          gDccNicks = RebuildHistory(dialog, IDC_DCC_NICK, gDccNicks, nick, "DCCNicks");
          EndDialog(dialog, nick.empty() ? 0 : 1);
          return TRUE;
        }
        case IDCANCEL:
          // Cancel leaves gDccNicks alone, so entries deleted from the combo are back next time.
          gDccDialogText[0] = '\0';
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_DCC_NICK_DELETE: DeleteComboSelection(dialog, IDC_DCC_NICK); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR ChatAcceptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (CommonMessage(dialog, message, wParam, kDccHelpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      // Chat offers have a count and handle of their own, apart from those of the file prompts.
      gChatRequestCount = gRequestDialogTimeout;
      gChatRequestDlg = dialog;
      SetDlgItemText(dialog, IDC_CHAT_TEXT, gDccDialogText);
      SetFocus(GetDlgItem(dialog, IDOK));
      // FALSE tells Windows that the focus has been set here; TRUE would move it to the first
      // control.
      return FALSE;
    case WM_SHOWWINDOW: PlaceDialog(dialog, 0); return FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // The caller gets 1 for accept, 0 for cancel and 2 for ignore; -1 marks a command that must
      // not close the dialog.
      int result = id == IDOK ? 1 : id == IDCANCEL ? 0 : id == IDC_CHAT_IGNORE ? 2 : -1;
      if (result < 0) return FALSE;
      gChatRequestCount = 0;
      gChatRequestDlg = nullptr;
      EndDialog(dialog, result);
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR FileExistsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (CommonMessage(dialog, message, wParam, kDccHelpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      ArmFileRequestTimeout(dialog);
      SetDlgItemText(dialog, IDC_OFFER_FILE, FileNameOf(gDccGetPath).c_str());
      long long size = GetFileSizeOf(gDccGetPath.c_str());
      // Resume positions stay within what a transfer can count.
      gDccGetResumeSize = size < 0 ? 0 : size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
      SetDlgItemText(dialog, IDC_EXISTS_SIZE, size < 0 ? "Unable to access" : (std::to_string(size) + " bytes").c_str());
      // The automatic answer keeps the resume size and ends with 1, exactly as the Resume button
      // does.
      if (gAutoGetExists == 1) {
        ClearFileRequestTimeout();
        EndDialog(dialog, 1);
        return TRUE;
      }
      // The focus starts on Cancel, so a stray Enter does not overwrite the file.
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      return FALSE;
    }
    case WM_SHOWWINDOW: PlaceDialog(dialog, 0); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_EXISTS_OVERWRITE:
          gDccGetResumeSize = 0;
          ClearFileRequestTimeout();
          EndDialog(dialog, 1);
          return TRUE;
        case IDC_EXISTS_RESUME:
          // gDccGetResumeSize is left as it was measured at the start, which tells the caller
          // where to continue.
          ClearFileRequestTimeout();
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          gDccGetResumeSize = 0;
          gDccGetPath.clear();
          ClearFileRequestTimeout();
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR DccGetAcceptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (CommonMessage(dialog, message, wParam, kDccHelpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      // Nothing is armed yet at this point, so there is no timeout to clear.
      if (!IsOfferedGet(gDccGetAsking)) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      InitGetAccept(dialog, gDccGetAsking);
      return TRUE;
    case WM_SHOWWINDOW: PlaceDialog(dialog, 0); return FALSE;
    case WMU_SAVEAS_FOLDER_PICKED: {
      // The list entry "/dl/" and the kept name "a.txt" become "/dl/a.txt".
      std::string path = ComboEntry(dialog, IDC_GET_SAVE_AS, static_cast<int>(wParam)) + gSaveAsName;
      SetDlgItemText(dialog, IDC_GET_SAVE_AS, path.c_str());
      SendDlgItemMessage(dialog, IDC_GET_SAVE_AS, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_GET_SAVE_AS:
          // Following each edit keeps a typed name when a folder is picked afterwards.
          if (HIWORD(wParam) == CBN_EDITCHANGE)
            gSaveAsName = FileNameOf(ItemText(dialog, IDC_GET_SAVE_AS, kComboTextSize));
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            LRESULT picked = SendDlgItemMessage(dialog, IDC_GET_SAVE_AS, CB_GETCURSEL, 0, 0);
            // CBN_SELCHANGE arrives before the combo puts the entry into its edit field, so a path
            // written now would be overwritten. The posted message writes it afterwards.
            if (picked >= 0) PostMessage(dialog, WMU_SAVEAS_FOLDER_PICKED, static_cast<WPARAM>(picked), 0);
          }
          return TRUE;
        case IDC_GET_BROWSE: BrowseSaveAs(dialog); return TRUE;
        case IDC_GET_ACCEPT:
          // Checked again, because the offer may have gone while the user was deciding.
          if (!IsOfferedGet(gDccGetAsking)) {
            ClearFileRequestTimeout();
            EndDialog(dialog, 0);
            return TRUE;
          }
          // A refused path keeps the dialog open with its timeout still running, and puts the user
          // back in the path field.
          if (!TakeSaveAsPath(dialog, gDccGetAsking)) {
            SetFocus(GetDlgItem(dialog, IDC_GET_SAVE_AS));
            MessageBeep(0);
            return TRUE;
          }
          ClearFileRequestTimeout();
          // The box must be read before EndDialog. Cancel and Ignore leave the remembered choice
          // unchanged.
          gDccGetMinimise = IsDlgButtonChecked(dialog, IDC_GET_MINIMISE) == BST_CHECKED ? 1 : 0;
          gMinimiseNextDcc = gDccGetMinimise;
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
        case IDC_GET_IGNORE:
          ClearFileRequestTimeout();
          EndDialog(dialog, LOWORD(wParam) == IDCANCEL ? 0 : 2);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR FserveWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (CommonMessage(dialog, message, wParam, kFserveHelpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, IDC_FSERVE_NICK, gDccDialogText);
      SetDlgItemText(dialog, IDC_FSERVE_HOME, gTextBuf);
      CheckDlgButton(dialog, IDC_DONT_SHOW_AGAIN, gFserveWarning ? BST_UNCHECKED : BST_CHECKED);
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      return FALSE;
    case WM_SHOWWINDOW: PlaceDialog(dialog, 0); return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      // The choice is saved on Cancel as well as on OK. A ticked box means the warning is off,
      // hence the reversal.
      gFserveWarning = IsDlgButtonChecked(dialog, IDC_DONT_SHOW_AGAIN) == BST_CHECKED ? 0 : 1;
      WriteSetting("warn", "fserve", gFserveWarning ? "on" : "off", gSettingsFile.c_str());
      EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
      return TRUE;
  }
  return FALSE;
}

INT_PTR DccWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // CommonMessage is not used here, since it would turn the close box into a Cancel.
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kDccWarningHelpContext;
      return FALSE;
    case WM_SYSCOMMAND: return (wParam & 0xFFF0) == SC_CLOSE ? TRUE : FALSE;  // OK is the only way out
    case WM_INITDIALOG:
      CheckDlgButton(dialog, IDC_DONT_SHOW_AGAIN, gDccWarning ? BST_UNCHECKED : BST_CHECKED);
      return TRUE;
    case WM_SHOWWINDOW: PlaceDialog(dialog, 0); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_WARNING_HELP: ShowHelp(kDccWarningHelpContext); return TRUE;
        case IDOK:
          gDccWarning = IsDlgButtonChecked(dialog, IDC_DONT_SHOW_AGAIN) == BST_CHECKED ? 0 : 1;
          WriteSetting("warn", "dcc", gDccWarning ? "on" : "off", gSettingsFile.c_str());
          EndDialog(dialog, 1);
          return TRUE;
        // Escape arrives as IDCANCEL and is swallowed, like the close box.
        case IDCANCEL: return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR AutoGetWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (CommonMessage(dialog, message, wParam, kDccHelpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_SHOWWINDOW: PlaceDialog(dialog, 30); return FALSE;
    case WM_COMMAND:
      // Only the answer is reported, 1 or 0; this prompt stores no setting.
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
      return TRUE;
  }
  return FALSE;
}
