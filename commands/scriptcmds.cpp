// Script management commands: /load, /reload, /unload and /save of every kind of script file, /enable
// and /disable of groups, /groups, and the remote switches /events, /ctcps and /remote.
#include "commands/echo.h"
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/colours.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/files.h"
#include "script/aliases.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Carries out the script management commands. The file commands share one path: ReadFileArgument
// checks that a switch and a file are there and resolves the file, then the letters after the dash
// choose the kind and with it the function that loads, unloads or saves. Loads and unloads rewrite
// the stored file list before they announce success, and loading a script ends by running the
// lines of pending scripts. The group commands walk each script's group chain, and the remote
// switches set global flags and report them.
constexpr std::size_t kFileArgumentMax = 256;

HWND WindowOf(const CommandCall& call) { return call.window != nullptr ? call.window : gStatusWnd; }

void Say(const CommandCall& call, const std::string& text) {
  if (call.show) PrintSeparated(WindowOf(call), text, gColourInfo);
}

// The switch word and the file of /load, /reload, /unload and /save; false with the error reported.
bool ReadFileArgument(const CommandCall& call, std::string& path) {
  // A missing switch and a missing file both count as insufficient, a bare dash as invalid. Which
  // letters are allowed is left to the caller.
  if (WordAt(call, 1)[0] != '-' || !HasWord(call, 2)) {
    ReportInsufficient(call);
    return false;
  }
  if (WordAt(call, 1)[1] == '\0') {
    ReportInvalid(call);
    return false;
  }
  char name[kFileArgumentMax + 1];
  // An argument that cannot be taken, an empty name and a name that does not resolve are all
  // invalid. The order matters: name must be filled before it is tested and resolved into path.
  if (TakeQuotedArg(call.words, 2, name, sizeof name, 0) < 0 || name[0] == '\0' || !ResolveFileArgument(name, &path)) {
    ReportInvalid(call);
    return false;
  }
  return true;
}

int PopupTypeOf(char letter) {
  switch (FoldLower(letter)) {
    case 's': return PT_STATUS;
    case 'c': return PT_CHANNEL;
    case 'q': return PT_QUERY;
    case 'n': return PT_NICKLIST;
    case 'm': return PT_MENUBAR;
    default: return -1;
  }
}

int RemoteTypeOf(char letter) {
  switch (FoldLower(letter)) {
    case 'u': return RFT_USERS;
    case 'v': return RFT_VARIABLES;
    case 's': return RFT_SCRIPT;
    default: return -1;
  }
}

CommandResult LoadRemote(const CommandCall& call, const std::string& path, int type, bool reload) {
  char converted[kScriptPathMax + 1];
  std::snprintf(converted, sizeof converted, "%s", path.c_str());
  // Converting also loads what it converts, so only a count of 0 leaves the file for
  // LoadRemoteFile.
  int count = ConvertOldRemoteIni(converted, nullptr);
  ScriptFile* record = nullptr;
  if (count == 0) {
    record = LoadRemoteFile(path.c_str(), type);
    // Done instead of pending keeps a reloaded script's LOAD and START lines from running again.
    if (record != nullptr && reload && type == RFT_SCRIPT) record->startState = SSS_DONE;
  }
  // Written before any initialization line runs, so the list is already stored whatever those
  // commands do.
  SaveRemoteFileList(0);
  if (type == RFT_USERS) {
    Say(call, "*** Loaded users '" + path + "'");
    return CR_CONTINUE;
  }
  if (type == RFT_VARIABLES) {
    Say(call, "*** Loaded variables '" + path + "'");
    return CR_CONTINUE;
  }
  if (gMenubarPopup == nullptr) RebuildMenubarPopup(1, 1);  // the script may bring menu sections
  Say(call, (reload && record != nullptr ? "*** Reloaded script '" : "*** Loaded script '") + path + "'");
  // Reaches every script still pending, not just this one, with LOAD lines first and START lines
  // after them. Called from within an initialization command it returns at once, and the outer run
  // takes the new script.
  RunScriptInitEvents(1);
  return CR_CONTINUE;
}

}  // namespace

// Serves /load and /reload, told apart by mode, which makes a difference only for scripts. The
// file is checked before the switch letters, so a missing file is what gets reported even when the
// switch is bad too.
CommandResult CmdLoad(const CommandCall& call) {
  std::string path;
  if (!ReadFileArgument(call, path)) return CR_ERROR;
  if (!FileExists(path.c_str())) {
    ReportCommandError(nullptr, WordAt(call, 0), path.c_str(), CE_NO_SUCH_FILE);
    return CR_ERROR;
  }
  const char* flag = WordAt(call, 1) + 1;
  char kind = FoldLower(flag[0]);
  bool reload = call.mode == 1;
  if (kind == 'a' && flag[1] == '\0') {
    LoadAliasFile(path.c_str());
    SaveAliasFileList(0);
    Say(call, "*** Loaded aliases '" + path + "'");
    return CR_CONTINUE;
  }
  // With "-ps" flag is "ps", so kind is 'p' and flag[1] picks the status popup; "-psx" has a third
  // letter and ends at the invalid switch.
  if (kind == 'p' && flag[2] == '\0' && PopupTypeOf(flag[1]) >= 0) {
    int type = PopupTypeOf(flag[1]);
    LoadPopupFile(path.c_str(), type);
    SavePopupFileList(0);
    if (type == PT_MENUBAR) RebuildMenubarPopup(1, 1);
    Say(call, "*** Loaded popup '" + path + "'");
    return CR_CONTINUE;
  }
  if (kind == 'r' && flag[2] == '\0' && RemoteTypeOf(flag[1]) >= 0) return LoadRemote(call, path, RemoteTypeOf(flag[1]), reload);
  return ReportText("* /load: invalid switch");
}

CommandResult CmdUnload(const CommandCall& call) {
  std::string path;
  if (!ReadFileArgument(call, path)) return CR_ERROR;
  const char* flag = WordAt(call, 1) + 1;
  if (FoldLower(flag[0]) == 'a' && flag[1] == '\0') {
    if (gAliasFiles == nullptr || gAliasFiles->next == nullptr) return CR_CONTINUE;  // the last one stays
    ScriptFile* file = FindAliasFile(path.c_str());
    if (file == nullptr) {
      ReportCommandError(WindowOf(call), WordAt(call, 0), path.c_str(), CE_NO_SUCH_FILE);
      return CR_CONTINUE;
    }
    if (file->modified) SaveAliasFile(nullptr, file);
    UnloadAliasFile(file);
    SaveAliasFileList(0);
    Say(call, "*** Unloaded aliases '" + path + "'");
    return CR_CONTINUE;
  }
  if (FoldLower(flag[0]) == 'r' && FoldLower(flag[1]) == 's' && flag[2] == '\0') {
    ScriptFile* file = FindRemoteFile(path.c_str(), RFT_SCRIPT);
    if (file == nullptr) {
      ReportCommandError(WindowOf(call), WordAt(call, 0), path.c_str(), CE_NO_SUCH_FILE);
      return CR_CONTINUE;
    }
    // Unsaved changes are written first, because unloading drops the record's lines.
    if (file->modified) SaveRemoteFile(nullptr, file);
    UnloadRemoteFile(file);
    SaveRemoteFileList(0);
    if (gMenubarPopup != nullptr) RebuildMenubarPopup(1, 1);
    Say(call, "*** Unloaded script '" + path + "'");
    return CR_CONTINUE;
  }
  return ReportText("* /unload: invalid switch");
}

// The switch is checked before the file is touched, so a bad switch leaves no new empty file behind.
CommandResult CmdSave(const CommandCall& call) {
  std::string path;
  if (!ReadFileArgument(call, path)) return CR_ERROR;
  const char* flag = WordAt(call, 1) + 1;
  char kind = FoldLower(flag[0]);
  int popupType = kind == 'p' && flag[2] == '\0' ? PopupTypeOf(flag[1]) : -1;
  // -1 means that no remote kind was chosen. Scripts are mapped to it as well, which makes -rs an
  // invalid switch here.
  int remoteType = -1;
  if (kind == 'r' && flag[2] == '\0') remoteType = RemoteTypeOf(flag[1]);
  if (remoteType == RFT_SCRIPT) remoteType = -1;
  if (kind == 'r' && remoteType < 0) {
    Say(call, "* /save: invalid switch");
    return CR_CONTINUE;
  }
  if (popupType < 0 && remoteType < 0) return ReportText("* /save: invalid switch");
  // Append mode creates a missing file but leaves existing content alone, so this tests that the
  // path can be opened before the real save.
  if (std::FILE* file = OpenFileNoWait(path.c_str(), "a")) {
    std::fclose(file);
  } else {
    ReportCommandError(nullptr, WordAt(call, 0), path.c_str(), CE_CANNOT_OPEN);
    return CR_ERROR;
  }
  if (popupType >= 0) {
    SavePopupFile(path.c_str(), popupType);
    if (popupType == PT_MENUBAR) RebuildMenubarPopup(1, 1);
    Say(call, "*** Saved popup to '" + path + "'");
    return CR_CONTINUE;
  }
  ScriptFile* record = FindRemoteFileByType(remoteType);
  if (record != nullptr && !SaveRemoteFile(path.c_str(), record)) return CR_ERROR;  // the write error is shown
  Say(call, std::string(remoteType == RFT_USERS ? "*** Saved users to '" : "*** Saved variables to '") + path + "'");
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// Groups

namespace {

// A candidate group line: '#' after blanks and a blank after its name; the name, '#' included.
bool GroupName(const ListNode* line, std::string& name) {
  const char* text = line->text;
  while (*text == ' ') ++text;
  if (*text != '#') return false;
  const char* blank = std::strchr(text, ' ');
  if (blank == nullptr) return false;
  // For "  #away off" the name is "#away", without the leading blanks or the state.
  name.assign(text, static_cast<std::size_t>(blank - text));
  return true;
}

bool IsGroupLine(const ListNode* line) {
  return line->value == SLC_GROUP_ON || line->value == SLC_GROUP_OFF || line->value == SLC_GROUP_END;
}

// Switches the group line; false when the new text cannot be had.
bool SwitchGroup(ScriptFile* file, ListNode* line, const std::string& name, bool on) {
  // Rebuilt from the name alone: "  #away off" becomes "#away on", without the leading blanks.
  std::string text = name + (on ? " on" : " off");
  // Copied before the old text is freed, so a failed allocation leaves the line and its members as
  // they were.
  char* copy = strdup(text.c_str());
  if (copy == nullptr) return false;
  std::free(line->text);
  line->text = copy;
  line->value = on ? SLC_GROUP_ON : SLC_GROUP_OFF;
  file->modified = 1;
  // Members are the event-chain lines up to the next group line of whatever state, or to the end
  // of the chain.
  for (ListNode* member = NextInEventChain(line); member != nullptr && !IsGroupLine(member);
       member = NextInEventChain(member)) {
    LineEnabled(member) = on ? 1 : 0;
  }
  return true;
}

}  // namespace

// Each word is a wildcard pattern, tried on the group names of every loaded script. Names carry
// their '#', so "#a*" is a pattern that reaches "#away".
CommandResult CmdEnable(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  bool on = call.mode == 1;
  bool found = false;
  bool changed = false;
  std::string name;
  for (int i = 1; HasWord(call, i); ++i) {
    const char* pattern = WordAt(call, i);
    for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
      if (file->type != RFT_SCRIPT) continue;
      for (ListNode* line = file->lines; line != nullptr; line = NextInGroupChain(line)) {
        if (!GroupName(line, name) || !MatchWildcard(pattern, name.c_str())) continue;
        // Also set for a group already in the wanted state, which separates "No groups needed to
        // be changed" from "no such group(s)".
        found = true;
        // Only the opposite state is switched, so a group matched by two patterns changes once and
        // an end line not at all.
        if (line->value != (on ? SLC_GROUP_OFF : SLC_GROUP_ON)) continue;
        if (!SwitchGroup(file, line, name, on)) {
          ReportCommandError(nullptr, nullptr, "Group", CE_NO_MEMORY);
          return CR_ERROR;
        }
        changed = true;
      }
    }
  }
  if (changed) {
    BuildAliasIndex();
    Say(call, on ? "*** Group(s) enabled" : "*** Group(s) disabled");
  } else if (found) {
    Say(call, "*** No groups needed to be changed");
  } else {
    Say(call, std::string("*** /") + WordAt(call, 0) + ": no such group(s)");
  }
  return CR_CONTINUE;
}

CommandResult CmdGroups(const CommandCall& call) {
  std::string filter = WordAt(call, 1);
  for (char& c : filter) c = FoldLower(c);
  // An 'e' anywhere in the word wins over a 'd', so "-ed" lists the enabled groups; with neither,
  // 0 stands for no filter.
  int wanted = filter.find('e') != std::string::npos ? SLC_GROUP_ON
               : filter.find('d') != std::string::npos ? SLC_GROUP_OFF
                                                       : 0;
  HWND window = WindowOf(call);
  PrintSeparator(window, gColourInfo);
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type != RFT_SCRIPT) continue;
    PrintToWindow(window, "* In " + FileNameOf(file->path), gColourInfo);
    bool shown = false;
    for (ListNode* line = file->lines; line != nullptr; line = NextInGroupChain(line)) {
      // The walk starts at the file's first line, whatever that is, and end lines have no state to
      // show, so both are passed over here.
      if (line->value != SLC_GROUP_ON && line->value != SLC_GROUP_OFF) continue;
      if (wanted != 0 && line->value != wanted) continue;
      const char* hash = std::strchr(line->text, '#');
      PrintToWindow(window, std::string(" ") + (hash != nullptr ? hash : line->text), gColourInfo2);
      shown = true;
    }
    if (!shown) PrintToWindow(window, " [none]", gColourInfo2);
  }
  PrintSeparator(window, gColourInfo);
  return CR_CONTINUE;
}

// /events (mode 0), /ctcps (mode 1) and /remote (mode 2).
CommandResult CmdEvents(const CommandCall& call) {
  if (HasWord(call, 1)) {
    // Any word other than "on" turns the switch off; without a word the state is only reported.
    int on = EqualsNoCase(WordAt(call, 1), "on") ? 1 : 0;
    if (call.mode == 0) gEventsOn = on;
    if (call.mode == 1) gCtcpsOn = on;
    if (call.mode == 2) gCtcpsOn = gEventsOn = gRawOn = on;
    SetToolbarRemoteImage(1);
  }
  if (call.mode == 0) {
    Say(call, gEventsOn ? "*** Events are ON" : "*** Events are OFF");
  } else if (call.mode == 1) {
    Say(call, gCtcpsOn ? "*** Ctcps are ON" : "*** Ctcps are OFF");
  } else if (!gCtcpsOn && !gEventsOn && !gRawOn) {
    Say(call, "*** Remote is OFF");
  } else {
    std::string names;
    for (auto [on, name] : {std::pair{gCtcpsOn, "Ctcps"}, std::pair{gEventsOn, "Events"}, std::pair{gRawOn, "Raw"}}) {
      if (!on) continue;
      // The comma goes in only once a name is there: with ctcps and raw on and events off, names
      // becomes "Ctcps,Raw".
      if (!names.empty()) names += ",";
      names += name;
    }
    Say(call, "*** Remote is ON (" + names + ")");
  }
  return CR_CONTINUE;
}
