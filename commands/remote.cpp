// Remote files: loading, replacing, unloading and saving the users list, variables and scripts, the
// [rfiles] list and the LOAD and START initialization lines of newly loaded scripts.
#include "commands/remote.h"
#include "commands/scriptcmds.h"

#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/aliases.h"
#include "script/errors.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "script/variables.h"
#include "ui/prompts.h"
#include "ui/ui.h"

#include <cstring>
#include <new>
#include <string>

// Holds the loaded users list, variables file and scripts in one linked list, whose order decides
// name searches and the numbers written to [rfiles]. Loading puts a newly read and compiled record
// at the place of the one it replaces; unloading moves a record to a second list, so pointers
// saved by a running script stay valid. Both then rebuild the index belonging to the record's
// type. LoadRemoteFiles builds the list from the settings and SaveRemoteFileList writes it back,
// so the two must agree on the numbering.
ScriptFile* gRemoteFiles = nullptr;
ScriptFile* gCurrentScript = nullptr;
// RunScriptInitEvents returns at once while this is 1, so a script loaded by an initialization
// command stays pending for the run already under way.
int gInitRunning = 0;
// Above 0 no question is asked before an initialization line, since another one is already
// running.
int gInitNesting = 0;

namespace {

// Indexed by the RFT_ type, so the order must follow those values.
const char* const kHeaders[] = {"[users]", "[variables]", "[script]"};

// Records unloaded while scripts may still point at them (gCurrentScript saved by a run in progress):
// kept, without lines, until the list is freed at shut-down, so no pointer ever reaches freed memory.
ScriptFile* gRetiredFiles = nullptr;

struct BusyCursor {
  // Members initialize in declaration order, so shown must stay ahead of old, which reads it.
  bool shown = gMainWnd != nullptr;
  HCURSOR old = shown ? SetCursor(LoadCursor(nullptr, IDC_WAIT)) : nullptr;
  ~BusyCursor() {
    if (shown) SetCursor(old);
  }
};

// Yes runs the initialization commands; No, or a dialog that cannot open, does not.
int AskInitWarningDialog() { return RunModalDialog(gMainWnd, IDD_INIT_WARNING, InitWarningDlgProc) == 1; }

// A match anywhere in the path counts and case matters: "remote.ini" passes, "REMOTE.INI" does
// not. LoadRemoteFile lets such a file serve as users and variables at once, as the default
// remote.ini does.
bool HoldsIni(const std::string& path) { return path.find(".ini") != std::string::npos; }

// The default script file: the empty script record's name, and the file of older versions that the
// first run with their settings moves out of the way (a "script.old" already there is kept).
constexpr char kOldDefaultScript[] = "script.ini";

void RetireOldDefaultScript() {
  std::string file = gProgramDir + kOldDefaultScript;
  if (FileExists(file.c_str())) RenameNoReplace(file.c_str(), (gProgramDir + "script.old").c_str());
}

// The path as it is on disk: a file named with another case than on disk is found in its folder.
std::string PathOnDisk(const char* path) {
  std::string full = NormalizePath(path);
  if (full.size() > kScriptPathMax) full.resize(kScriptPathMax);
  if (FileExists(full.c_str())) return full;
  PathParts parts = SplitPath(full);
  std::string name = parts.name + parts.ext;
  // A folder path has no name to look for, and a wildcard would let the search match some other
  // file.
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return full;
  for (const FoundFile& found : FindFiles(parts.dir.empty() ? "./" : parts.dir, name.c_str())) {
    if (!found.directory && CompareNoCase(found.name.c_str(), name.c_str()) == 0) return parts.dir + found.name;
  }
  return full;
}

// Writes the record; a failure is reported and leaves it marked modified.
int WriteRemoteFile(ScriptFile* record) {
  if (SaveLines(record->path.c_str(), record->header.c_str(), record->lines)) {
    record->modified = 0;
    return 1;
  }
  std::string text = "* Unable to write '" + record->path + "'";
  if (gStatusWnd != nullptr) PrintSeparated(gStatusWnd, text, gColourInfo);
  return 0;
}

void RebuildIndexOf(int type) {
  if (type == RFT_VARIABLES) BuildVariableIndex();
  if (type == RFT_SCRIPT) BuildAliasIndex();
}

// Walks by the address of each next pointer, so removing the head needs no special case. The
// record keeps its own next, which UnloadRemoteFile still reads. Null when the record is not
// listed.
ScriptFile* Unlink(ScriptFile* record, ScriptFile** before) {
  ScriptFile* previous = nullptr;
  for (ScriptFile** link = &gRemoteFiles; *link != nullptr; link = &(*link)->next) {
    if (*link != record) {
      previous = *link;
      continue;
    }
    *link = record->next;
    if (before != nullptr) *before = previous;
    return record;
  }
  return nullptr;
}

// Reuses the record's next to chain it into the retired list, so a caller that needs the neighbour
// must read it first.
void Retire(ScriptFile* record) {
  RetireScriptLines(record->lines);
  record->lines = nullptr;
  if (gCurrentScript == record) gCurrentScript = nullptr;
  record->next = gRetiredFiles;
  gRetiredFiles = record;
}

// Unloads a record that a load replaces; its unsaved changes are written first. 0 when they could not
// be written (the record then stays).
int ReplaceOut(ScriptFile* record, ScriptFile*& after) {
  if (record->modified && !WriteRemoteFile(record)) return 0;
  after = record->next;
  UnloadRemoteFile(record);
  return 1;
}

}  // namespace

int (*gAskInitWarning)() = AskInitWarningDialog;

// Three passes over the whole list, strictest first: exact path, path without regard to case, then
// bare file name. An exact match late in the list thus beats a looser one before it: with
// "a/x.mrc" and "b/x.mrc" loaded, "b/x.mrc" finds the second and "x.mrc" the first. Type -1
// accepts every type.
ScriptFile* FindRemoteFile(const char* path, int type) {
  if (path == nullptr) return nullptr;
  auto typeMatches = [type](const ScriptFile* file) { return type == -1 || file->type == type; };
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (typeMatches(file) && file->path == path) return file;
  }
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (typeMatches(file) && CompareNoCase(file->path.c_str(), path) == 0) return file;
  }
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    std::string name = FileNameOf(file->path);
    if (typeMatches(file) && !name.empty() && CompareNoCase(name.c_str(), path) == 0) return file;
  }
  return nullptr;
}

ScriptFile* FindRemoteFileByType(int type) {
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type == type) return file;
  }
  return nullptr;
}

ScriptFile* GetEditedRemoteFile() {
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->currentInEditor) return file;
  }
  // With none marked, the head becomes the edited file; an empty list gives null.
  if (gRemoteFiles != nullptr) gRemoteFiles->currentInEditor = 1;
  return gRemoteFiles;
}

// Compares addresses without reading the record, so a pointer to one already unloaded may be
// passed.
int IsRemoteFile(const ScriptFile* record) {
  for (const ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file == record) return 1;
  }
  return 0;
}

ScriptFile* LoadRemoteFile(const char* path, int type) {
  if (path == nullptr || type < RFT_USERS || type > RFT_SCRIPT) return nullptr;
  BusyCursor busy;
  std::string full = PathOnDisk(path);
  ScriptFile* after = nullptr;
  bool replaced = false;
  if (type == RFT_USERS || type == RFT_VARIABLES) {
    if (!HoldsIni(full)) {
      if (ScriptFile* found = FindRemoteFile(full.c_str(), -1)) {
        // A file already loaded as the other of users and variables is not loaded again: its
        // record becomes the edited one and is returned.
        if ((found->type == RFT_VARIABLES && type == RFT_USERS) || (found->type == RFT_USERS && type == RFT_VARIABLES)) {
          for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) file->currentInEditor = 0;
          found->currentInEditor = 1;
          return found;
        }
        if (!ReplaceOut(found, after)) return found;
        replaced = true;
      }
    }
    // Users and variables have one record each, so the present one goes even when its path
    // differs.
    if (ScriptFile* same = FindRemoteFileByType(type)) {
      if (!ReplaceOut(same, after)) return nullptr;
      replaced = true;
    }
  } else if (ScriptFile* same = FindRemoteFile(full.c_str(), RFT_SCRIPT)) {
    if (!ReplaceOut(same, after)) return same;
    replaced = true;
  }
  if (!replaced) after = nullptr;

  auto* record = new (std::nothrow) ScriptFile;
  if (record == nullptr) {
    ReportCommandError(nullptr, nullptr, "Script", CE_NO_MEMORY_BOX);
    return nullptr;
  }
  record->path = full;
  record->type = type;
  record->startState = SSS_PENDING;
  record->header = kHeaders[type];
  record->lines = LoadLines(full.c_str(), record->header.c_str(), kLinesWithEmpty);
  if (type == RFT_VARIABLES) IndexVariableLines(record->lines);
  if (type == RFT_SCRIPT) record->eventLineKinds = CompileScript(record->lines);

  // Links the record ahead of after, or at the end when that is null. With users, variables, A and
  // B listed, reloading A leaves after at B, so the new A is third again and keeps its place in
  // [rfiles].
  ScriptFile** link = &gRemoteFiles;
  while (*link != nullptr && *link != after) link = &(*link)->next;
  record->next = *link;
  *link = record;
  RebuildIndexOf(type);
  return record;
}

ScriptFile* UnloadRemoteFile(ScriptFile* record) {
  if (record == nullptr) return nullptr;
  ScriptFile* before = nullptr;
  if (Unlink(record, &before) == nullptr) return nullptr;
  ScriptFile* result = record->next != nullptr ? record->next : before;
  int type = record->type;
  Retire(record);
  RebuildIndexOf(type);
  return result;
}

// Unlike an unload this deletes the records, retired ones too, so no saved ScriptFile pointer may
// be used afterwards. Retired records gave up their lines earlier and need only the delete.
void FreeRemoteFiles() {
  while (gRemoteFiles != nullptr) {
    ScriptFile* next = gRemoteFiles->next;
    RetireScriptLines(gRemoteFiles->lines);
    delete gRemoteFiles;
    gRemoteFiles = next;
  }
  gCurrentScript = nullptr;
  while (gRetiredFiles != nullptr) {
    ScriptFile* next = gRetiredFiles->next;
    delete gRetiredFiles;
    gRetiredFiles = next;
  }
  ClearVariableIndex();
}

// Drops unsaved edits: each modified record is read again from disk, while the others keep their
// lines. The indexes are rebuilt once, after the old lines are replaced.
void ReloadEditedRemoteFiles() {
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (!file->modified) continue;
    RetireScriptLines(file->lines);
    file->lines = LoadLines(file->path.c_str(), file->header.c_str(), kLinesWithEmpty);
    if (file->type == RFT_VARIABLES) IndexVariableLines(file->lines);
    if (file->type == RFT_SCRIPT) file->eventLineKinds = CompileScript(file->lines);
    file->modified = 0;
  }
  BuildAliasIndex();
  BuildVariableIndex();
}

void LoadRemoteFiles() {
  BusyCursor busy;
  ConvertOldFileKeys();
  FreeRemoteFiles();
  char value[kSettingsTextSize];
  for (int type : {RFT_USERS, RFT_VARIABLES}) {
    std::string key = "n" + std::to_string(type);
    GetPrivateProfileString("rfiles", key.c_str(), "", value, sizeof value, gSettingsFile.c_str());
    std::string path = value[0] != '\0' ? value : "remote.ini";
    MakeAbsolutePath(path);
    LoadRemoteFile(path.c_str(), type);
  }
  for (int n = 2;; ++n) {
    std::string key = "n" + std::to_string(n);
    GetPrivateProfileString("rfiles", key.c_str(), "", value, sizeof value, gSettingsFile.c_str());
    // The first missing number ends the list, so the keys must be written without gaps.
    if (value[0] == '\0') break;
    if (gFirstRun && CompareNoCase(value, kOldDefaultScript) == 0) {
      WriteSetting("rfiles", key.c_str(), nullptr, nullptr);
      RetireOldDefaultScript();
      continue;
    }
    std::string path = value;
    MakeAbsolutePath(path);
    // A script missing on disk is skipped, unlike the users and variables files, which are passed
    // on unchecked.
    if (FileExists(PathOnDisk(path.c_str()).c_str())) LoadRemoteFile(path.c_str(), RFT_SCRIPT);
  }
  // Without scripts an empty record is added for the default file; SaveRemoteFileList leaves it
  // out while that file does not exist.
  if (FindRemoteFileByType(RFT_SCRIPT) == nullptr) {
    if (gFirstRun) RetireOldDefaultScript();
    auto* record = new (std::nothrow) ScriptFile;
    if (record != nullptr) {
      record->path = gProgramDir + kOldDefaultScript;
      record->type = RFT_SCRIPT;
      record->startState = SSS_PENDING;
      record->header = kHeaders[RFT_SCRIPT];
      ScriptFile** link = &gRemoteFiles;
      while (*link != nullptr) link = &(*link)->next;
      *link = record;
    }
  }
  // The stored index is a list position that matches the [rfiles] number: 0 is users, 1 variables,
  // 3 the second script.
  int position = 0;
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next, ++position) {
    if (position == gRemoteEditedIndex) file->currentInEditor = 1;
  }
}

int SaveRemoteFile(const char* newPath, ScriptFile* record) {
  if (record == nullptr) return 0;
  BusyCursor busy;
  // The record moves to the new path only once its lines are there: a failed save leaves it where it was.
  std::string oldPath = record->path;
  if (newPath != nullptr) record->path = std::string(NormalizePath(newPath)).substr(0, kScriptPathMax);
  int saved = WriteRemoteFile(record);
  if (!saved) record->path = oldPath;
  SaveRemoteFileList(0);
  return saved;
}

void SaveRemoteFileList(int saveModified) {
  BusyCursor busy;
  // Clears the section first, so numbers left from a longer list do not come back as scripts.
  WriteSetting("rfiles", nullptr, nullptr, nullptr);
  for (int type : {RFT_USERS, RFT_VARIABLES}) {
    ScriptFile* file = FindRemoteFileByType(type);
    if (file == nullptr) continue;
    if (file->currentInEditor) gRemoteEditedIndex = type;
    if (saveModified && file->modified) WriteRemoteFile(file);
    std::string key = "n" + std::to_string(type);
    WriteSetting("rfiles", key.c_str(), MakeRelativePath(file->path.c_str()), nullptr);
  }
  int counter = 2;
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type != RFT_SCRIPT) continue;
    if (file->currentInEditor) gRemoteEditedIndex = counter;
    if (saveModified && file->modified) WriteRemoteFile(file);
    // Tested after the write above, which may have just created the file. A skipped script uses no
    // number: A, a missing one and B give n2 for A and n3 for B.
    if (!FileExists(file->path.c_str())) continue;
    std::string key = "n" + std::to_string(counter++);
    WriteSetting("rfiles", key.c_str(), MakeRelativePath(file->path.c_str()), nullptr);
  }
  // Comes last because the loops above set gRemoteEditedIndex, which is stored with the options.
  SaveOptions();
}
