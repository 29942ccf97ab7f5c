// File identifiers: the program's folders and settings file, path parts, file tests and sizes,
// directory searches and the lines of windows that match a mask.
#include "script/ident_common.h"
#include "platform/files.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "core/config.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "script/errors.h"
#include "ui/ui.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

constexpr int kFindAll = 30000;  // a search for every match counts up to this many

// "\" reads as "/" in paths that scripts give.
static std::string WithSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// A path as the program reads it: absolute when it begins with "/" or "~/", else under the program
// directory.
static std::string FullPath(std::string_view path) {
  std::string text = WithSlashes(path);
  if (text.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + text.substr(1);
  }
  if (!text.empty() && text[0] == '/') return text;
  return gProgramDir + text;
}

static IdentResult FolderWithRest(IdentCall& call, const std::string& folder) {
  SetIdentValue(call.value, folder);
  AppendIdentValue(call.value, call.rest);
  return IR_VALUE;
}

IdentResult IdentWystdir(IdentCall& call) { return FolderWithRest(call, gProgramDir); }
IdentResult IdentWystini(IdentCall& call) { return FolderWithRest(call, gSettingsFile); }
IdentResult IdentLogdir(IdentCall& call) { return FolderWithRest(call, gLogDir); }
IdentResult IdentMididir(IdentCall& call) { return FolderWithRest(call, gMidiDir); }
IdentResult IdentWavedir(IdentCall& call) { return FolderWithRest(call, gWaveDir); }

static std::string ReceiveFolderFor(const std::string& fileName) {
  char folder[kEvaluateBufferSize] = {};
  LookupExtensionRule(fileName.c_str(), folder, 0);
  folder[sizeof folder - 1] = '\0';
  return folder;
}

static int ComputeGetdir(IdentWork& work) {
  work.value = ReceiveFolderFor(work.args[0].text);
  return 1;
}

// $getdir is the folder for any file; $getdir(file) the one for that file's name.
IdentResult IdentGetdir(IdentCall& call) {
  if (call.rest[0] == '(') return RunIdentSpec(call, {1, 1, 0, ComputeGetdir});
  return FolderWithRest(call, ReceiveFolderFor(""));
}

// The folder part, up to and including the last separator; paths keep their case.
static int ComputeNofile(IdentWork& work) {
  std::string path = WithSlashes(work.args[0].text);
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) work.value = path.substr(0, slash + 1);
  return 1;
}

static int ComputeNopath(IdentWork& work) {
  std::string path = WithSlashes(work.args[0].text);
  size_t slash = path.rfind('/');
  work.value = slash == std::string::npos ? path : path.substr(slash + 1);
  return 1;
}

// There is no short form of names here: an existing file's own path stands for it.
static int ComputeShortfn(IdentWork& work) {
  std::string path = FullPath(work.args[0].text);
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && path.size() <= 360) work.value = path;
  return 1;
}

static int ComputeExists(IdentWork& work) {
  std::string path = FullPath(work.args[0].text);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat info {};
  work.value = stat(path.c_str(), &info) == 0 ? "$true" : "$false";
  return 1;
}

// A regular file named by a script: relative names lie under the program directory.
static int ResolveScriptFile(const std::string& name, std::string* path) {
  std::string text = WithSlashes(name);
  if (!ResolveFileArgument(text.c_str(), path)) return 0;
  struct stat info {};
  return stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Lines end at a line feed; a last line without one counts too.
static int ComputeLines(IdentWork& work) {
  std::string path;
  if (!ResolveScriptFile(work.args[0].text, &path)) return 1;
  std::FILE* file = OpenFileNoWait(path.c_str(), "rb");
  if (file == nullptr) return 1;
  long long lines = 0;
  char block[700];
  size_t got = 0;
  char last = '\n';
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    for (size_t i = 0; i < got; ++i) lines += block[i] == '\n';
    last = block[got - 1];
  }
  if (last != '\n') ++lines;
  std::fclose(file);
  work.value = std::to_string(lines);
  return 1;
}

static int ComputeLof(IdentWork& work) {
  std::string path;
  if (!ResolveScriptFile(work.args[0].text, &path)) return 1;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) work.value = std::to_string(static_cast<long long>(info.st_size));
  return 1;
}

// $findfile(dir, mask, N) in mode 0, $finddir in mode 1; N "@window" fills that window's list box.
static int ComputeFindfile(IdentWork& work) {
  std::string directory = FullPath(work.args[0].text);
  if (directory.empty() || directory.back() != '/') directory += '/';
  const ArgView& third = work.args[2].text;
  HWND listBox = nullptr;
  int wanted = ReadLeadingInt(third);
  if (third[0] == '@') {
    WindowInfo* record = FindWindowByName(third);
    if (record == nullptr || record->listWnd == nullptr) return 1;
    listBox = record->listWnd;
    wanted = kFindAll;
  }
  if (wanted <= 0) wanted = kFindAll;
  std::string found;
  int count = FindFileRecursive(directory, work.args[1].text.c_str(), found, wanted, listBox, work.mode);
  if (!found.empty()) work.value = found;
  else if (wanted == kFindAll) work.value = std::to_string(count);
  return 1;
}

static std::string ListBoxLine(HWND listBox, int index) {
  LRESULT length = SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// $fline(window, mask[, N[, T]]): the number of the N-th line that matches, or with N 0 the count.
static int ComputeFline(IdentWork& work) {
  WindowInfo* record = FindWindowByName(work.args[0].text);
  if (record == nullptr) return 1;
  std::string mask = LowerAscii(work.args[1].text);
  long long wanted = work.args.size() > 2 ? ReadLeadingLong(work.args[2].text) : 1;
  int listChoice = work.args.size() > 3 ? ReadLeadingInt(work.args[3].text) : 0;
  bool fromList = record->type == WT_CUSTOM && record->listWnd != nullptr &&
                  (record->subType == WST_CUSTOM_LIST || (record->subType == WST_CUSTOM_SIDELIST && listChoice != 0));
  long long matches = 0;
  long long number = 0;
  auto test = [&](const std::string& line) {
    ++number;
    if (!MatchWildcard(mask.c_str(), LowerAscii(line).c_str())) return false;
    return ++matches == wanted;
  };
  if (fromList) {
    int count = static_cast<int>(SendMessage(record->listWnd, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (test(ListBoxLine(record->listWnd, i))) break;
  } else {
    int lineId = -1;
    for (ListNode* row = record->rows; row != nullptr; row = row->next) {
      if (row->aux1 == lineId) continue;  // a continuation row of a wrapped line
      lineId = row->aux1;
      if (test(row->text)) break;
    }
  }
  if (wanted <= 0) work.value = std::to_string(matches);
  else if (matches == wanted) work.value = std::to_string(number);
  return 1;
}

IdentResult IdentNofile(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeNofile}); }
IdentResult IdentNopath(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeNopath}); }
IdentResult IdentShortfn(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeShortfn}); }
IdentResult IdentExists(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeExists}); }
IdentResult IdentLines(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeLines}); }
IdentResult IdentLof(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeLof}); }
IdentResult IdentFindfile(IdentCall& call) { return RunIdentSpec(call, {3, 3, 0, ComputeFindfile}); }
IdentResult IdentFline(IdentCall& call) { return RunIdentSpec(call, {2, 4, 0, ComputeFline}); }

// ---------------------------------------------------------------------------------------------------
// $file, $hfile, $dir, $sdir: the file and folder dialogs, "$file=title start" or $file="a title" start

struct FileDialogKind {
  const char* name;
  int mode;
};

// By the mode of the row.
constexpr FileDialogKind kFileDialogs[] = {
    {"$file", FDM_LIST | FDM_ANY_NAME},
    {"$hfile", FDM_LIST2 | FDM_ANY_NAME},
    {"$dir", FDM_OPEN | FDM_ANY_NAME},
    {"$sdir", FDM_DIRECTORY | FDM_ANY_NAME},
};

constexpr int kCentredOnParent = 30;

IdentResult IdentFileDialog(IdentCall& call) {
  // $filename is no dialog: outside the table, an event identifier or an alias.
  if (call.mode == 0 && StartsWithNoCase(call.name, "filename")) {
    if (call.eval->fromEvent && IdentEventContext(call.token->text, call.value) != 2) return IR_VALUE;
    return IdentAliasCall(call);
  }
  if (call.eval->fromEvent) return IR_ERROR;  // no dialogs inside script events
  const FileDialogKind& kind = kFileDialogs[call.mode];
  ScriptToken* start = SkipQuotedTokens(call.token);
  if (start == nullptr) {
    std::snprintf(gScriptError, sizeof gScriptError, "* %s: insufficient parameters", kind.name);
    return IR_ERROR;
  }
  if (TokenState(start) != TS_FINAL) return IR_PENDING;
  char* title = call.scratch1;
  int taken = TakeQuotedToken(*call.list, call.token, title, 1);
  if (taken == 2) return IR_PENDING;
  if (taken == 0) return IR_ERROR;
  std::string caption = title[0] != '\0' ? title : call.mode == 3 ? "Wyst Select directory" : "Wyst Select file";

  start = call.token->next;
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s*.*", gProgramDir.c_str());
  if (start == nullptr || TokenNull(start)) {
    if (start != nullptr) *call.list = UnlinkToken(*call.list, start, SpareTokens());
    return IR_VALUE;
  }
  char* path = call.scratch2;
  int pathTaken = TakeQuotedToken(*call.list, start, path, 0);
  if (pathTaken == 2) return IR_PENDING;
  if (pathTaken == 0) return IR_ERROR;
  if (path[0] != '\0') std::snprintf(gFileBuf, sizeof gFileBuf, "%s", WithSlashes(path).c_str());
  *call.list = UnlinkToken(*call.list, start, SpareTokens());

  if (!RunFileDialog(gActiveChild, kind.mode, caption.c_str(), kCentredOnParent)) return IR_VALUE;
  SetIdentValue(call.value, gFileBuf);
  if (call.mode != 3) AppendIdentValue(call.value, gFileBuf2);
  return IR_VALUE;
}
