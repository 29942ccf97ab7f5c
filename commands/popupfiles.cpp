// Popup files: one loaded file per popup type, read from and written to their [pfiles] names.
#include "commands/popups.h"

#include "core/core.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/script.h"

#include <new>
#include <string>

// Keeps the loaded popup files in one linked list, with one record per type, and moves them
// between disk and memory. LoadPopupFiles fills the list from the settings through LoadPopupFile;
// SavePopupFile and SavePopupFileList write lines and paths back. A record is read from the
// section of its file that its header names, so several types can share one file. The modified and
// currentInEditor marks on the records steer what is saved, reloaded and edited.
ScriptFile* gPopupFiles = nullptr;

namespace {

constexpr const char* kPopupHeaders[] = {"[mpopup]", "[cpopup]", "[qpopup]", "[lpopup]", "[bpopup]", "[upopup]"};
constexpr const char* kDefaultPopupFile = "popups.ini";

struct WaitCursor {
  // shown must stand before old, whose initializer reads it. Nested cursors are restored in
  // reverse order, so the inner one in LoadPopupFile leaves the outer wait cursor up.
  bool shown = gMainWnd != nullptr;
  HCURSOR old = shown ? SetCursor(LoadCursor(nullptr, IDC_WAIT)) : nullptr;
  ~WaitCursor() {
    if (shown) SetCursor(old);
  }
};

std::string PfilesKey(int type) { return "n" + std::to_string(type); }

void FreePopupRecord(ScriptFile* record) {
  RetireScriptLines(record->lines);
  delete record;
}

}  // namespace

ScriptFile* FindPopupFile(int type) {
  for (ScriptFile* file = gPopupFiles; file != nullptr; file = file->next) {
    if (file->type == type) return file;
  }
  return nullptr;
}

Linklist GetPopupLines(int type) {
  ScriptFile* file = FindPopupFile(type);
  return file != nullptr ? file->lines : nullptr;
}

// With no record marked, the first is marked and returned; null means that no file is loaded.
ScriptFile* GetEditedPopupFile() {
  for (ScriptFile* file = gPopupFiles; file != nullptr; file = file->next) {
    if (file->currentInEditor) return file;
  }
  if (gPopupFiles != nullptr) gPopupFiles->currentInEditor = 1;
  return gPopupFiles;
}

ScriptFile* LoadPopupFile(const char* path, int type) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  // Deletes the record of this type, so path must not point into that record, and pointers to it
  // end here.
  UnloadPopupFile(type);
  auto* record = new (std::nothrow) ScriptFile;
  if (record == nullptr) {
    ReportCommandError(nullptr, nullptr, "Popups", CE_NO_MEMORY_BOX);
    return nullptr;
  }
  WaitCursor wait;
  // Kept in its case: lower-casing a path would lose the file on a case-sensitive file system.
  record->path = path;
  record->type = type;
  if (type >= PT_STATUS && type <= PT_CUSTOM) record->header = kPopupHeaders[type];
  record->lines = LoadLines(record->path.c_str(), record->header.c_str(), kLinesNonEmpty);
  ScriptFile** link = &gPopupFiles;
  while (*link != nullptr) link = &(*link)->next;
  *link = record;
  return record;
}

void UnloadPopupFile(int type) {
  for (ScriptFile** link = &gPopupFiles; *link != nullptr; link = &(*link)->next) {
    if ((*link)->type != type) continue;
    ScriptFile* record = *link;
    *link = record->next;
    FreePopupRecord(record);
    return;
  }
}

void FreePopupFiles() {
  while (gPopupFiles != nullptr) {
    ScriptFile* record = gPopupFiles;
    gPopupFiles = record->next;
    FreePopupRecord(record);
  }
}

// Drops unsaved edits by reading the changed files from disk again.
void ReloadEditedPopupFiles() {
  for (ScriptFile* file = gPopupFiles; file != nullptr; file = file->next) {
    if (!file->modified) continue;
    RetireScriptLines(file->lines);
    file->lines = LoadLines(file->path.c_str(), file->header.c_str(), kLinesWithEmpty);
    file->modified = 0;
  }
}

void LoadPopupFiles() {
  WaitCursor wait;
  char value[kSettingsTextSize] = "";
  GetPrivateProfileString("files", "popups", "", value, sizeof value, gSettingsFile.c_str());
  if (value[0] != '\0') {
    // A single [files] popups value is copied to each type's key, which the loop below then reads.
    for (int type = 0; type < kPopupFileKinds; ++type) WriteSetting("pfiles", PfilesKey(type).c_str(), value, nullptr);
    WriteSetting("files", "popups", nullptr, nullptr);
  }
  FreePopupFiles();
  for (int type = 0; type < kPopupFileKinds; ++type) {
    GetPrivateProfileString("pfiles", PfilesKey(type).c_str(), "", value, sizeof value, gSettingsFile.c_str());
    std::string path = value[0] != '\0' ? value : kDefaultPopupFile;
    MakeAbsolutePath(path);
    LoadPopupFile(path.c_str(), type);
  }
  // If no record has the remembered type, none is marked and GetEditedPopupFile falls back to the
  // first.
  for (ScriptFile* file = gPopupFiles; file != nullptr; file = file->next) {
    if (file->type != gPopupEditedType) continue;
    file->currentInEditor = 1;
    break;
  }
}

int SavePopupFile(const char* newPath, int type) {
  ScriptFile* file = FindPopupFile(type);
  if (file == nullptr) return 0;
  WaitCursor wait;
  if (newPath != nullptr) file->path = newPath;
  const int written = SaveLines(file->path.c_str(), file->header.c_str(), file->lines);
  file->modified = 0;
  // Passing 0 stores the paths, a new one included, without writing the other modified files.
  SavePopupFileList(0);
  return written;
}

void SavePopupFileList(int saveModified) {
  WaitCursor wait;
  for (ScriptFile* file = gPopupFiles; file != nullptr; file = file->next) {
    if (saveModified && file->modified) {
      SaveLines(file->path.c_str(), file->header.c_str(), file->lines);
      file->modified = 0;
    }
    // Types outside 0 to kPopupFileKinds - 1 get no key in [pfiles]; their modified lines were
    // still written above if asked for.
    if (file->type < 0 || file->type >= kPopupFileKinds) continue;
    if (file->currentInEditor) gPopupEditedType = file->type;
    WriteSetting("pfiles", PfilesKey(file->type).c_str(), MakeRelativePath(file->path.c_str()), nullptr);
  }
  SaveOptions();
}
