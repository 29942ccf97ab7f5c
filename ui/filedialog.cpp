// The program's one file dialog: open, save, folder, file-list and DCC Send modes over the shared path
// buffers gFileBuf (folder) and gFileBuf2 (file name).
#include "ui/ui.h"

#include "core/config.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "resources/filedialogs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Runs one modal dialog for picking a folder, a file name or a set of files to send. RunFileDialog
// resets gDialog, fills it from the path in gFileBuf and waits in DialogBoxParam; InitDialog
// copies that state to the controls, and OnCommand changes it as the user moves about. On OK,
// AcceptChoice leaves a path in gDialog.chosen, while AcceptDccSend leaves its result in the send
// globals. Callers set gFileBuf beforehand and use the results only after a return of 1. The
// current folder keeps a trailing slash, because names are appended to it directly.
char gFileBuf[kFileBufSize] = {};
char gFileBuf2[kFileBufSize] = {};
std::string gDccSendFiles;
std::string gDccSendNick;
// Nonzero while a dialog runs. Its message loop can bring in another call, which would overwrite
// the shared gDialog.
int gFileDialogOpen = 0;

namespace {

// Pairs of label and mask. The last character doubles as the separator for Filters(), so the text
// must end with one.
constexpr char kFilterList[] =
    "All files(*.*)|*.*|INI files(*.INI)|*.ini|WSC files(*.WSC)|*.wsc|ZIP files(*.ZIP)|*.zip|TXT files(*.TXT)|*.txt|"
    "DOC files(*.DOC)|*.doc|WAV files(*.WAV)|*.wav|MID files(*.MID)|*.mid|BMP files(*.BMP)|*.bmp|GIF files(*.GIF)|"
    "*.gif|JPG files(*.JPG)|*.jpg|";
// Same order as kFilterList without its first pair: entry i belongs to filter i + 1, so "txt" at 3
// selects filter 4.
constexpr const char* kFilterExtensions[] = {"ini", "wsc", "zip", "txt", "doc", "wav", "mid", "bmp", "gif", "jpg"};
constexpr int kDccHelpContext = 5;
// Both packet limits are inclusive; AcceptDccSend replaces a value outside them with the nearer
// one.
constexpr int kMinPacket = 512;
constexpr int kMaxPacket = 4096;
constexpr char kMountTable[] = "/proc/self/mounts";

struct Filter {
  std::string label;
  std::string mask;
};

// The one open dialog's state, read by the hooks.
struct FileDialogState {
  int mode = FDM_DIRECTORY;
  bool fileMustExist = false;
  int placement = 0;
  // Borrowed from the caller, not copied, so it must stay valid until InitDialog has run.
  const char* title = nullptr;
  std::string folder;  // ends with "/"
  std::string name;    // the starting name
  std::string mask;    // the file list's mask
  // Index into Filters() and the types box; 0 is the all-files entry.
  int filter = 0;
  std::string chosen;  // the chosen path
  std::vector<std::string> places;  // the drives box: folders to start from, each ending with "/"
};
FileDialogState gDialog;

// Cuts kFilterList into pairs. The first label ends at 14 and its mask at 18, so the mask is the 3
// characters from 15 and the next pair starts at 19. An incomplete last pair is dropped.
std::vector<Filter> Filters() {
  std::vector<Filter> filters;
  std::string text = kFilterList;
  char separator = text.back();
  size_t start = 0;
  while (start < text.size()) {
    size_t labelEnd = text.find(separator, start);
    if (labelEnd == std::string::npos) break;
    size_t maskEnd = text.find(separator, labelEnd + 1);
    if (maskEnd == std::string::npos) break;
    filters.push_back({text.substr(start, labelEnd - start), text.substr(labelEnd + 1, maskEnd - labelEnd - 1)});
    start = maskEnd + 1;
  }
  return filters;
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool MatchesMask(const std::string& mask, const std::string& name) {
  // Handled apart so that "*.*" also accepts names without a dot, such as README.
  if (mask == "*.*" || mask == "*") return true;
  return MatchWildcard(mask.c_str(), name.c_str()) != 0;
}

std::string ItemText(HWND dialog, int id) {
  // Text that does not fit the buffer is cut, still with its terminating zero.
  char buffer[kFileBufSize] = {};
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

std::string ListText(HWND dialog, int id, int index) {
  LRESULT length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // The list box answers a bad index with a negative value, which must not become a buffer size.
  if (length < 0) return "";
  // The reported length leaves out the terminating zero, hence the extra byte.
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

// Strips spaces only, not tabs; a text of nothing but spaces gives an empty string.
std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The places a user starts from: the root, the home folder, the Wyst folder and the mounted volumes.
std::vector<std::string> StartPlaces() {
  std::vector<std::string> places = {"/", NormalizePath("~"), gProgramDir};
  for (const std::string& volume : MountedVolumes(kMountTable)) places.push_back(volume);
  std::vector<std::string> unique;
  for (std::string& place : places) {
    // The slash goes on before the duplicate check, so "/mnt" and "/mnt/" count as one place. The
    // first occurrence keeps its position.
    if (place.empty() || place.back() != '/') place += '/';
    if (std::find(unique.begin(), unique.end(), place) == unique.end()) unique.push_back(place);
  }
  return unique;
}

// The drives box shows the place the current folder lies in (the longest that holds it).
void SelectPlaceOfFolder(HWND dialog) {
  // Stays -1 when no place holds the folder, which clears the selection of the box.
  int best = -1;
  for (int i = 0; i < static_cast<int>(gDialog.places.size()); ++i) {
    const std::string& place = gDialog.places[static_cast<size_t>(i)];
    // Both sides end with a slash, so the prefix test works on whole folder names: "/home/al/"
    // does not hold "/home/alex/".
    if (gDialog.folder.compare(0, place.size(), place) != 0) continue;
    if (best < 0 || place.size() > gDialog.places[static_cast<size_t>(best)].size()) best = i;
  }
  SendDlgItemMessage(dialog, IDC_FILE_DRIVES, CB_SETCURSEL, static_cast<WPARAM>(best), 0);
}

// Fills the folder label and both lists from the current folder and mask.
void FillLists(HWND dialog) {
  SetDlgItemText(dialog, IDC_FILE_FOLDER_LABEL, gDialog.folder.c_str());
  SelectPlaceOfFolder(dialog);
  SendDlgItemMessage(dialog, IDC_FILE_FOLDERS, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> folders, files;
  std::error_code error;
  // The error_code overloads keep a folder that cannot be read from throwing; the lists then show
  // just what was read before the error.
  for (std::filesystem::directory_iterator it(gDialog.folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    // Names starting with a dot are left out of both lists.
    if (name.empty() || name[0] == '.') continue;
    std::error_code kindError;
    // Links are followed, so a link to a folder is listed as a folder. An entry whose kind cannot
    // be read is treated as a file.
    if (it->is_directory(kindError)) folders.push_back(name);
    else if (MatchesMask(gDialog.mask, name)) files.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  // Added after the sort so that it stays on top; the root has no parent to offer.
  if (gDialog.folder != "/") folders.insert(folders.begin(), "..");
  for (const std::string& name : folders)
    SendDlgItemMessage(dialog, IDC_FILE_FOLDERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  for (const std::string& name : files)
    SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// Moves to a folder given relative to the current one (or absolute); false when it is no folder.
bool EnterFolder(HWND dialog, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target : gDialog.folder + target;
  std::error_code error;
  // Resolves ".." and links: "/home/al/" with ".." becomes "/home", and the slash is put back
  // below.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (error || !DirectoryExists(canonical.string().c_str())) return false;
  // The state changes only after the checks, so a failed move leaves folder and lists as they
  // were.
  gDialog.folder = canonical.string();
  if (gDialog.folder.empty() || gDialog.folder.back() != '/') gDialog.folder += '/';
  FillLists(dialog);
  return true;
}

void ShowTotals(HWND dialog, int files, unsigned long long bytes) {
  std::string count = files == 1 ? "1 file" : std::to_string(files) + " files";
  // Thousands are cut, not rounded: 999 shows "999 bytes" and 1999 shows "1k".
  std::string total = bytes < 1000 ? std::to_string(bytes) + " bytes" : std::to_string(bytes / 1000) + "k";
  SetDlgItemText(dialog, IDC_SEND_COUNT, count.c_str());
  SetDlgItemText(dialog, IDC_SEND_TOTAL, total.c_str());
}

}  // namespace

// Collecting fills gDccSendFiles with the selected names, each followed by a tab; counting shows the
// totals. False when the selection was refused for its length.
int CountDccSendSelection(HWND dialog, int collect) {
  // Starts afresh, so names from an earlier refused OK are not sent twice.
  if (collect) gDccSendFiles.clear();
  int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCOUNT, 0, 0));
  int files = 0;
  unsigned long long bytes = 0;
  for (int i = 0; i < count; ++i) {
    // Zero means not selected and a negative value is an error; both are skipped.
    if (SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
    std::string name = ListText(dialog, IDC_FILE_LIST, i);
    ++files;
    if (collect) {
      // The extra 1 is for the tab. A selection that is too long is refused whole rather than cut,
      // and the list is left empty.
      if (gDccSendFiles.size() + name.size() + 1 > kDccSendFilesMax) {
        MessageBox(dialog, "Too many files selected!", "Wyst DCC Send Warning", MB_OK | MB_ICONERROR);
        gDccSendFiles.clear();
        return 0;
      }
      gDccSendFiles += name + "\t";
    } else {
      long long size = GetFileSizeOf((gDialog.folder + name).c_str());
      // A negative size would turn into a huge number in the unsigned sum.
      if (size > 0) bytes += static_cast<unsigned long long>(size);
    }
  }
  if (!collect) ShowTotals(dialog, files, bytes);
  return 1;
}

namespace {

void InitDialog(HWND dialog) {
  if (gDialog.title != nullptr && gDialog.title[0] != '\0') SetWindowText(dialog, gDialog.title);
  std::vector<Filter> filters = Filters();
  for (const Filter& f : filters)
    SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.label.c_str()));
  SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_SETCURSEL, static_cast<WPARAM>(gDialog.filter), 0);
  SetDlgItemText(dialog, IDC_FILE_NAME, gDialog.mode == FDM_DIRECTORY ? "jnukjnuk" : gDialog.name.c_str());
  // Must be set before FillLists, which selects the current folder's entry in the drives box from
  // these places.
  gDialog.places = StartPlaces();
  for (const std::string& place : gDialog.places)
    SendDlgItemMessage(dialog, IDC_FILE_DRIVES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(place.c_str()));
  FillLists(dialog);
  if (gDialog.mode != FDM_DCC_SEND) return;
  for (ListNode* node = gDccNicks; node != nullptr; node = node->next)
    SendDlgItemMessage(dialog, IDC_SEND_NICK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->text));
  // Prefers the nick of the last send, then the head of the saved list, then an empty box.
  const char* nick = !gDccSendNick.empty() ? gDccSendNick.c_str() : gDccNicks != nullptr ? gDccNicks->text : "";
  SetDlgItemText(dialog, IDC_SEND_NICK, nick);
  CheckDlgButton(dialog, IDC_SEND_FILL_SPACES, gDccFillSpaces ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(dialog, IDC_SEND_PACKET, static_cast<UINT>(gDccPacketSize), FALSE);
  SetDlgItemText(dialog, IDC_SEND_TOTAL, "0 bytes");
  SetDlgItemText(dialog, IDC_SEND_COUNT, "0 files");
  CheckDlgButton(dialog, IDC_SEND_MINIMISE, gDccSendMinimised ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SEND_FAST, gFastSend ? BST_CHECKED : BST_UNCHECKED);
}

// OK of every mode but DCC Send; true when the dialog ends with a choice.
bool AcceptChoice(HWND dialog) {
  // The folder being shown is the answer, whatever the name box holds. Its trailing slash lets
  // RunFileDialog split it like a file path.
  if (gDialog.mode == FDM_DIRECTORY) {
    gDialog.chosen = gDialog.folder;
    return true;
  }
  std::string name = Trimmed(ItemText(dialog, IDC_FILE_NAME));
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty()) return false;
  if (HasWildcards(name)) {  // a mask filters the list
    gDialog.mask = name;
    FillLists(dialog);
    return false;
  }
  // With "/home/al/" open, "docs/a.txt" gives "/home/al/docs/a.txt"; a name starting with a slash
  // is taken as it is.
  std::string path = name[0] == '/' ? name : gDialog.folder + name;
  // A typed folder is opened, not chosen, and the name box is cleared for the next entry.
  if (DirectoryExists(path.c_str())) {
    if (EnterFolder(dialog, path)) SetDlgItemText(dialog, IDC_FILE_NAME, "");
    return false;
  }
  PathParts parts = SplitPath(path);
  // A missing file passes only where fileMustExist is off, as in save mode; its parent folder must
  // exist in either case.
  bool fileOk = FileExists(path.c_str()) || !gDialog.fileMustExist;
  if (!DirectoryExists(parts.dir.c_str()) || !fileOk || FileNameOf(path).empty()) {
    MessageBeep(0);
    return false;
  }
  gDialog.chosen = path;
  return true;
}

// OK of the DCC Send mode; true when the dialog closes with the selection.
bool AcceptDccSend(HWND dialog) {
  std::string name = Trimmed(ItemText(dialog, IDC_FILE_NAME));
  // The name box may still hold the mask in use. Without the comparison, OK would refill the list
  // each time and never reach the send: typing "*.txt" filters on the first OK and goes on at the
  // second.
  if (HasWildcards(name) && name != gDialog.mask) {  // a newly typed mask filters the list
    gDialog.mask = name;
    FillLists(dialog);
    return false;
  }
  // Stored before the checks below, so the folder is remembered even when one of them keeps the
  // dialog open.
  gSendDir = gDialog.folder;
  std::string nick = Trimmed(ItemText(dialog, IDC_SEND_NICK));
  if (nick.size() > kDccSendNickMax) nick.resize(kDccSendNickMax);
  gDccSendNick = nick;
  if (nick.empty()) {
    SetFocus(GetDlgItem(dialog, IDC_SEND_NICK));
    MessageBeep(0);
    return false;
  }
  gDccSendMinimised = IsDlgButtonChecked(dialog, IDC_SEND_MINIMISE) == BST_CHECKED;
  gFastSend = IsDlgButtonChecked(dialog, IDC_SEND_FAST) == BST_CHECKED;
  gDccFillSpaces = IsDlgButtonChecked(dialog, IDC_SEND_FILL_SPACES) == BST_CHECKED;
  if (!CountDccSendSelection(dialog, 1)) return false;
  // Nothing is selected: the focus moves to the list and the dialog stays open.
  if (gDccSendFiles.empty()) {
    SetFocus(GetDlgItem(dialog, IDC_FILE_LIST));
    return false;
  }
  BOOL read = FALSE;
  // Text that is no number reads as 0 and so falls under the minimum.
  int packet = static_cast<int>(GetDlgItemInt(dialog, IDC_SEND_PACKET, &read, FALSE));
  if (packet < kMinPacket || packet > kMaxPacket) {
    // Shows the corrected value and waits for another OK: 100 becomes 512 and 9000 becomes 4096.
    // gDccPacketSize keeps its old value until then.
    SetDlgItemInt(dialog, IDC_SEND_PACKET, static_cast<UINT>(packet < kMinPacket ? kMinPacket : kMaxPacket), FALSE);
    SetFocus(GetDlgItem(dialog, IDC_SEND_PACKET));
    MessageBeep(0);
    return false;
  }
  gDccPacketSize = packet;
  return true;
}

INT_PTR OnCommand(HWND dialog, int id, int code) {
  bool dcc = gDialog.mode == FDM_DCC_SEND;
  switch (id) {
    case IDC_FILE_FOLDERS:
      if (code == LBN_DBLCLK) {
        LRESULT at = SendDlgItemMessage(dialog, IDC_FILE_FOLDERS, LB_GETCURSEL, 0, 0);
        if (at >= 0) EnterFolder(dialog, ListText(dialog, IDC_FILE_FOLDERS, static_cast<int>(at)));
        if (dcc) {
          gSendDir = gDialog.folder;
          // Entering a folder refills the file list, which drops the selection, so the totals go
          // back to zero.
          ShowTotals(dialog, 0, 0);
        }
      }
      return TRUE;
    case IDC_FILE_LIST:
      if (code == LBN_SELCHANGE) {
        if (dcc) {
          CountDccSendSelection(dialog, 0);
        } else {
          LRESULT at = SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCURSEL, 0, 0);
          if (at >= 0) SetDlgItemText(dialog, IDC_FILE_NAME, ListText(dialog, IDC_FILE_LIST, static_cast<int>(at)).c_str());
        }
      } else if (code == LBN_DBLCLK) {
        // Posted rather than called, so the list box finishes its own handling first and the
        // choice passes the same checks as the OK button.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
      }
      return TRUE;
    case IDC_FILE_DRIVES:
      if (code == CBN_SELCHANGE) {
        LRESULT at = SendDlgItemMessage(dialog, IDC_FILE_DRIVES, CB_GETCURSEL, 0, 0);
        // Rejects the negative answer for no selection. The index is used directly, as the box was
        // filled from places in order.
        if (at >= 0 && at < static_cast<LRESULT>(gDialog.places.size()))
          EnterFolder(dialog, gDialog.places[static_cast<size_t>(at)]);
        if (dcc) {
          gSendDir = gDialog.folder;
          ShowTotals(dialog, 0, 0);
        }
      }
      return TRUE;
    case IDC_FILE_TYPES:
      if (code == CBN_SELCHANGE) {
        LRESULT at = SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0);
        std::vector<Filter> filters = Filters();
        if (at >= 0 && at < static_cast<LRESULT>(filters.size())) gDialog.mask = filters[static_cast<size_t>(at)].mask;
        FillLists(dialog);
      }
      return TRUE;
    case IDOK: {
      // Enter in the folder list opens the selected folder instead of closing the dialog. In
      // directory mode OK accepts the current folder at once.
      if (GetFocus() == GetDlgItem(dialog, IDC_FILE_FOLDERS) && gDialog.mode != FDM_DIRECTORY) {
        LRESULT at = SendDlgItemMessage(dialog, IDC_FILE_FOLDERS, LB_GETCURSEL, 0, 0);
        if (at >= 0) EnterFolder(dialog, ListText(dialog, IDC_FILE_FOLDERS, static_cast<int>(at)));
        return TRUE;
      }
      // 1 is the one result that RunFileDialog takes as a choice.
      if (dcc ? AcceptDccSend(dialog) : AcceptChoice(dialog)) EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL:
      // Even a cancelled send remembers the folder last shown.
      if (dcc) gSendDir = gDialog.folder;
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR FileDialogHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
      SendDlgItemMessage(dialog, IDC_FILE_NAME, EM_SETSEL, 0, -1);
      // FALSE tells the dialog manager to keep the focus set here instead of giving it to the
      // first control.
      return FALSE;
    case WM_ACTIVATE:
      if (gDialog.mode == FDM_DCC_SEND && LOWORD(wParam) != WA_INACTIVE) gHelpContext = kDccHelpContext;
      return FALSE;
    case WM_SHOWWINDOW:
      if (gDialog.mode == FDM_DCC_SEND) {
        int kind = gDialogPlacement == 2 ? 23 : gDialogPlacement == 1 ? 1 : 4;
        // The request holds for one showing; the next send dialog gets kind 4 unless it is set
        // again.
        gDialogPlacement = 0;
        PlaceDialog(dialog, kind);
        // With a nick already known, the files are what is left to pick, so the focus moves on
        // from the name box.
        if (!gDccSendNick.empty()) SetFocus(GetDlgItem(dialog, IDC_FILE_LIST));
      } else {
        PlaceDialog(dialog, gDialog.placement);
      }
      return FALSE;
    case WM_SYSCOMMAND: return CloseBoxAsCancel(dialog, wParam);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

int RunFileDialog(HWND parent, int mode, const char* title, int placement) {
  if (gFileDialogOpen) {
    MessageBeep(0);
    return 0;
  }
  // A minimised or hidden owner would keep the dialog out of sight, so the main window takes its
  // place.
  if (parent == nullptr || !IsWindow(parent) || IsIconic(parent) || !IsWindowVisible(parent)) parent = gMainWnd;
  // FDM_ANY_NAME is added on top of a mode number and must come off before the range check, which
  // turns unknown modes into the directory mode.
  bool anyName = mode >= FDM_ANY_NAME;
  if (anyName) mode -= FDM_ANY_NAME;
  if (mode < FDM_DIRECTORY || mode > FDM_LIST2) mode = FDM_DIRECTORY;
  // Indexed by mode, so the entries must follow the order of the FDM_ values.
  static constexpr int kTemplates[] = {IDD_FILE_DIRECTORY, IDD_FILE_OPEN, IDD_FILE_DCC_SEND,
                                       IDD_FILE_OPEN,      IDD_FILE_LIST, IDD_FILE_LIST2};
  // Clears everything left from the previous run, including its chosen path and places.
  gDialog = FileDialogState{};
  gDialog.mode = mode;
  gDialog.fileMustExist = mode != FDM_DIRECTORY && mode != FDM_SAVE && !anyName;
  gDialog.placement = placement;
  gDialog.title = title;
  gDialog.mask = "*.*";
  // Works on a copy, so cancelling leaves gFileBuf unchanged.
  std::string start = gFileBuf;
  for (char& c : start)
    if (c == '\\') c = '/';
  if (!start.empty()) {
    PathParts parts = SplitPath(start);
    gDialog.folder = parts.dir;
    gDialog.name = parts.name + parts.ext;
    std::string ext = parts.ext;
    // Lower case lets "NOTES.TXT" find the "txt" entry.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (int i = 0; i < static_cast<int>(std::size(kFilterExtensions)); ++i)
      if (ext.find(kFilterExtensions[i]) != std::string::npos) {
        // Skips the all-files entry, which has no extension in the table.
        gDialog.filter = i + 1;
        break;
      }
  } else {
    gDialog.name = "*.*";
  }
  MakeAbsolutePath(gDialog.folder);
  // Falls back to the program folder when the given one does not exist.
  if (gDialog.folder.empty() || !DirectoryExists(gDialog.folder.c_str())) gDialog.folder = gProgramDir;
  if (gDialog.folder.back() != '/') gDialog.folder += '/';
  // A wildcard in the starting name wins over the mask that goes with its extension.
  if (HasWildcards(gDialog.name)) gDialog.mask = gDialog.name;
  else if (gDialog.filter > 0) gDialog.mask = Filters()[static_cast<size_t>(gDialog.filter)].mask;

  gFileDialogOpen = 1;
  INT_PTR result = DialogBoxParam(gInstance, MAKEINTRESOURCE(kTemplates[mode]), parent, FileDialogHookProc, 0);
  gFileDialogOpen = 0;
  // Covers cancel (0) and a dialog that could not be created (-1); the path buffers stay
  // untouched.
  if (result != 1) return 0;
  if (mode == FDM_DCC_SEND) {
    ListNode* grown = ListPushFront(gDccNicks, gDccSendNick.c_str(), 1, 0);
    // The old head is kept when the push returns null.
    if (grown != nullptr) gDccNicks = grown;
    if (gSendDir.empty() || gSendDir.back() != '/') gSendDir += '/';
    SaveSettingList(gDccNicks, "DCCNicks", "n", 20);
    // Send mode ends here without touching gFileBuf or gFileBuf2; its result is in gSendDir,
    // gDccSendFiles and gDccSendNick.
    return 1;
  }
  size_t slash = gDialog.chosen.rfind('/');
  if (slash == std::string::npos) {
    MessageBeep(0);
    return 0;
  }
  // For "/home/al/a.txt" the last slash is at 8, so gFileBuf2 gets "a.txt" and gFileBuf gets
  // "/home/al/". Directory mode leaves gFileBuf2 alone.
  if (mode != FDM_DIRECTORY) std::snprintf(gFileBuf2, sizeof gFileBuf2, "%s", gDialog.chosen.c_str() + slash + 1);
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", gDialog.chosen.substr(0, slash + 1).c_str());
  return 1;
}
