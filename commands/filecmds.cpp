// File-system commands: copying with wildcards, folders, removing and renaming files, starting programs
// and documents without a shell, the help viewer, and writing the settings at once.
#include "commands/filecmds.h"

#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/echo.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "script/script.h"
#include "ui/ui.h"

// File commands turn their words into full paths, act and report; for folders, removal and
// renaming, a new look at the disk decides about success, not the system call's result. Copying
// expands wildcards in the source folder and tells from the target's spelling whether it is a
// folder. Starting a program first settles where its name ends and the parameters begin, then
// spawns an argument vector without a shell, keeping the process ids between calls so that ended
// programs can be collected. The settings command runs the savers first and flushes last.
extern char** environ;

namespace {

constexpr std::size_t kHelpWordMax = 100;

CommandResult Report(const CommandCall& call, const std::string& detail, int kind) {
  ReportCommandError(nullptr, call.words[0], detail.c_str(), kind);
  return CR_ERROR;
}

CommandResult ReportLine(const char* format, const std::string& a, const std::string& b = std::string()) {
  char line[SCRIPT_ERROR_SIZE];
  std::snprintf(line, sizeof line, format, a.c_str(), b.c_str());
  return ReportText(line);
}

void PrintInfo(HWND window, const std::string& text, bool separated) {
  gPrintWrap = 0;
  if (separated) PrintSeparated(window, text, gColourInfo);
  else PrintToWindow(window, text, gColourInfo);
}

// The file argument at words[index]; the index of its last word, or -1 (path empty) when unusable.
int TakeFile(const CommandCall& call, int index, std::string& path, bool fullPath = true) {
  char name[kEvaluateBufferSize];
  // A quoted name may span several words, so callers need the returned index to find the next
  // argument at last + 1.
  int last = TakeQuotedArg(call.words, index, name, sizeof name, 0);
  if (last < 0 || name[0] == '\0') return -1;
  if (!fullPath) {
    path = name;
    return last;
  }
  if (!ResolveFileArgument(name, &path)) return -1;
  return last;
}

// Decides by spelling alone, without asking the disk: "logs/" and "logs" count as folders,
// "logs.txt" as a file. An empty target counts as a folder.
bool IsFolderTarget(const std::string& target) {
  if (target.empty() || target.back() == '/') return true;
  std::string name = FileNameOf(target);
  return name.find('.') == std::string::npos;
}

std::string PlaceUnderProgramDir(std::string target) {
  for (char& c : target)
    if (c == '\\') c = '/';
  if (!target.empty() && target[0] == '~') MakeAbsolutePath(target);
  // gProgramDir is joined without a separator, so it has to end in a slash: "logs\a.txt" becomes
  // gProgramDir followed by "logs/a.txt".
  if (target.empty() || target[0] != '/') target = gProgramDir + target;
  return target;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

CommandResult CmdCopy(const CommandCall& call) {
  int index = 1;
  bool overwrite = false;
  if (WordAt(call, 1)[0] == '-') {
    overwrite = std::strpbrk(WordAt(call, 1), "oO") != nullptr;
    index = 2;
  }
  if (!HasWord(call, index)) return ReportInsufficient(call);
  std::string source;
  std::string target;
  int last = TakeFile(call, index, source);
  if (last < 0) return ReportInvalid(call);
  if (!HasWord(call, last + 1)) return ReportInsufficient(call);
  if (TakeFile(call, last + 1, target, false) < 0) return ReportInvalid(call);
  // The target is placed before it is classified, so a trailing backslash has already become the
  // slash that IsFolderTarget looks for.
  target = PlaceUnderProgramDir(target);
  bool folderTarget = IsFolderTarget(target);
  if (folderTarget && target.back() != '/') target += '/';
  // The source is split behind its last slash: "/a/b/x*.txt" gives the folder "/a/b/" and the mask
  // "x*.txt". Without a slash npos + 1 wraps to 0, which leaves the folder empty.
  std::size_t slash = source.rfind('/');
  std::string folder = source.substr(0, slash + 1);
  std::string mask = source.substr(slash + 1);
  int handled = 0;
  bool failed = false;
  bool warned = false;
  for (const FoundFile& found : FindFiles(folder, mask.c_str())) {
    if (found.directory) continue;
    std::string from = folder + found.name;
    std::string to = folderTarget ? target + found.name : target;
    // A file left alone counts as handled, so a copy whose targets all exist ends with notices and
    // not with the error below. The notice appears even when call.show is off.
    if (Exists(to) && !overwrite) {
      if (!warned) PrintSeparator(call.window, gColourInfo);
      warned = true;
      PrintInfo(call.window, "* /copy: file exists '" + to + "'", false);
      ++handled;
      continue;
    }
    // Codes 1 and 2 end the command at once, naming the source or the target; code 3 leaves the
    // loop and ends in the general error line.
    int result = CopyFileContents(from.c_str(), to.c_str());
    if (result == 1) return Report(call, from, CE_NO_SUCH_FILE);
    if (result == 2) return Report(call, to, CE_CANNOT_OPEN);
    if (result == 3) {
      failed = true;
      break;
    }
    ++handled;
    if (call.show) PrintInfo(call.window, "*** Copied '" + from + "' to '" + to + "'", false);
    // A file target can take one source; further matches would go to the same name.
    if (!folderTarget) break;
  }
  if (call.show && handled > 0) PrintSeparator(call.window, gColourInfo);
  if (handled > 0 && !failed) return CR_CONTINUE;
  return ReportLine("*** /copy: unable to copy '%s' to '%s'", source, target);
}

CommandResult CmdMkdir(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  std::string folder;
  char name[kEvaluateBufferSize];
  if (TakeQuotedArg(call.words, 1, name, sizeof name, 0) < 0 || name[0] == '\0') return ReportInvalid(call);
  // Trailing slashes are cut but the first character stays, so "logs/" becomes "logs" while "/"
  // remains the root instead of turning empty.
  std::string text = name;
  while (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  if (!ResolveFileArgument(text.c_str(), &folder)) return ReportInvalid(call);
  if (call.mode == 1) {
    // rmdir removes just empty folders. Its result is not used: what counts is that the folder is
    // gone afterwards, so naming a folder that never existed succeeds.
    rmdir(folder.c_str());
    if (DirectoryExists(folder.c_str())) return ReportLine("*** /rmdir: unable to remove '%s'", folder);
    return CR_CONTINUE;
  }
  // The folder is made for its owner alone. One that already exists also passes, provided that it
  // can be listed and entered.
  mkdir(folder.c_str(), 0700);
  if (!DirectoryExists(folder.c_str()) || access(folder.c_str(), R_OK | X_OK) != 0)
    return ReportLine("*** /mkdir: unable to create '%s'", folder);
  return CR_CONTINUE;
}

CommandResult CmdRemove(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  std::string path;
  if (TakeFile(call, 1, path) < 0) return ReportInvalid(call);
  if (!FileExists(path.c_str())) {
    if (call.show) PrintInfo(call.window, "*** /remove: no such file '" + path + "'", true);
    return CR_CONTINUE;
  }
  DeleteFileAt(path.c_str());
  if (FileExists(path.c_str())) return ReportLine("*** /remove: unable to remove '%s'", path);
  if (call.show) PrintInfo(call.window, "*** Removed '" + path + "'", true);
  return CR_CONTINUE;
}

CommandResult CmdRename(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  std::string from;
  std::string to;
  int last = TakeFile(call, 1, from);
  if (last < 0) return ReportInvalid(call);
  // The old file is checked before the second argument is looked for, so a missing file is
  // reported ahead of a missing new name.
  if (!FileExists(from.c_str())) return Report(call, from, CE_NO_SUCH_FILE);
  if (!HasWord(call, last + 1)) return ReportInsufficient(call);
  if (TakeFile(call, last + 1, to) < 0) return ReportInvalid(call);
  // Like the other system's rename, an existing file of the new name is never replaced.
  RenameNoReplace(from.c_str(), to.c_str());
  if (FileExists(from.c_str())) return ReportLine("*** /rename: unable to rename '%s' to '%s'", from, to);
  if (call.show) PrintInfo(call.window, "*** Renamed '" + from + "' to '" + to + "'", true);
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// /run

namespace {

// A name the system can run itself: a path to an executable file, or a bare name found on the search path.
bool IsRunnable(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) {
    struct stat info {};
    // Folders usually carry the execute bit as well, so the regular-file test is needed to keep
    // them out.
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(name.c_str(), X_OK) == 0;
  }
  const char* searchPath = std::getenv("PATH");
  std::string paths = searchPath != nullptr ? searchPath : "/usr/bin:/bin";
  // The bound includes paths.size() so that the last entry is read too: for "/usr/bin:/bin" at
  // runs 0, 9 and then 14, which is past the length of 13 and ends the loop.
  for (std::size_t at = 0; at <= paths.size();) {
    std::size_t colon = paths.find(':', at);
    if (colon == std::string::npos) colon = paths.size();
    std::string dir = paths.substr(at, colon - at);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return true;
    }
    at = colon + 1;
  }
  return false;
}

bool HasExe(const std::string& word) {
  std::string lower = word;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(".exe") != std::string::npos;
}

}  // namespace

// Quotes have no meaning here: the parameters -x "a b" become three arguments, -x, "a and b". As
// no shell is involved, wildcards reach the program unchanged. For a document the parameters are
// dropped.
std::vector<std::string> BuildRunArguments(const std::string& file, const std::string& parameters) {
  std::vector<std::string> arguments;
  if (IsRunnable(file)) {
    arguments.push_back(file);
    std::size_t at = 0;
    while ((at = parameters.find_first_not_of(' ', at)) != std::string::npos) {
      std::size_t end = parameters.find(' ', at);
      if (end == std::string::npos) end = parameters.size();
      arguments.push_back(parameters.substr(at, end - at));
      at = end;
    }
    return arguments;
  }
  // A document (or a program the opener knows) is handed to the desktop's opener as one argument.
  arguments = {"xdg-open", file};
  return arguments;
}

namespace {

// A relative name with a folder part is taken below the program directory; a bare name is looked up on
// the search path.
std::string Locate(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.find('/') == std::string::npos) return path;
  return PlaceUnderProgramDir(path);
}

bool IsAddress(const std::string& name) { return name.find("://") != std::string::npos; }

// Programs started by /run that may still run; the ended ones are reaped at the next /run.
std::vector<pid_t> gRunChildren;

// With WNOHANG waitpid gives 0 for a child still running, which is kept; an ended child is
// collected by that same call and dropped. Without this, ended programs would stay as zombies.
void ReapEndedChildren() {
  std::vector<pid_t> running;
  for (pid_t child : gRunChildren)
    if (waitpid(child, nullptr, WNOHANG) == 0) running.push_back(child);
  gRunChildren.swap(running);
}

}  // namespace

CommandResult CmdRun(const CommandCall& call) {
  int index = 1;
  if (WordAt(call, 1)[0] == '-') index = 2;  // "n" (minimised) cannot be asked of the desktop here
  if (!HasWord(call, index)) return ReportInsufficient(call);
  std::string file = WordAt(call, index++);
  // The file name may hold blanks without quotes, so words are added until a word with ".exe" is
  // taken, the next word holds ":", or the name so far can be run. "ls -l" stops at "ls", found on
  // the search path, and leaves "-l" as parameters; "my notes.txt" is joined whole, provided that
  // no program "my" exists.
  bool ended = HasExe(file);
  for (; !ended && HasWord(call, index); ++index) {
    const char* word = WordAt(call, index);
    if (std::strchr(word, ':') != nullptr || IsRunnable(Locate(file))) break;
    file += ' ';
    file += word;
    ended = HasExe(word);
  }
  std::string parameters = JoinWordsFrom(call, index);
  // An address must not pass through Locate, whose slash rule would put the program directory in
  // front of it.
  std::string target = IsAddress(file) ? file : Locate(file);
  // Checked beforehand because spawning the opener succeeds even when the document is missing.
  if (!IsAddress(file) && !IsRunnable(target) && !Exists(target)) return Report(call, file, CE_CANNOT_OPEN);
  std::vector<std::string> arguments = BuildRunArguments(target, parameters);
  // argv points into the strings of arguments, which must stay unchanged until the spawn; the null
  // entry ends the vector.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child is to start in the program directory, whatever the current one is, so that relative
  // names among its parameters are resolved there.
  posix_spawn_file_actions_addchdir_np(&actions, gProgramDir.c_str());
  ReapEndedChildren();
  pid_t child = 0;
  int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return Report(call, file, CE_CANNOT_OPEN);
  gRunChildren.push_back(child);
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// Help and settings

namespace {

// Help keywords are plain words: letters, digits, "-", "_" and blanks between words.
bool IsPlainKeyword(const std::string& keyword) {
  if (keyword.size() > kHelpWordMax) return false;
  for (char c : keyword)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != ' ') return false;
  return keyword.empty() || keyword[0] != '-';
}

}  // namespace

CommandResult CmdHelp(const CommandCall& call) {
  if (call.mode == 0) {
    std::string keyword = JoinWordsFrom(call, 1);
    if (!IsPlainKeyword(keyword)) return ReportInvalid(call);
    ShowHelp(keyword.empty() ? 1 : 0);
    return CR_CONTINUE;
  }
  if (!HasWord(call, 1)) return CR_ERROR;
  std::string path;
  int last = TakeFile(call, 1, path);
  if (last < 0) return ReportInvalid(call);
  if (!IsPlainKeyword(JoinWordsFrom(call, last + 1))) return ReportInvalid(call);
  // The viewer opens the file itself; a keyword search has no counterpart in it.
  OpenInEditor(path.c_str());
  return CR_CONTINUE;
}

CommandResult CmdSaveini(const CommandCall&) {
  SaveMainWindowPosition();
  SaveOptions();
  SaveTextAndFiles();
  SaveIdentitySettings(0);
  SaveDirectories();
  SaveDdeSettings();
  SaveNotifyList();
  SaveColourAssignments();
  SaveUrlList(gUrlDropUnmarked);
  SaveAutoOpList();
  SaveProtectList();
  SaveIgnoreList();
  SaveAliasFileList(1);
  SavePopupFileList(1);
  SaveRemoteFileList(1);
  // The flush comes last so that it covers what the savers above have written; with three nulls
  // the call names no item to store, as in /flushini.
  WriteSetting(nullptr, nullptr, nullptr, gSettingsFile.c_str());
  return CR_CONTINUE;
}

CommandResult CmdFlushini(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  std::string path;
  if (!ResolveFileArgument(WordAt(call, 1), &path)) return ReportInvalid(call);
  WriteSetting(nullptr, nullptr, nullptr, path.c_str());
  return CR_CONTINUE;
}
