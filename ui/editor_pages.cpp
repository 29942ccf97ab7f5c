// The script editor's pages: the Aliases, Popups and remote (Remote, Users, Variables) members share
// fill and store; each brings its menu bar, View menu and commands.
#include "ui/editor.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/config.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/util.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "script/aliases.h"
#include "script/errors.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/ui.h"

namespace {

// A single line of this size or more is the exception: it is never split, so it goes to the
// control whole.
constexpr int kFillChunk = 690;  // the fill appends its text in pieces below this size
// Indexed by the type of a popup file, 0 to PT_MENUBAR. EditingText checks that range before it
// reads the table.
constexpr const char* kPopupTypeNames[] = {"Status", "Channel", "Query/Chat", "Nickname List", "Menubar"};

HWND Edit(HWND dialog) { return GetDlgItem(dialog, IDC_EDITOR_TEXT); }

// A range test, so SEP_REMOTE, SEP_USERS and SEP_VARIABLES must stay neighbours, with SEP_REMOTE
// lowest and SEP_VARIABLES highest.
bool IsRemotePage(int page) { return page >= SEP_REMOTE && page <= SEP_VARIABLES; }

// A file that is neither users nor variables belongs to the Remote tab. FillEditorPage relies on
// this to move the tab to the file it shows.
int TabOfRemoteFile(const ScriptFile* file) {
  return file->type == SFT_USERS ? SEP_USERS : file->type == SFT_VARIABLES ? SEP_VARIABLES : SEP_REMOTE;
}

// Both kinds of slash count, and a path without one is returned whole: "scripts/old\a.ini" gives
// "a.ini".
std::string NameAndExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts the selection, empty, behind the last character and replaces it with the text. FALSE keeps
// the insertion out of the control's undo.
void AppendText(HWND edit, const std::string& text) {
  const int end = static_cast<int>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0));
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Skips spaces only; a tab counts as text. The result points into the argument and lives as long
// as that does.
const char* SkipLeadingBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

std::string EditingText(int page, const ScriptFile* file) {
  if (page == SEP_POPUPS)
    return std::string("Editing: ") + (file->type >= 0 && file->type <= PT_MENUBAR ? kPopupTypeNames[file->type] : "");
  if (IsRemotePage(page) && file->type == SFT_USERS) return "Editing: Users";
  if (IsRemotePage(page) && file->type == SFT_VARIABLES) return "Editing: Variables";
  return "Editing: " + NameAndExtension(file->path);
}

const char* AllocationTag(int page) { return page == SEP_ALIASES ? "Aliases" : page == SEP_POPUPS ? "Popups" : "Script"; }

// The line of the control, cut at a CR LF inside it.
std::string ReadControlLine(HWND edit, int index) {
  // EM_GETLINE expects the room for characters in the first WORD of the buffer and then writes the
  // line over it. The two extra bytes leave space behind the longest line.
  char buffer[kEditorLineMax + 2] = {};
  *reinterpret_cast<WORD*>(buffer) = kEditorLineMax;
  // The control ends the line with no zero, so the returned length decides how much of the buffer
  // is text. An index past the last line gives 0, and so an empty string.
  const int length = static_cast<int>(SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
  // The length is held between 0 and kEditorLineMax, so the string never takes bytes from outside
  // the buffer. Of a line of 700 characters the first 650 are returned.
  std::string line(buffer, static_cast<size_t>(length < 0 ? 0 : length > kEditorLineMax ? kEditorLineMax : length));
  if (const size_t cr = line.find("\r\n"); cr != std::string::npos) line.erase(cr);
  return line;
}

// Id 0 stands for a separator, and the label is then ignored. The {0, nullptr} entries in the menu
// lists depend on this.
void MenuItem(HMENU menu, int id, const char* label) {
  if (id == 0) AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  else AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(id), label);
}

// These ids are the same on each page and are carried out by SharedCommand. The new menu belongs
// to the caller until Popup hangs it into a bar, which then destroys it along with itself.
HMENU EditMenu() {
  HMENU menu = CreatePopupMenu();
  MenuItem(menu, IDM_EDITOR_CUT, "Cu&t\tCtrl+X");
  MenuItem(menu, IDM_EDITOR_COPY, "&Copy\tCtrl+C");
  MenuItem(menu, IDM_EDITOR_PASTE, "&Paste\tCtrl+V");
  MenuItem(menu, 0, nullptr);
  MenuItem(menu, IDM_EDITOR_GOTO, "&Goto line\tCtrl+G");
  MenuItem(menu, 0, nullptr);
  MenuItem(menu, IDM_EDITOR_FIND, "&Find text\tCtrl+F");
  MenuItem(menu, IDM_EDITOR_REPEAT_FIND, "&Repeat find\tF3");
  return menu;
}

// The ids run from 1104 to 1112. SharedCommand subtracts IDM_EDITOR_HELP_FIRST, so Contents asks
// for help 0, Search for 1, Aliases for 2 and Variables for 8. A new entry must keep that
// numbering.
HMENU HelpMenu() {
  HMENU menu = CreatePopupMenu();
  MenuItem(menu, 1104, "&Contents");
  MenuItem(menu, 1105, "&Search...");
  MenuItem(menu, 0, nullptr);
  const char* labels[] = {"&Aliases", "&Commands", "&Identifiers", "I&f-then-else", "&Popups", "&Remote", "&Variables"};
  for (int i = 0; i < 7; ++i) MenuItem(menu, 1106 + i, labels[i]);
  return menu;
}

void Popup(HMENU bar, HMENU popup, const char* label) {
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), label);
}

// SetMenu does not free the bar it replaces. The old one is destroyed only after the new one is
// attached, and its submenus go with it, so menu handles fetched before this call are no longer
// valid.
void ReplaceMenuBar(HWND dialog, HMENU bar) {
  HMENU old = GetMenu(dialog);
  SetMenu(dialog, bar);
  if (old != nullptr) DestroyMenu(old);
  DrawMenuBar(dialog);
}

HMENU FileMenu(const std::vector<std::pair<int, const char*>>& items) {
  HMENU menu = CreatePopupMenu();
  for (const auto& [id, label] : items) MenuItem(menu, id, label);
  return menu;
}

// Rebuilds the View menu from a list of files, numbering them as the aliases page does.
void FillFileViewMenu(HWND dialog, ScriptFile* list, int onlyType, const ScriptFile* shown) {
  // View is the third menu of the bar on each page, so position 2. BuildEditorPageMenu must keep
  // it there.
  HMENU view = GetSubMenu(GetMenu(dialog), 2);
  if (view == nullptr) return;
  while (GetMenuItemCount(view) > 0) DeleteMenu(view, 0, MF_BYPOSITION);
  // Counts just the files that are listed, so the numbers have no gaps where files of another type
  // stand between them.
  int position = 0;
  for (ScriptFile* file = list; file != nullptr; file = file->next) {
    if (onlyType >= 0 && file->type != onlyType) {
      // Id 0 is outside the View range, so a file left out of the menu cannot be picked by an id
      // from an earlier build.
      file->viewMenuId = 0;
      continue;
    }
    ++position;
    const std::string name = NameAndExtension(file->path);
    char label[300];
    // The first nine files get their number as the access key, such as "&3 name" for the third;
    // later ones show the bare name.
    if (position <= 9) std::snprintf(label, sizeof label, "&%d %s", position, name.c_str());
    else std::snprintf(label, sizeof label, "%s", name.c_str());
    // The third listed file gets 1124 + 3 - 1 = 1126. The range up to IDM_EDITOR_VIEW_LAST has
    // room for 99 files; a later one gets a number but no menu item.
    file->viewMenuId = IDM_EDITOR_VIEW_FIRST + position - 1;
    if (file->viewMenuId <= IDM_EDITOR_VIEW_LAST)
      AppendMenu(view, MF_STRING | (file == shown ? MF_CHECKED : 0), static_cast<UINT_PTR>(file->viewMenuId), label);
  }
  if (position == 0) AppendMenu(view, MF_STRING | MF_GRAYED, 0, "[empty]");
}

// The File > Unload item (third) is grayed by the page's rule.
void GrayUnload(HWND dialog, bool gray) {
  // Fits the bars of the Aliases and remote pages, where New, Load and Unload come first. The
  // Popups bar has no Unload item, so this is not called for it.
  HMENU file = GetSubMenu(GetMenu(dialog), 0);
  if (file != nullptr) EnableMenuItem(file, 2, MF_BYPOSITION | (gray ? MF_GRAYED : MF_ENABLED));
}

// The file must be the one in the control, because the caret is looked up there. The position is
// also kept in the file, so the next fill of the page returns to the same line.
void ShowFileAtLine(HWND dialog, ScriptFile* file, int index) {
  HWND edit = Edit(dialog);
  file->firstVisibleLine = index;
  file->caret = static_cast<int>(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(index), 0));
  // Redrawing is off while the text scrolls, so the steps between are not seen. Turning it on
  // again paints nothing by itself, hence the InvalidateRect.
  SendMessage(edit, WM_SETREDRAW, FALSE, 0);
  ScrollEditorTo(dialog, file->firstVisibleLine, file->caret);
  SendMessage(edit, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(edit, nullptr, TRUE);
}

// ---- Alias jump menu ----

// The name of a definition line that counts for the jump menu, else empty.
std::string JumpName(const char* text) {
  // "/j /join #$1" gives "j" and "hi /say hello" gives "hi". Blank lines, ';' comments, "rem "
  // lines and lines that start with a brace give an empty name.
  text = SkipLeadingBlanks(text);
  if (*text == '\0' || *text == ';' || StartsWithNoCase(text, "rem ")) return {};
  if (*text != '/' && !std::isalpha(static_cast<unsigned char>(*text))) return {};
  // The name ends at the first space. A line without one has nothing after the name and is not
  // offered in the menu.
  const char* blank = std::strchr(text, ' ');
  if (blank == nullptr) return {};
  // The slash is dropped after the space was found, so the length is right with or without it. For
  // "/ x" nothing is left and the name is empty.
  if (*text == '/') ++text;
  return std::string(text, static_cast<size_t>(blank - text));
}

// The name is in lower case for grouping by letter. The id tells the alias's place in the file,
// not its place in the sorted menu.
struct JumpEntry {
  std::string name;
  int id;
};

// Definition lines in file order as the alias index chains them, with their index in the file.
std::vector<std::pair<ListNode*, int>> DefinitionLines(const ScriptFile* file) {
  // Works in two passes: the first follows link1 to gather the definition lines, the second walks
  // the file line by line to find the number of each.
  std::vector<std::pair<ListNode*, int>> result;
  std::vector<ListNode*> order;
  for (ListNode* line = file->lines; line != nullptr; line = static_cast<ListNode*>(line->link1)) {
    // The chain may lead back to its first line instead of ending in null; without this test the
    // loop would then not end.
    if (!order.empty() && line == order.front()) break;
    order.push_back(line);
  }
  int index = 0;
  size_t next = 0;
  // One forward pass is enough because the chain runs in file order. The index starts at 0, as
  // EM_LINEINDEX counts lines, and grows for lines outside the chain too.
  for (ListNode* line = file->lines; line != nullptr && next < order.size(); line = line->next, ++index) {
    if (line == order[next]) {
      result.emplace_back(line, index);
      ++next;
    }
  }
  return result;
}

// Replaces the fourth menu with submenus of alias names grouped by first letter. The names are
// collected in file order, sorted, then shared out so that one letter is never split between two
// submenus.
void BuildAliasJumpMenu(HWND dialog) {
  HMENU bar = GetMenu(dialog);
  if (bar == nullptr) return;
  DeleteMenu(bar, 3, MF_BYPOSITION);
  HMENU jump = CreatePopupMenu();
  std::vector<JumpEntry> names;
  // Counts names that do not start with a letter as well. They are left out of the menu but still
  // take part in the group size below.
  int total = 0;
  int id = IDM_EDITOR_JUMP_FIRST;
  if (ScriptFile* file = GetEditedAliasFile(); file != nullptr) {
    for (const auto& [line, index] : DefinitionLines(file)) {
      std::string name = JumpName(line->text);
      if (name.empty()) continue;
      ++total;
      // JumpToAlias repeats this test while it counts, and the two must stay alike, or an item
      // would lead to another alias. Names that start outside ASCII are skipped because the letter
      // loop runs just from 'a' to 'z'.
      if (!std::isalpha(static_cast<unsigned char>(name[0])) || static_cast<unsigned char>(name[0]) > 127) continue;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The id is given before sorting. With "zap" first in the file and "add" second, "zap" gets
      // 1224 and "add" 1225, although the menu shows "add" first.
      JumpEntry entry{name, id++};
      // An equal name is inserted behind those already there, so duplicates keep their file order.
      auto at = names.begin();
      while (at != names.end() && CompareNoCase(at->name.c_str(), entry.name.c_str()) <= 0) ++at;
      names.insert(at, entry);
    }
  }
  // Aims at about seven submenus. With 21 names the limit is 3 entries each; with fewer than 14 it
  // is 1, which gives each letter its own submenu.
  const int limit = total / 7 > 1 ? total / 7 : 1;
  HMENU current = nullptr;
  int count = 0;
  char first = 0, last = 0;
  // Hangs the open submenu into the jump menu, labelled "a" for one letter or "a-d" for several,
  // and resets the state so that the next letter opens a new one.
  auto close = [&] {
    if (current == nullptr) return;
    char label[4] = {first, 0, 0, 0};
    if (last != first) {
      label[1] = '-';
      label[2] = last;
    }
    AppendMenu(jump, MF_POPUP, reinterpret_cast<UINT_PTR>(current), label);
    current = nullptr;
    count = 0;
  };
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // Holds pointers into names, which must therefore not change during this loop.
    std::vector<const JumpEntry*> group;
    for (const JumpEntry& entry : names)
      if (entry.name[0] == letter) group.push_back(&entry);
    if (group.empty()) continue;
    // Closes the open submenu when the whole letter no longer fits. With a limit of 3, two names
    // under 'a' and one under 'c' share "a-c"; two under 'a' and two under 'b' make 4, so 'b'
    // starts its own. A letter with more names than the limit still stays together.
    if (current != nullptr && count > 0 && count + static_cast<int>(group.size()) > limit) close();
    if (current == nullptr) {
      current = CreatePopupMenu();
      first = letter;
    }
    for (const JumpEntry* entry : group) AppendMenu(current, MF_STRING, static_cast<UINT_PTR>(entry->id), entry->name.c_str());
    count += static_cast<int>(group.size());
    last = letter;
  }
  // The loop closes a submenu just when a later letter needs room, so the last one is still open
  // here.
  if (count > 0) close();
  if (GetMenuItemCount(jump) == 0) AppendMenu(jump, MF_STRING | MF_GRAYED, 0, "[empty]");
  // Goes back to position 3, in front of Help, so the menus behind it keep the positions other
  // code uses.
  InsertMenu(bar, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(jump), "&Alias");
  DrawMenuBar(dialog);
}

// Finds the alias by counting the file's lines again with the same rules as BuildAliasJumpMenu.
// Nothing is kept between the two, so the ids hold as long as the stored lines stay as they were
// when the menu was built.
void JumpToAlias(HWND dialog, int id) {
  ScriptFile* file = GetEditedAliasFile();
  if (file == nullptr) return;
  int next = IDM_EDITOR_JUMP_FIRST;
  for (const auto& [line, index] : DefinitionLines(file)) {
    std::string name = JumpName(line->text);
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])) || static_cast<unsigned char>(name[0]) > 127) continue;
    if (next++ == id) {
      ShowFileAtLine(dialog, file, index);
      return;
    }
  }
}

// Shows the edited popup file as a flat menu. Choosing an item does not run it but moves the
// editor to its line, see PopupCommand.
void UpdatePopupPreview(HWND dialog) {
  HMENU bar = GetMenu(dialog);
  if (bar == nullptr) return;
  DeleteMenu(bar, 3, MF_BYPOSITION);
  HMENU preview = CreatePopupMenu();
  ScriptFile* file = GetEditedPopupFile();
  int id = IDM_EDITOR_JUMP_FIRST;
  // One item per line of the file, labelled with its text before any ':'.
  for (ListNode* line = file != nullptr ? file->lines : nullptr; line != nullptr; line = line->next, ++id) {
    const char* text = SkipLeadingBlanks(line->text);
    // The id still grows for a skipped line, as it does for a separator. So id minus
    // IDM_EDITOR_JUMP_FIRST is the line's index: the third line has 1226, index 2.
    if (*text == '\0') continue;
    std::string label(text);
    // "Who is:/whois $1" is labelled "Who is". The cut comes before the test for "-", so text
    // behind the colon does not stop a line from being a separator.
    if (const size_t colon = label.find(':'); colon != std::string::npos) label.erase(colon);
    if (label == "-") AppendMenu(preview, MF_SEPARATOR, 0, nullptr);
    else AppendMenu(preview, MF_STRING, static_cast<UINT_PTR>(id), label.c_str());
  }
  if (GetMenuItemCount(preview) == 0) AppendMenu(preview, MF_STRING | MF_GRAYED, 0, "[empty]");
  InsertMenu(bar, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(preview), "&Popup");
  DrawMenuBar(dialog);
}

// ---- Files named by the New command ----

std::string PatternFolderAndExtension(const std::string& pattern, std::string* extension) {
  // "C:\my.dir\old.ini" gives "C:\my.dir\" and ".ini". The folder keeps its slash so a name can be
  // appended directly, and the dot is sought in the name alone, so one in a folder does not count.
  const size_t slash = pattern.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  *extension = dot == std::string::npos ? std::string() : name.substr(dot);
  return folder;
}

// Tests by opening the file for reading, so one that cannot be opened counts as not there.
bool FileExists(const std::string& path) {
  std::FILE* file = OpenFileNoWait(path.c_str(), "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

// Takes folder and extension from the pattern and tries names until one is free. With stem
// "script" and unnumberedFirst the order is script.ini, script1.ini, script2.ini; without it,
// "alias" starts at alias1.ini. A name must be free both on disk and among the loaded files, since
// a loaded file need not exist on disk yet.
std::string FreeName(const std::string& pattern, const char* stem, bool unnumberedFirst, bool (*taken)(const std::string&)) {
  std::string extension;
  const std::string folder = PatternFolderAndExtension(pattern, &extension);
  if (unnumberedFirst) {
    std::string path = folder + stem + extension;
    if (!taken(path) && !FileExists(path)) return path;
  }
  for (int n = 1;; ++n) {
    std::string path = folder + stem + std::to_string(n) + extension;
    if (!taken(path) && !FileExists(path)) return path;
  }
}

// Serves as a filter for the file dialog and as a model for FreeName, which drops the star and
// uses folder and extension.
std::string DefaultPattern() { return gProgramDir + "*.ini"; }

// ---- File dialogs ----

std::string StartPattern(const ScriptFile* file) {
  if (file == nullptr) return DefaultPattern();
  std::string extension;
  const std::string folder = PatternFolderAndExtension(file->path, &extension);
  return folder + "*" + extension;
}

std::string LowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The path chosen in the file dialog, in its own case (the file system tells cases apart); empty when it
// was cancelled.
std::string ChooseFile(HWND dialog, int mode, const char* title, const std::string& start) {
  // gFileBuf carries the start pattern in and the chosen folder out; gFileBuf2 brings back the
  // name. It is emptied first so that a name from an earlier dialog cannot be taken for a choice.
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", start.c_str());
  gFileBuf2[0] = '\0';
  if (RunFileDialog(dialog, mode, title, 30) <= 0 || gFileBuf2[0] == '\0') return {};
  std::string path = gFileBuf;
  // The folder may come back without a slash at its end, and the name is joined straight on.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + gFileBuf2;
}

bool IsIniName(const std::string& path) { return LowerCased(path).find(".ini") != std::string::npos; }

// Only tells the user. The caller has to return by itself to stop the save.
bool InUse(HWND dialog, const std::string& path) {
  const std::string text = "The file '" + path + "' is currently loaded and in use.";
  MessageBox(dialog, text.c_str(), "Wyst Save File", MB_OK | MB_ICONERROR);
  return true;
}

// True when the user was asked and did not answer Yes. A new file, or one with an ini name, goes
// through without a question.
bool OverwriteDeclined(HWND dialog, const std::string& path) {
  if (IsIniName(path) || !FileExists(path)) return false;
  const std::string text = "The file '" + path + "' already exists.\r\n\r\nOverwrite?";
  return MessageBox(dialog, text.c_str(), "Wyst Save File", MB_YESNO | MB_ICONERROR) != IDYES;
}

void SaveDialogSettings() {
  SaveTextAndFiles();
  SaveDirectories();
}

// The start pattern is the folder and extension of the shown file, so the dialog opens next to it.
// A cancelled dialog leaves list and page alone, but the dialog settings are still saved.
void LoadAliases(HWND dialog) {
  ScriptFile* edited = GetEditedAliasFile();
  const std::string path = ChooseFile(dialog, FDM_OPEN, "Wyst Load Aliases", StartPattern(edited));
  if (!path.empty()) {
    if (edited != nullptr) edited->currentInEditor = 0;
    if (ScriptFile* loaded = LoadAliasFile(path.c_str()); loaded != nullptr) loaded->currentInEditor = 1;
    SaveAliasFileList(0);
    FillEditorPage(dialog, SEP_ALIASES);
    UpdateEditorViewMenu(dialog, SEP_ALIASES);
  }
  SaveDialogSettings();
}

void SaveAliasesAs(HWND dialog) {
  ScriptFile* edited = GetEditedAliasFile();
  if (edited == nullptr) return;
  const std::string path = ChooseFile(dialog, FDM_SAVE, "Wyst Save Aliases", edited->path);
  if (path.empty()) return;
  // Stores the control's text in the file before it is written. This comes after the dialog, so
  // cancelling changes nothing.
  ReadEditorPage(dialog, SEP_ALIASES);
  ScriptFile* other = FindAliasFile(path.c_str());
  // Saving over the shown file itself is allowed; a path that another loaded alias file holds is
  // refused, so two files never share it.
  if (other != nullptr && other != edited) {
    InUse(dialog, path);
    return;
  }
  if (OverwriteDeclined(dialog, path)) return;
  SaveAliasFile(path.c_str(), edited);
  SaveAliasFileList(0);
  FillEditorPage(dialog, SEP_ALIASES);
  SaveDialogSettings();
}

// Indexed by popup type in the same order as kPopupTypeNames, as is the table of save titles
// below. A new popup type needs an entry in all three.
constexpr const char* kPopupLoadTitles[] = {"Wyst Load Status Popup", "Wyst Load Channel Popup", "Wyst Load Query/Chat Popup",
                                            "Wyst Load Nickname List Popup", "Wyst Load Menu Bar Popup"};
constexpr const char* kPopupSaveTitles[] = {"Wyst Save Status Popup", "Wyst Save Channel Popup", "Wyst Save Query/Chat Popup",
                                            "Wyst Save Nickname List Popup", "Wyst Save Menu Bar Popup"};

void LoadPopups(HWND dialog) {
  ScriptFile* edited = GetEditedPopupFile();
  if (edited == nullptr) return;
  // The new file is loaded as the type now shown: while the Channel popup is on the page, Load
  // brings in a channel popup.
  const int type = edited->type;
  const char* title = type >= 0 && type <= PT_MENUBAR ? kPopupLoadTitles[type] : "Wyst Load Popup";
  const std::string path = ChooseFile(dialog, FDM_OPEN, title, StartPattern(edited));
  if (!path.empty()) {
    edited->currentInEditor = 0;
    if (ScriptFile* loaded = LoadPopupFile(path.c_str(), type); loaded != nullptr) loaded->currentInEditor = 1;
    SavePopupFileList(0);
    FillEditorPage(dialog, SEP_POPUPS);
  }
  SaveDialogSettings();
}

void SavePopupsAs(HWND dialog) {
  ScriptFile* edited = GetEditedPopupFile();
  if (edited == nullptr) return;
  const int type = edited->type;
  const char* title = type >= 0 && type <= PT_MENUBAR ? kPopupSaveTitles[type] : "Wyst Save Popup";
  const std::string path = ChooseFile(dialog, FDM_SAVE, title, edited->path);
  if (path.empty()) return;
  ReadEditorPage(dialog, SEP_POPUPS);
  if (OverwriteDeclined(dialog, path)) return;
  SavePopupFile(path.c_str(), type);
  // Only the filename label is updated. The control already holds the saved text, so no refill is
  // needed.
  SetDlgItemText(dialog, IDC_EDITOR_FILENAME, ("Filename: " + path).c_str());
  SaveDialogSettings();
}

// The first loaded file in the order script, users, variables gives folder and extension; with
// none loaded, the default pattern is used.
std::string RemoteStartPattern() {
  for (int type : {SFT_SCRIPT, SFT_USERS, SFT_VARIABLES})
    if (ScriptFile* file = FindRemoteFileByType(type); file != nullptr) return StartPattern(file);
  return DefaultPattern();
}

void LoadRemote(HWND dialog, int page, int type) {
  // Indexed by type, so the titles must stand in the order of the SFT_ values: users, variables,
  // script.
  static constexpr const char* kTitles[] = {"Wyst Load Users", "Wyst Load Variables", "Wyst Load Script"};
  std::string start = RemoteStartPattern();
  // For users and variables the dialog starts with the loaded file itself rather than a pattern.
  if (type != SFT_SCRIPT)
    if (ScriptFile* loaded = FindRemoteFileByType(type); loaded != nullptr) start = loaded->path;
  const std::string path = ChooseFile(dialog, FDM_OPEN, kTitles[type], start);
  if (!path.empty()) {
    if (ScriptFile* shown = GetEditedRemoteFile(); shown != nullptr) shown->currentInEditor = 0;
    ScriptFile* loaded = nullptr;
    // The conversion is tried first. The file is loaded as the requested type only if nothing was
    // converted or no file came back.
    if (ConvertOldRemoteIni(path.c_str(), &loaded) == 0 || loaded == nullptr) loaded = LoadRemoteFile(path.c_str(), type);
    if (loaded != nullptr) {
      // Clears the mark on the whole list, not just on the file shown before, so exactly one
      // remote file is current whatever the load did to the others.
      for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) file->currentInEditor = 0;
      loaded->currentInEditor = 1;
    }
    SaveRemoteFileList(0);
    FillEditorPage(dialog, page);
    // Uses gScriptEditorPage, not page: loading a script from the Users tab makes the fill move to
    // the Remote tab, and the menu must match the tab now shown.
    if (type == SFT_SCRIPT) UpdateEditorViewMenu(dialog, gScriptEditorPage);
  }
  SaveDialogSettings();
}

void SaveRemoteAs(HWND dialog, int page) {
  ScriptFile* shown = GetEditedRemoteFile();
  if (shown == nullptr) return;
  const char* title = shown->type == SFT_USERS ? "Wyst Save Users" : shown->type == SFT_VARIABLES ? "Wyst Save Variables" : "Wyst Save Script";
  const std::string path = ChooseFile(dialog, FDM_SAVE, title, shown->path);
  if (path.empty()) return;
  ReadEditorPage(dialog, page);
  if (!IsIniName(path)) {
    for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next)
      if (file != shown && LowerCased(file->path) == path) {
        InUse(dialog, path);
        return;
      }
    if (OverwriteDeclined(dialog, path)) return;
  } else if (shown->type == SFT_SCRIPT) {
    // With an ini name only another loaded script at the same path stops the save; users and
    // variables are written without this check.
    ScriptFile* other = FindRemoteFile(path.c_str(), SFT_SCRIPT);
    if (other != nullptr && other != shown) {
      InUse(dialog, path);
      return;
    }
  }
  SaveRemoteFile(path.c_str(), shown);
  SaveRemoteFileList(0);
  FillEditorPage(dialog, page);
  SaveDialogSettings();
}

// ---- Commands ----

void SharedCommand(HWND dialog, int page, int id, HFONT* font, int fontId, int exitId, int cancelId) {
  // Font, exit and cancel come in as parameters because their ids differ by page: 1030 is Order on
  // Aliases but Cancel on Popups, and 1033 is Cancel on Aliases but Font on the remote pages.
  HWND edit = Edit(dialog);
  if (id == IDM_EDITOR_CUT) SendMessage(edit, WM_CUT, 0, 0);
  else if (id == IDM_EDITOR_COPY) SendMessage(edit, WM_COPY, 0, 0);
  else if (id == IDM_EDITOR_PASTE) SendMessage(edit, WM_PASTE, 0, 0);
  else if (id == IDM_EDITOR_GOTO) GotoEditorLine(dialog, EditorShownFile(page));
  else if (id == IDM_EDITOR_FIND) {
    // The find dialog takes the focus, so it is handed back to the text afterwards.
    gRunEditorDialog(dialog, IDD_FIND, FindTextDlgProc);
    SetFocus(edit);
  } else if (id == IDM_EDITOR_REPEAT_FIND) FindInEditor(dialog);
  else if (id >= IDM_EDITOR_HELP_FIRST && id <= IDM_EDITOR_HELP_LAST) ShowEditorHelp(id - IDM_EDITOR_HELP_FIRST);
  else if (id == fontId) *font = SetEditorFont(dialog, "fscripts", *font, 1);
  else if (id == exitId) PostMessage(dialog, WM_COMMAND, IDOK, 0);
  else if (id == cancelId) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Returns true for an id in the View range even when nothing changes, so the caller stops there.
// False means the id is some other command.
bool ShowViewItem(HWND dialog, int page, int id, ScriptFile* list, ScriptFile* shown) {
  if (id < IDM_EDITOR_VIEW_FIRST || id > IDM_EDITOR_VIEW_LAST) return false;
  if (shown != nullptr && shown->viewMenuId == id) return true;
  ScriptFile* chosen = nullptr;
  for (ScriptFile* file = list; file != nullptr; file = file->next) {
    // The popup items have fixed ids, 1124 plus the type, so 1126 is Query/Chat. The other files
    // carry the id that FillFileViewMenu gave them.
    const bool match = page == SEP_POPUPS ? file->type + IDM_EDITOR_VIEW_FIRST == id : file->viewMenuId == id;
    if (match && (page != SEP_POPUPS || file->type <= PT_MENUBAR)) chosen = file;
    if (chosen != nullptr) break;
  }
  if (chosen == nullptr) return true;
  // Must come before the marks change: ReadEditorPage stores into the file marked current, and
  // after the switch the old text would land in the chosen file.
  ReadEditorPage(dialog, page);
  if (shown != nullptr) shown->currentInEditor = 0;
  chosen->currentInEditor = 1;
  FillEditorPage(dialog, page);
  UpdateEditorViewMenu(dialog, page);
  return true;
}

// This and ScriptPathTaken are the tests FreeName uses to avoid the path of a loaded file.
bool AliasPathTaken(const std::string& path) { return FindAliasFile(path.c_str()) != nullptr; }
bool ScriptPathTaken(const std::string& path) { return FindRemoteFile(path.c_str(), SFT_SCRIPT) != nullptr; }

// The ids from 1024 up are reused by each page with other meanings, so the cases here must match
// the Aliases menu in BuildEditorPageMenu.
void AliasCommand(HWND dialog, int id, HFONT* font) {
  ScriptFile* edited = GetEditedAliasFile();
  switch (id) {
    case 1024: {
      std::string pattern = DefaultPattern();
      if (edited != nullptr) {
        // The text is stored while the old file is still the current one. Its path then gives the
        // folder and extension for the new name.
        ReadEditorPage(dialog, SEP_ALIASES);
        edited->currentInEditor = 0;
        pattern = edited->path;
      }
      if (ScriptFile* added = LoadAliasFile(FreeName(pattern, "alias", false, AliasPathTaken).c_str()); added != nullptr) added->currentInEditor = 1;
      SaveAliasFileList(0);
      FillEditorPage(dialog, SEP_ALIASES);
      UpdateEditorViewMenu(dialog, SEP_ALIASES);
      return;
    }
    case 1025: LoadAliases(dialog); return;
    case 1028: SaveAliasesAs(dialog); return;
    case 1026:
      if (edited == nullptr) return;
      // If null or the same file comes back there is no other file to switch to, so the page keeps
      // its text and just the View menu is brought up to date.
      if (ScriptFile* next = UnloadAliasFile(edited); next != nullptr && next != edited) {
        next->currentInEditor = 1;
        SaveAliasFileList(0);
        FillEditorPage(dialog, SEP_ALIASES);
      }
      UpdateEditorViewMenu(dialog, SEP_ALIASES);
      return;
    case 1027:
      ReadEditorPage(dialog, SEP_ALIASES);
      if (edited != nullptr) SaveAliasFile(nullptr, edited);
      return;
    case 1029:
      ReadEditorPage(dialog, SEP_ALIASES);
      // Save all passes 1; the calls that follow a change to the list of files pass 0.
      SaveAliasFileList(1);
      return;
    case 1030:
      // Has to be set before the dialog runs: 0 here for the alias files, 1 in RemoteCommand for
      // the remote files.
      gOrderRemote = 0;
      gRunEditorDialog(dialog, IDD_ORDER, OrderDlgProc);
      SetFocus(Edit(dialog));
      return;
    default:
      // Jump ids start above the View range, which ends at 1222. The id between them,
      // IDM_EDITOR_LINE_CHECK, falls through and matches nothing here.
      if (id >= IDM_EDITOR_JUMP_FIRST) {
        JumpToAlias(dialog, id);
        return;
      }
      if (ShowViewItem(dialog, SEP_ALIASES, id, gAliasFiles, edited)) return;
      SharedCommand(dialog, SEP_ALIASES, id, font, 1031, 1032, 1033);
  }
}

// Same pattern as AliasCommand with other ids: 1025 is Save here but Load there.
void PopupCommand(HWND dialog, int id, HFONT* font) {
  ScriptFile* edited = GetEditedPopupFile();
  switch (id) {
    case 1024: LoadPopups(dialog); return;
    case 1026: SavePopupsAs(dialog); return;
    case 1025:
      ReadEditorPage(dialog, SEP_POPUPS);
      if (edited != nullptr) SavePopupFile(edited->path.c_str(), edited->type);
      return;
    case 1027:
      ReadEditorPage(dialog, SEP_POPUPS);
      SavePopupFileList(1);
      return;
    default:
      if (id >= IDM_EDITOR_JUMP_FIRST) {
        if (edited == nullptr) return;
        // Reverses the numbering of UpdatePopupPreview: item 1226 leads to line index 2.
        ShowFileAtLine(dialog, edited, id - IDM_EDITOR_JUMP_FIRST);
        return;
      }
      if (ShowViewItem(dialog, SEP_POPUPS, id, gPopupFiles, edited)) return;
      SharedCommand(dialog, SEP_POPUPS, id, font, 1028, 1029, 1030);
  }
}

void RelabelDefaultLevel(HWND dialog) {
  // Options is the sixth menu and exists on the remote pages alone; elsewhere the handle is null
  // and nothing is changed. The level is its fourth item, behind a separator, and keeps id 1086.
  HMENU options = GetSubMenu(GetMenu(dialog), 5);
  char label[64];
  std::snprintf(label, sizeof label, "&Default user level: %d", gDefaultLevel);
  if (options != nullptr) ModifyMenu(options, 3, MF_BYPOSITION | MF_STRING, 1086, label);
}

}  // namespace

void NewRemoteScript(HWND dialog, int page, int store) {
  ScriptFile* shown = GetEditedRemoteFile();
  std::string pattern = DefaultPattern();
  // The store step needs the old file still marked as current. Without store, the control's text
  // is left out and the first remote file supplies the folder.
  if (store && shown != nullptr) {
    ReadEditorPage(dialog, page);
    shown->currentInEditor = 0;
    pattern = shown->path;
  } else if (gRemoteFiles != nullptr) {
    pattern = gRemoteFiles->path;
  }
  if (ScriptFile* added = LoadRemoteFile(FreeName(pattern, "script", true, ScriptPathTaken).c_str(), SFT_SCRIPT); added != nullptr) {
    // If the load fails this is skipped, so the marks are not cleared across the list without a
    // new file to take over.
    for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) file->currentInEditor = 0;
    added->currentInEditor = 1;
  }
  SaveRemoteFileList(0);
  FillEditorPage(dialog, page);
  // The fill may have moved from Users or Variables to the Remote tab, so the menu is updated for
  // gScriptEditorPage.
  UpdateEditorViewMenu(dialog, gScriptEditorPage);
}

namespace {

void RemoteCommand(HWND dialog, int page, int id, HFONT* font) {
  ScriptFile* shown = GetEditedRemoteFile();
  switch (id) {
    case 1024: NewRemoteScript(dialog, page, 1); return;
    case 1025: LoadRemote(dialog, page, SFT_SCRIPT); return;
    case 1026: LoadRemote(dialog, page, SFT_USERS); return;
    case 1027: LoadRemote(dialog, page, SFT_VARIABLES); return;
    case 1030: SaveRemoteAs(dialog, page); return;
    case 1028:
      // Users and variables cannot be unloaded; GrayUnload grays the item for them as well.
      if (shown == nullptr || shown->type != SFT_SCRIPT) return;
      // The file that comes back takes over the page. If there is none, the first file left in the
      // list does, and with an empty list the page shows "[none]".
      if (ScriptFile* next = UnloadRemoteFile(shown); next != nullptr) next->currentInEditor = 1;
      else if (gRemoteFiles != nullptr) gRemoteFiles->currentInEditor = 1;
      SaveRemoteFileList(0);
      FillEditorPage(dialog, page);
      UpdateEditorViewMenu(dialog, gScriptEditorPage);
      return;
    case 1029:
      ReadEditorPage(dialog, page);
      if (shown != nullptr) SaveRemoteFile(nullptr, shown);
      return;
    case 1031:
      ReadEditorPage(dialog, page);
      SaveRemoteFileList(1);
      return;
    case 1032:
      gOrderRemote = 1;
      gRunEditorDialog(dialog, IDD_ORDER, OrderDlgProc);
      SetFocus(Edit(dialog));
      // The View menu numbers the files in list order, which the order dialog may have changed.
      UpdateEditorViewMenu(dialog, page);
      return;
    // This and the next three cases flip the switch alone; the check marks follow when
    // UpdateEditorViewMenu runs next.
    case 1064: gCtcpsOn = !gCtcpsOn; return;
    case 1065: gEventsOn = !gEventsOn; return;
    case 1066: gRawOn = !gRawOn; return;
    case 1084: gIalOn = !gIalOn; return;
    case 1085: {
      gInitWarning = !gInitWarning;
      HMENU options = GetSubMenu(GetMenu(dialog), 5);
      // The mark is set at once, because UpdateEditorViewMenu does not handle this item.
      if (options != nullptr) CheckMenuItem(options, 1, MF_BYPOSITION | (gInitWarning ? MF_CHECKED : MF_UNCHECKED));
      return;
    }
    case 1086: {
      const int level = gRunEditorDialog(dialog, IDD_USER_LEVEL, UserLevelDlgProc);
      // A result below 1 leaves the level as it was.
      if (level >= 1) {
        gDefaultLevel = level;
        RelabelDefaultLevel(dialog);
      }
      return;
    }
    default:
      if (id >= IDM_EDITOR_VIEW_FIRST && id <= IDM_EDITOR_VIEW_LAST) {
        if (shown != nullptr && shown->viewMenuId == id) return;
        ScriptFile* chosen = nullptr;
        // Like ShowViewItem, but just scripts can match, since users and variables are reached
        // through their tabs.
        for (ScriptFile* file = gRemoteFiles; file != nullptr && chosen == nullptr; file = file->next)
          if (file->type == SFT_SCRIPT && file->viewMenuId == id) chosen = file;
        if (chosen == nullptr) return;
        ReadEditorPage(dialog, page);
        if (shown != nullptr) shown->currentInEditor = 0;
        chosen->currentInEditor = 1;
        FillEditorPage(dialog, page);
        // Picking a script from the Users or Variables tab moves the fill to the Remote tab, whose
        // new bar starts with an empty View menu.
        UpdateEditorViewMenu(dialog, gScriptEditorPage);
        return;
      }
      SharedCommand(dialog, page, id, font, 1033, 1034, 1035);
  }
}

}  // namespace

int gOrderRemote = 0;

// The one place that decides which file a page works on. Fill and store both ask it, so changing a
// file's current mark also changes where the text goes. Null means nothing is loaded for the page.
ScriptFile* EditorShownFile(int page) {
  if (page == SEP_ALIASES) return GetEditedAliasFile();
  if (page == SEP_POPUPS) return GetEditedPopupFile();
  if (IsRemotePage(page)) return GetEditedRemoteFile();
  return nullptr;
}

// Replaces the control's text with the lines of the current file. Unsaved edits in the control are
// lost, so a caller that wants to keep them calls ReadEditorPage first.
void FillEditorPage(HWND dialog, int page) {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HWND edit = Edit(dialog);
  ScriptFile* file = EditorShownFile(page);
  if (file != nullptr) {
    SetDlgItemText(dialog, IDC_EDITOR_EDITING, EditingText(page, file).c_str());
    SetDlgItemText(dialog, IDC_EDITOR_FILENAME, ("Filename: " + file->path).c_str());
  } else {
    SetDlgItemText(dialog, IDC_EDITOR_EDITING, "Editing: [none]");
    SetDlgItemText(dialog, IDC_EDITOR_FILENAME, "Filename: [none]");
  }
  // A remote page can be asked to show a file that belongs to a neighbouring tab, for example a
  // script chosen while Users is open. From here page may name the old tab; it is only used to ask
  // whether this is a remote page, which is true of both.
  if (file != nullptr && IsRemotePage(page) && TabOfRemoteFile(file) != gScriptEditorPage) {
    // The command that got here has stored or dropped the text: the tab moves without storing it.
    const int tab = TabOfRemoteFile(file);
    SendDlgItemMessage(dialog, IDC_EDITOR_TABS, LB_SETCURSEL, static_cast<WPARAM>(tab), 0);
    gScriptEditorPage = tab;
    InvalidateRect(dialog, nullptr, FALSE);  // the tab strip shows the new tab
    HWND button = GetDlgItem(dialog, IDC_EDITOR_BRACES);
    SetWindowText(button, tab == SEP_VARIABLES ? "az" : "{ }");
    EnableWindow(button, tab != SEP_USERS);
    // Replaces the whole bar, with its View menu empty, so callers run UpdateEditorViewMenu after
    // the fill.
    BuildEditorPageMenu(dialog, tab);
    gHelpContext = EditorPageHelpContext(tab);
  }
  SendMessage(edit, WM_SETREDRAW, FALSE, 0);
  // Selecting from 0 to -1 marks the whole text, and replacing it with nothing empties the
  // control.
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  // Users and variables are shown without indentation; aliases, popups and scripts are indented by
  // brace depth.
  const bool indent = !(IsRemotePage(page) && file != nullptr && file->type != SFT_SCRIPT);
  int linesPut = 0;
  std::string buffer;
  int depth = 0;
  for (ListNode* line = file != nullptr ? file->lines : nullptr; line != nullptr; line = line->next) {
    const char* text = SkipLeadingBlanks(line->text);
    std::string shown;
    if (indent) {
      const int after = CountBraceDepth(line->text, depth);
      // The smaller depth is used so that the lines with the braces stand at the outer level. For
      // "on {", "echo", "}" the depth goes 0 to 1, stays 1, then 1 to 0, which gives 0, 2 and 0
      // spaces.
      const int level = depth < after ? depth : after;
      if (level > 0) shown.assign(static_cast<size_t>(2 * level), ' ');  // an extra '}' takes the depth below 0
      depth = after;
    }
    shown += text;
    shown += "\r\n";
    // The buffer is flushed before a line would bring it to the limit: with 680 characters waiting
    // and a line of 20, the 680 go out and the 20 start the next piece.
    if (buffer.size() + shown.size() >= kFillChunk) {
      AppendText(edit, buffer);
      buffer.clear();
    }
    buffer += shown;
    ++linesPut;
  }
  if (!buffer.empty()) AppendText(edit, buffer);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, 0);
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
  // Returns to the position that ReadEditorPage or a jump left in the file.
  if (file != nullptr) ScrollEditorTo(dialog, file->firstVisibleLine, file->caret);
  UpdateEditorStatus(dialog);
  SendMessage(edit, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(edit, nullptr, TRUE);
  // The fill itself has set the modify flag. If it stayed set, the next ReadEditorPage would store
  // the page and mark the file as modified though the user typed nothing.
  SendMessage(edit, EM_SETMODIFY, FALSE, 0);
  // Posted, so it is handled after the fill has returned. The number of lines put into the control
  // travels in lParam.
  PostMessage(dialog, WM_COMMAND, IDM_EDITOR_LINE_CHECK, linesPut);
  SetCursor(old);
}

// Stores the control in the current file. The scroll position is kept each time, the text just
// when the control is marked as modified, so calling this on an unchanged page costs little.
void ReadEditorPage(HWND dialog, int page) {
  ScriptFile* file = EditorShownFile(page);
  if (file == nullptr) return;
  HWND edit = Edit(dialog);
  DWORD start = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  file->firstVisibleLine = static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  file->caret = static_cast<int>(static_cast<WORD>(start));
  if (!SendMessage(edit, EM_GETMODIFY, 0, 0)) return;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int count = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
  // The new list is built beside the old one and swapped in when complete. If memory runs out, the
  // partial list is freed and the file keeps its old lines.
  Linklist lines = nullptr;
  for (int index = 0; index < count; ++index) {
    const std::string line = ReadControlLine(edit, index);
    // Popup files keep no blank lines; on the other pages blank lines inside the text are kept.
    if (page == SEP_POPUPS && *SkipLeadingBlanks(line.c_str()) == '\0') continue;
    Linklist added = ListAdd(lines, line.c_str(), LIST_APPEND, 0);
    if (added == nullptr) {
      ListFree(lines);
      SetCursor(old);
      ReportCommandError(dialog, AllocationTag(page), nullptr, CE_NO_MEMORY_BOX);
      return;
    }
    lines = added;
  }
  // The prev of the first line is the last one. The fill ends each line with CR LF, so three lines
  // read back as four with an empty one at the end, which goes here. A line of spaces is not empty
  // and stays, and a cleared page ends as a null list.
  if (page != SEP_POPUPS)
    while (lines != nullptr && lines->prev->text[0] == '\0') lines = ListPopBack(lines);
  // Frees the lines that the old index links refer to, so the index of this type must be rebuilt
  // right after.
  ListFree(file->lines);
  file->lines = lines;
  if (page == SEP_ALIASES) {
    IndexAliasLines(file->lines);
    BuildAliasIndex();
  } else if (IsRemotePage(page) && file->type == SFT_VARIABLES) {
    IndexVariableLines(file->lines);
    BuildVariableIndex();
  } else if (IsRemotePage(page) && file->type == SFT_SCRIPT) {
    // A compiled script also needs the alias index built anew, because its old lines are gone.
    file->eventLineKinds = CompileScript(file->lines);
    BuildAliasIndex();
  }
  // The control's own modify flag is left set here, so another call before the next fill stores
  // the text again.
  file->modified = 1;
  SetCursor(old);
}

// The order of the menus matters, as other code finds them by position: File 0, Edit 1, View 2,
// the page's own menu 3, Help 4 and, on remote pages, Options 5.
void BuildEditorPageMenu(HWND dialog, int page) {
  HMENU bar = CreateMenu();
  if (page == SEP_ALIASES) {
    Popup(bar, FileMenu({{1024, "&New"}, {1025, "&Load..."}, {1026, "&Unload"}, {0, nullptr}, {1027, "&Save"},
                         {1028, "Save &as..."}, {1029, "Sav&e all"}, {0, nullptr}, {1030, "&Order..."},
                         {1031, "&Font..."}, {0, nullptr}, {1032, "Save && e&xit"}, {1033, "&Cancel"}}),
          " &File");
    Popup(bar, EditMenu(), "&Edit");
    // View and Alias start empty; UpdateEditorViewMenu and RebuildEditorFourthMenu fill them.
    Popup(bar, CreatePopupMenu(), "&View");
    Popup(bar, CreatePopupMenu(), "&Alias");
  } else if (page == SEP_POPUPS) {
    Popup(bar, FileMenu({{1024, "&Load..."}, {0, nullptr}, {1025, "&Save"}, {1026, "Save &as..."}, {1027, "Sav&e all"},
                         {0, nullptr}, {1028, "&Font..."}, {0, nullptr}, {1029, "Save && e&xit"}, {1030, "&Cancel"}}),
          " &File");
    Popup(bar, EditMenu(), "&Edit");
    // Fixed items in the order of the popup types. Both the ids, 1124 plus type, and the positions
    // are relied on.
    Popup(bar, FileMenu({{1124, "&1 Status"}, {1125, "&2 Channel"}, {1126, "&3 Query/Chat"}, {1127, "&4 Nickname List"},
                         {1128, "&5 Menubar"}}),
          "&View");
    Popup(bar, CreatePopupMenu(), "&Popup");
  } else {
    // Built by hand because Load is a submenu here. Unload must remain the third item for
    // GrayUnload.
    HMENU file = CreatePopupMenu();
    MenuItem(file, 1024, "&New");
    Popup(file, FileMenu({{1025, "&Script"}, {0, nullptr}, {1026, "&Users"}, {1027, "&Variables"}}), "&Load");
    for (const auto& [id, label] : std::vector<std::pair<int, const char*>>{
             {1028, "&Unload"}, {0, nullptr}, {1029, "&Save"}, {1030, "Save &as..."}, {1031, "Sav&e all"}, {0, nullptr},
             {1032, "&Order..."}, {1033, "&Font..."}, {0, nullptr}, {1034, "Save && e&xit"}, {1035, "&Cancel"}})
      MenuItem(file, id, label);
    Popup(bar, file, " &File");
    Popup(bar, EditMenu(), "&Edit");
    Popup(bar, CreatePopupMenu(), "&View");
    Popup(bar, FileMenu({{1064, "&Ctcps"}, {1065, "&Events"}, {1066, "&Raw"}}), "&Listen");
  }
  Popup(bar, HelpMenu(), "&Help");
  if (IsRemotePage(page)) {
    char level[64];
    std::snprintf(level, sizeof level, "&Default user level: %d", gDefaultLevel);
    HMENU options = FileMenu({{1084, "&Internal address list"}, {1085, "Initialization &warning"}, {0, nullptr}, {1086, level}});
    CheckMenuItem(options, 1084, gIalOn ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(options, 1085, gInitWarning ? MF_CHECKED : MF_UNCHECKED);
    Popup(bar, options, "&Options");
  }
  ReplaceMenuBar(dialog, bar);
}

void UpdateEditorViewMenu(HWND dialog, int page) {
  HMENU bar = GetMenu(dialog);
  if (bar == nullptr) return;
  if (page == SEP_ALIASES) {
    // The last alias file cannot be unloaded, so Unload is grayed when just one is left.
    GrayUnload(dialog, gAliasFiles != nullptr && gAliasFiles->next == nullptr);
    FillFileViewMenu(dialog, gAliasFiles, -1, GetEditedAliasFile());
  } else if (page == SEP_POPUPS) {
    ScriptFile* shown = GetEditedPopupFile();
    HMENU view = GetSubMenu(bar, 2);
    // The position of each item equals its popup type, so one pass checks the shown type and
    // clears the others.
    for (int type = 0; type <= PT_MENUBAR; ++type)
      CheckMenuItem(view, static_cast<UINT>(type), MF_BYPOSITION | (shown != nullptr && shown->type == type ? MF_CHECKED : MF_UNCHECKED));
  } else if (IsRemotePage(page)) {
    ScriptFile* shown = GetEditedRemoteFile();
    GrayUnload(dialog, shown != nullptr && shown->type != SFT_SCRIPT);
    // Lists scripts alone. While users or variables are shown, none of the items is checked.
    FillFileViewMenu(dialog, gRemoteFiles, SFT_SCRIPT, shown);
    HMENU listen = GetSubMenu(bar, 3);
    CheckMenuItem(listen, 1064, gCtcpsOn ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(listen, 1065, gEventsOn ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(listen, 1066, gRawOn ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(GetSubMenu(bar, 5), 1084, gIalOn ? MF_CHECKED : MF_UNCHECKED);
  }
}

// The remote pages have the fixed Listen menu in this place, so nothing is rebuilt for them.
void RebuildEditorFourthMenu(HWND dialog, int page) {
  if (page == SEP_ALIASES) BuildAliasJumpMenu(dialog);
  else if (page == SEP_POPUPS) UpdatePopupPreview(dialog);
}

void HandleEditorPageCommand(HWND dialog, int page, int id, HFONT* font) {
  if (page == SEP_ALIASES) AliasCommand(dialog, id, font);
  else if (page == SEP_POPUPS) PopupCommand(dialog, id, font);
  else if (IsRemotePage(page)) RemoteCommand(dialog, page, id, font);
}

// Sorts the text in the control rather than the stored lines, so edits not yet stored are
// included. Blank lines are dropped.
void SortVariablesPage(HWND dialog) {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HWND edit = Edit(dialog);
  const int count = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
  std::vector<std::string> sorted;
  for (int index = 0; index < count; ++index) {
    std::string line = ReadControlLine(edit, index);
    if (line.empty()) continue;
    auto at = sorted.begin();
    while (at != sorted.end() && CompareNoCase(at->c_str(), line.c_str()) <= 0) ++at;
    sorted.insert(at, std::move(line));
  }
  SendMessage(edit, WM_SETREDRAW, FALSE, 0);
  std::string text;
  for (const std::string& line : sorted) text += line + "\r\n";
  SetWindowText(edit, text.c_str());
  // SetWindowText clears the modify flag, and without it ReadEditorPage below would skip the text
  // and leave the file unsorted.
  SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, 0);
  UpdateEditorStatus(dialog);
  SendMessage(edit, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(edit, nullptr, TRUE);
  ReadEditorPage(dialog, SEP_VARIABLES);
  // Control and file now agree, so the flag is cleared and the next read stores just the position.
  SendMessage(edit, EM_SETMODIFY, FALSE, 0);
  SetCursor(old);
}
