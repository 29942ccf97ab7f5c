// The files the program keeps, as one list: for the refusal of a peer's file and the clearing of stale
// temporary files at start.
#include "core/keptfiles.h"

#include <filesystem>
#include <system_error>

#include "commands/commands.h"
#include "core/config.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/protect.h"
#include "script/script.h"

namespace {

// Builds one list of the files the program owns and answers two needs from it: whether a path
// names such a file, and which leftover temporaries to delete. The list is rebuilt from the
// current settings, loaded scripts and open windows at each call. Folders on both sides of a
// comparison go through CanonicalFolder, so equal folders compare as equal strings.
constexpr char kLogMask[] = "*.log";

// The folder with links, "." and ".." resolved as far as it exists, ending with "/".
std::string CanonicalFolder(const std::string& folder) {
  // The error code keeps a failed lookup from throwing; the folder is then used as given.
  std::error_code error;
  std::string canonical = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, error).string();
  if (error) canonical = folder;
  if (canonical.empty() || canonical.back() != '/') canonical += '/';
  return canonical;
}

void AddFile(std::vector<KeptFile>& files, std::string path, KeptFileWriter writer = KW_REPLACED) {
  MakeAbsolutePath(path);
  PathParts parts = SplitPath(path);
  // A path without a file name adds no entry.
  if (parts.name.empty() && parts.ext.empty()) return;
  files.push_back({CanonicalFolder(parts.dir), parts.name + parts.ext, false, writer});
}

void AddLoaded(std::vector<KeptFile>& files, const ScriptFile* loaded) {
  for (const ScriptFile* file = loaded; file != nullptr; file = file->next) AddFile(files, file->path);
}

}  // namespace

std::vector<KeptFile> KeptFiles() {
  std::vector<KeptFile> files;
  for (const std::string& path : {gSettingsFile, gServersFile, gUrlFile, gAddressBookFile, gFingerFile})
    AddFile(files, path);
  AddLoaded(files, gAliasFiles);
  AddLoaded(files, gPopupFiles);
  AddLoaded(files, gRemoteFiles);
  AddFile(files, DebugLogPath(), KW_APPENDED);
  if (!gChannelsListFileName.empty()) {  // written in place at each listing
    // A relative name is taken from the program folder.
    const bool absolute = gChannelsListFileName[0] == '/';
    AddFile(files, absolute ? gChannelsListFileName : gProgramDir + gChannelsListFileName, KW_APPENDED);
  }
  if (!gLogDir.empty()) files.push_back({CanonicalFolder(gLogDir), kLogMask, true, KW_APPENDED});
  // Catches window logs that lie outside the log folder or do not end in ".log".
  for (const WindowInfo* record = gWindowList; record != nullptr; record = record->next)
    if (!record->logPath.empty()) AddFile(files, record->logPath, KW_APPENDED);
  AddFile(files, SealingKeyPath(), KW_KEY);
  return files;
}

bool IsKeptFile(const std::string& path) {
  std::string absolute = path;
  MakeAbsolutePath(absolute);
  PathParts parts = SplitPath(absolute);
  std::string folder = CanonicalFolder(parts.dir);
  std::string name = parts.name + parts.ext;
  // For example, "/data/logs/../logs/a.log" becomes folder "/data/logs/" and name "a.log", which
  // the log mask matches if that is the log folder. Only names ignore case; folders must match
  // exactly.
  for (const KeptFile& kept : KeptFiles()) {
    bool sameName = kept.isMask ? MatchWildcard(kept.name.c_str(), name.c_str()) != 0
                                : CompareNoCase(kept.name.c_str(), name.c_str()) == 0;
    if (sameName && kept.folder == folder) return true;
  }
  return false;
}

void RemoveStaleTemporaryFiles() {
  for (const KeptFile& kept : KeptFiles()) {
    // Appended files are passed over, and with them the log mask, whose name is a pattern and not
    // a real file.
    if (kept.writer == KW_REPLACED) RemoveStaleReplacingTemporaries(kept.folder + kept.name);
    if (kept.writer == KW_KEY) RemoveStaleKeyTemporaries();
  }
}
