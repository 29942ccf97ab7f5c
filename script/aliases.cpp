// Aliases: the loaded alias files, the [afiles] list, the marks of definition lines and the name index.
#include "script/aliases.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <array>
#include <cstring>
#include <string>

// Keeps the loaded alias files in a linked list and answers name lookups from a separate index of
// 27 lists. Loading a file reads its lines, marks the definitions among them and rebuilds the
// index from scratch. Index entries point straight into the files' line lists, so once lines are
// replaced or retired the index has to be rebuilt before the next lookup. The order of the files
// is saved in [afiles] and decides which of two equal names is found first.
ScriptFile* gAliasFiles = nullptr;

namespace {

constexpr int kIndexLists = 27;
constexpr int kPathMax = 255;
constexpr const char* kAliasHeader = "[aliases]";

enum AliasKind { AK_FILE = 0, AK_REMOTE = 1, AK_LOCAL = 2 };

std::array<Linklist, kIndexLists> gAliasIndex{};

// Picks the index list by first character, ignoring case: 'b' becomes 'B' and gives 1, while
// digits, symbols and other non-letters share list 26. Adding and finding both go through here, so
// they agree on the list.
int ListOfName(char first) {
  char upper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 32) : first;
  return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : 26;
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// Skips blanks, "/" and "." before a name.
const char* SkipNamePrefix(const char* text) {
  while (*text == ' ' || *text == '/' || *text == '.') ++text;
  return text;
}

// Shows the busy cursor for the life of the value, once the program has its windows.
struct BusyCursor {
  bool shown = gMainWnd != nullptr;
  HCURSOR old = shown ? SetCursor(LoadCursor(nullptr, IDC_WAIT)) : nullptr;
  ~BusyCursor() {
    if (shown) SetCursor(old);
  }
};

void AddEntry(const char* name, std::size_t length, int kind, ListNode* line, Linklist fileLines) {
  if (length == 0) return;
  std::string text(name, length);
  int list = ListOfName(text[0]);
  Linklist grown = ListAdd(gAliasIndex[list], text.c_str(), LIST_APPEND, kind);
  if (grown == nullptr) return;
  gAliasIndex[list] = grown;
  // The head's prev is the last node, here the entry just appended. Its link2 holds the first line
  // of the file, which FindAlias compares to tell scripts apart.
  grown->prev->link1 = line;
  grown->prev->link2 = fileLines;
}

// The alias lines of a group that is off are left out: they are neither found nor callable.
void IndexRemoteAliases() {
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type != SFT_SCRIPT) continue;
    for (ListNode* line = file->lines; line != nullptr; line = line->next) {
      if (line->value != SLC_ALIAS || LineEnabled(line) == 0) continue;
      const char* text = SkipBlanks(line->text);
      if (StartsWithNoCase(text, "alias")) text += 5;
      text = SkipBlanks(text);
      int kind = AK_REMOTE;
      // A line "alias -l /hi ..." has lost "alias" by now; it then loses "-l " and the slash and
      // is entered as "hi" with AK_LOCAL.
      if (StartsWithNoCase(text, "-l ")) {
        kind = AK_LOCAL;
        text += 3;
      }
      text = SkipNamePrefix(text);
      AddEntry(text, std::strcspn(text, " "), kind, line, file->lines);
    }
  }
}

void FreeRecord(ScriptFile* record) {
  // Retired rather than freed on the spot, since a running alias may still be using these lines.
  RetireScriptLines(record->lines);
  record->lines = nullptr;
  delete record;
}

}  // namespace

// Marks the definition lines and chains them through link1 in file order; a first line that
// defines nothing links to the first definition. Take an empty line, "hi /say x", "bye {", "quit"
// and "}": the empty line links to "hi", which gets aux2 = 2 and links to "bye". The brace then
// raises depth to 1, so "quit" and "}" keep value 0.
void IndexAliasLines(Linklist lines) {
  int depth = 0;
  ListNode* previous = nullptr;
  for (ListNode* line = lines; line != nullptr; line = line->next) {
    line->value = 0;
    line->aux1 = 0;
    line->aux2 = 0;
    line->link1 = nullptr;
    const char* text = SkipBlanks(line->text);
    if (*text == '\0') continue;
    if (*text == '/') {
      ++text;
      if (*text == '\0') continue;
    } else if (IsCommentText(text)) {
      continue;
    }
    // Skipped lines still have their braces counted, or the end of the block would be missed.
    if (depth > 0 || StartsWithNoCase(text, "alias ")) {
      depth = CountBraceDepth(text, depth);
      continue;
    }
    const char* blank = std::strchr(text, ' ');
    // A name without a body gets 1 but stays out of the chain, so it is not indexed.
    if (blank == nullptr) {
      line->value = 1;
      continue;
    }
    const char* name = SkipNamePrefix(text);
    std::size_t length = std::strcspn(name, " ");
    line->value = FoldLower(name[0]) != 0 ? FoldLower(name[0]) : 1;
    line->aux2 = static_cast<int>(length);
    if (previous != nullptr) {
      previous->link1 = line;
    } else if (line != lines) {
      lines->link1 = line;
    }
    previous = line;
    const char* body = SkipBlanks(name + length);
    if (*body == '{') depth = CountBraceDepth(body, depth);
  }
}

void ClearAliasIndex() {
  for (Linklist& list : gAliasIndex) {
    ListFree(list);
    list = nullptr;
  }
}

// Alias files are entered before remote scripts and FindAlias takes the first match, so an alias
// file wins over a remote script that is not the current one.
void BuildAliasIndex() {
  ClearAliasIndex();
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next) {
    ListNode* line = file->lines;
    // A first line with value 0 or 1 is passed over; its link1 leads to the first definition, or
    // is null when there is none.
    if (line != nullptr && line->value <= 1) line = static_cast<ListNode*>(line->link1);
    for (; line != nullptr; line = static_cast<ListNode*>(line->link1)) {
      const char* name = SkipNamePrefix(line->text);
      AddEntry(name, std::strcspn(name, " "), AK_FILE, line, file->lines);
    }
  }
  IndexRemoteAliases();
}

// scratch receives the bare name and must hold kEvaluateBufferSize bytes: "/.Hi there" leaves "Hi"
// in it. A text of nothing but blanks, slashes and dots gives null.
ListNode* FindAlias(const char* text, char* scratch, ScriptFile** file) {
  const char* name = SkipNamePrefix(text);
  if (*name == '\0') return nullptr;
  std::size_t length = std::strcspn(name, " ");
  if (length >= static_cast<std::size_t>(kEvaluateBufferSize)) length = kEvaluateBufferSize - 1;
  std::memcpy(scratch, name, length);
  scratch[length] = '\0';
  Linklist list = gAliasIndex[ListOfName(scratch[0])];
  // The current script's own aliases are tried first, local ones included, so they hide equal
  // names elsewhere.
  if (gCurrentScript != nullptr) {
    for (ListNode* entry = list; entry != nullptr; entry = entry->next) {
      if (entry->link2 == gCurrentScript->lines && CompareNoCase(entry->text, scratch) == 0) {
        if (file != nullptr) *file = gCurrentScript;
        return static_cast<ListNode*>(entry->link1);
      }
    }
  }
  for (ListNode* entry = list; entry != nullptr; entry = entry->next) {
    if (entry->value == AK_LOCAL || CompareNoCase(entry->text, scratch) != 0) continue;
    if (entry->value == AK_REMOTE && file != nullptr) {
      for (ScriptFile* remote = gRemoteFiles; remote != nullptr; remote = remote->next) {
        if (remote->lines == entry->link2) *file = remote;
      }
    }
    return static_cast<ListNode*>(entry->link1);
  }
  return nullptr;
}

ScriptFile* FindAliasFile(const char* name) {
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next) {
    if (CompareNoCase(file->path.c_str(), name) == 0) return file;
  }
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next) {
    if (CompareNoCase(FileNameOf(file->path).c_str(), name) == 0) return file;
  }
  return nullptr;
}

ScriptFile* LoadAliasFile(const char* path) {
  ScriptFile* after = nullptr;
  if (ScriptFile* loaded = FindAliasFile(path)) {
    // Remembering the successor lets a reloaded file keep its place: with A, B, C loaded,
    // reloading B leaves A, C and puts the new record before C. A new file goes to the end.
    after = loaded->next;
    for (ScriptFile** link = &gAliasFiles; *link != nullptr; link = &(*link)->next) {
      if (*link == loaded) {
        *link = loaded->next;
        break;
      }
    }
    FreeRecord(loaded);
  }
  auto* record = new (std::nothrow) ScriptFile;
  if (record == nullptr) {
    ReportCommandError(nullptr, nullptr, "Aliases", CE_NO_MEMORY_BOX);
    return nullptr;
  }
  BusyCursor busy;
  // The path keeps its case: file names are case-sensitive here.
  record->path = std::string(path).substr(0, kPathMax);
  record->header = kAliasHeader;
  record->lines = LoadLines(record->path.c_str(), kAliasHeader, kLinesWithEmpty);
  IndexAliasLines(record->lines);
  ScriptFile** link = &gAliasFiles;
  while (*link != nullptr && *link != after) link = &(*link)->next;
  record->next = *link;
  *link = record;
  BuildAliasIndex();
  return record;
}

ScriptFile* UnloadAliasFile(ScriptFile* record) {
  ScriptFile* before = nullptr;
  ScriptFile** link = &gAliasFiles;
  while (*link != nullptr && *link != record) {
    before = *link;
    link = &(*link)->next;
  }
  if (*link == nullptr) return gAliasFiles;
  *link = record->next;
  ScriptFile* result = record->next != nullptr ? record->next : before != nullptr ? before : gAliasFiles;
  FreeRecord(record);
  BuildAliasIndex();
  return result;
}

void FreeAliasFiles() {
  while (gAliasFiles != nullptr) {
    ScriptFile* next = gAliasFiles->next;
    FreeRecord(gAliasFiles);
    gAliasFiles = next;
  }
}

// Drops unsaved edits by reading each modified file from disk again. The index is rebuilt once at
// the end, as it still points into the retired lines.
void ReloadEditedAliasFiles() {
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next) {
    if (!file->modified) continue;
    RetireScriptLines(file->lines);
    file->lines = LoadLines(file->path.c_str(), kAliasHeader, kLinesWithEmpty);
    IndexAliasLines(file->lines);
    file->modified = 0;
  }
  BuildAliasIndex();
}

namespace {

int WriteAliasFile(ScriptFile* file) { return SaveLines(file->path.c_str(), kAliasHeader, file->lines); }

}  // namespace

int SaveAliasFile(const char* newPath, ScriptFile* record) {
  if (newPath != nullptr) record->path = std::string(newPath).substr(0, kPathMax);
  int saved = WriteAliasFile(record);
  // A failed write leaves modified set, so the edits still count as unsaved. The list is rewritten
  // either way, without saving other edited files.
  if (saved) record->modified = 0;
  SaveAliasFileList(0);
  return saved;
}

void SaveAliasFileList(int saveModified) {
  BusyCursor busy;
  // Old keys have to go first: when three files shrink to two, a leftover n2 would be loaded again
  // by LoadAliasFiles.
  WriteSetting("afiles", nullptr, nullptr, nullptr);
  int position = 0;
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next, ++position) {
    if (file->currentInEditor) gAliasEditorFile = position;
    if (saveModified && file->modified && WriteAliasFile(file)) file->modified = 0;
    std::string key = "n" + std::to_string(position);
    WriteSetting("afiles", key.c_str(), MakeRelativePath(file->path.c_str()), nullptr);
  }
  SaveOptions();
}

void LoadAliasFiles() {
  BusyCursor busy;
  char value[kSettingsTextSize];
  GetPrivateProfileString("files", "aliases", "", value, sizeof value, gSettingsFile.c_str());
  if (value[0] != '\0') {
    WriteSetting("afiles", "n0", value, nullptr);
    WriteSetting("files", "aliases", nullptr, nullptr);
  }
  FreeAliasFiles();
  for (int n = 0;; ++n) {
    std::string key = "n" + std::to_string(n);
    GetPrivateProfileString("afiles", key.c_str(), "", value, sizeof value, gSettingsFile.c_str());
    // The first missing number ends the list, which is why SaveAliasFileList numbers the files
    // without gaps.
    if (value[0] == '\0') break;
    std::string path = value;
    MakeAbsolutePath(path);
    if (FileExists(path.c_str())) LoadAliasFile(path.c_str());
  }
  if (gAliasFiles == nullptr) {
    LoadAliasFile((gProgramDir + "aliases.ini").c_str());
    SaveAliasFileList(0);
  }
  int position = 0;
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next, ++position) {
    if (position == gAliasEditorFile) file->currentInEditor = 1;
  }
}

// Falls back to the first file and flags it, so later calls return the same one; null when no file
// is loaded.
ScriptFile* GetEditedAliasFile() {
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next) {
    if (file->currentInEditor) return file;
  }
  if (gAliasFiles != nullptr) gAliasFiles->currentInEditor = 1;
  return gAliasFiles;
}
