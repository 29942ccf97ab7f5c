// The order dialog: arranges the loaded alias files, or the loaded remote scripts, in lookup order.
#include "ui/editor.h"

#include <string>

#include "commands/commands.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/util.h"
#include "platform/controls.h"
#include "script/script.h"
#include "ui/ui.h"

namespace {

// Lets the user rearrange a linked list of script files by moving rows in a list box.
// `gOrderRemote` decides whether the remote or the alias list is worked on. `FillOrderList` turns
// that list into rows of bare file names; `MoveRow` shifts one row and calls `ApplyOrder`, which
// relinks the files to match the rows. The real order therefore changes with each move, and the
// closing buttons only set the dialog's result.
constexpr int IDC_ORDER_LIST = 131;
constexpr int IDC_ORDER_UP = 132;
constexpr int IDC_ORDER_DOWN = 133;

// Returns the head pointer by reference so that ApplyOrder can replace the first file.
ScriptFile*& OrderedList() { return gOrderRemote ? gRemoteFiles : gAliasFiles; }

bool Shown(const ScriptFile* file) { return !gOrderRemote || file->type == SFT_SCRIPT; }

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RowText(HWND list, int row) {
  const int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0));
  if (length < 0) return {};
  // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence the extra byte,
  // trimmed off below.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

void MoveRow(HWND dialog, int step) {
  HWND list = GetDlgItem(dialog, IDC_ORDER_LIST);
  const int row = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  const int target = row + step;
  // With nothing selected row is -1, and a step down would give the valid-looking target 0, so row
  // is tested too.
  if (row < 0 || target < 0 || target >= count) {
    MessageBeep(0);
    return;
  }
  const std::string text = RowText(list, row);
  SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  // The target index fits both directions once the row is deleted: moving A down in A, B, C leaves
  // B, C, and inserting at 1 gives B, A, C.
  SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(target), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
  ApplyOrder(dialog);
}

}  // namespace

void FillOrderList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_ORDER_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (ScriptFile* file = OrderedList(); file != nullptr; file = file->next)
    if (Shown(file)) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(NameOf(file->path).c_str()));
}

void ApplyOrder(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_ORDER_LIST);
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  if (count <= 0) {
    MessageBeep(0);
    return;
  }
  ScriptFile*& head = OrderedList();
  ScriptFile* chain = nullptr;
  // Rows are taken from the bottom up and each file goes to the front of the chain, which so ends
  // in row order. For rows B, A and files A, X, B with X not shown, the chain grows from A to B,
  // A.
  for (int row = count - 1; row >= 0; --row) {
    const std::string text = RowText(list, row);
    ScriptFile** link = &head;
    while (*link != nullptr && (!Shown(*link) || CompareNoCase(NameOf((*link)->path).c_str(), text.c_str()) != 0))
      link = &(*link)->next;
    if (*link == nullptr) break;
    ScriptFile* file = *link;
    *link = file->next;
    file->next = chain;
    chain = file;
  }
  if (chain == nullptr) return;
  ScriptFile* tail = chain;
  while (tail->next != nullptr) tail = tail->next;
  // Files not taken keep their old order behind the chain; in the example, B, A, X.
  tail->next = head;
  head = chain;
}

INT_PTR OrderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillOrderList(dialog);
      SendDlgItemMessage(dialog, IDC_ORDER_LIST, LB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) PlaceDialog(dialog, 30);
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = EditorPageHelpContext(gScriptEditorPage);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ORDER_UP: MoveRow(dialog, -1); return TRUE;
        case IDC_ORDER_DOWN: MoveRow(dialog, 1); return TRUE;
        case IDOK: EndDialog(dialog, 1); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
