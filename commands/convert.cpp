// Old remote file conversion: the [commands], [events] and [raw] sections of the older layout become
// script files of their own in the current line grammar, and the [files] keys move to [rfiles].
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "script/texthelpers.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kValueSize = 701;  // values of at most 700 characters

struct KindInfo {
  const char* header;
  const char* baseName;
  const char* oldKey;  // the first key of still older files
  const char* filesKey;
};
const KindInfo kKinds[] = {
    {"[commands]", "ctcps", "c0", "commands"},
    {"[events]", "events", "e0", "events"},
    {"[raw]", "raw", "r0", "raw"},
};

bool HoldsIni(const std::string& path) {
  std::string lower = path;
  for (char& c : lower) c = FoldLower(c);
  return lower.find(".ini") != std::string::npos;
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// "#name start" becomes "#name on" and "#name disabled" "#name off" (the copy lower-cased and ending
// after the new word); null when the line keeps its text.
bool RewriteGroupLine(const char* copy, std::string& line) {
  std::string lower = copy;
  for (char& c : lower) c = FoldLower(c);
  std::size_t at = lower.find("start");
  if (at != std::string::npos) {
    line = lower.substr(0, at) + "on";
    return true;
  }
  at = lower.find("disabled");
  if (at != std::string::npos) {
    line = lower.substr(0, at) + "off";
    return true;
  }
  return false;
}

bool RewriteLine(const char* copy, int kind, std::string& line) {
  const char* search = StartsWithNoCase(copy, "me:") ? copy + 3 : copy;
  const char* colon = std::strchr(search, ':');
  if (colon == nullptr) return false;
  switch (kind) {
    case CK_COMMANDS:
      if (StartsWithNoCase(copy, "ctcp ")) return false;
      line = std::string("ctcp ") + copy;
      return true;
    case CK_RAW:
      if (StartsWithNoCase(copy, "raw ")) return false;
      line = std::string("raw ") + copy;
      return true;
    default: {
      if (StartsWithNoCase(copy, "on ")) return false;
      const char* after = SkipBlanks(colon + 1);
      if (!StartsWithNoCase(after, "on ")) return false;
      const char* rest = SkipBlanks(after + 3);
      if (*rest == '\0') return false;
      line = "on " + std::string(copy, static_cast<std::size_t>(colon - copy)) + ":" + rest;
      return true;
    }
  }
}

// The owner's write bit, not an access test: a file the user marked read-only stays so even for root.
bool Writable(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) != 0;
}

// The old file goes once nothing is left in it; a file the user made read-only is never deleted.
void DeleteIfEmptyIni(const std::string& path) {
  if (!Writable(path)) return;
  if (!HoldsIni(path)) {
    std::remove(path.c_str());
    return;
  }
  std::FILE* file = OpenFileNoWait(path.c_str(), "rb");
  if (file == nullptr) return;
  bool empty = std::fgetc(file) == EOF;
  std::fclose(file);
  if (empty) std::remove(path.c_str());
}

void MakeConvertedFileName(const char* baseName, std::string& path) {
  PathParts parts = SplitPath(path);
  std::string candidate = parts.dir + baseName + parts.ext;
  for (int number = 2; FileExists(candidate.c_str()); ++number)
    candidate = parts.dir + baseName + std::to_string(number) + parts.ext;
  path = candidate;
}

int CountLines(Linklist lines) { return lines == nullptr ? 0 : ListCount(lines); }

// Converts one section into a new file; path then holds the new file's path. The new file is written
// and read back before anything is taken from the old one: 0 when that failed (the old file untouched).
int ConvertOldSection(std::string& path, int kind) {
  const KindInfo& info = kKinds[kind];
  std::string oldPath = path;
  Linklist lines = LoadLines(oldPath.c_str(), info.header, kLinesWithEmpty);
  ConvertOldScriptLines(lines, kind);
  MakeConvertedFileName(info.baseName, path);
  if (lines == nullptr) return 1;  // nothing read: the load that follows finds no file
  int count = CountLines(lines);
  bool written = SaveLines(path.c_str(), "[script]", lines) != 0;
  ListFree(lines);
  if (written) {
    Linklist check = LoadLines(path.c_str(), "[script]", kLinesWithEmpty);
    written = CountLines(check) == count;
    ListFree(check);
  }
  if (!written) {
    std::remove(path.c_str());
    path = oldPath;
    return 0;
  }
  if (Writable(oldPath)) {
    if (HoldsIni(oldPath)) RemoveIniSection(oldPath.c_str(), info.header);
    DeleteIfEmptyIni(oldPath);
  }
  return 1;
}

bool SectionPresent(const std::string& path, int kind) {
  char value[kValueSize];
  std::string section(kKinds[kind].header + 1);
  section.pop_back();
  GetPrivateProfileString(section.c_str(), "n0", "", value, kValueSize, path.c_str());
  if (value[0] != '\0') return true;
  GetPrivateProfileString(section.c_str(), kKinds[kind].oldKey, "", value, kValueSize, path.c_str());
  return value[0] != '\0';
}

std::string ReadSettingValue(const char* section, const char* key) {
  char value[kValueSize];
  GetPrivateProfileString(section, key, "", value, kValueSize, gSettingsFile.c_str());
  return value;
}

}  // namespace

void ConvertOldScriptLines(ListNode* lines, int kind) {
  int depth = 0;
  for (ListNode* node = lines; node != nullptr; node = node->next) {
    if (depth > 0) {
      depth = CountBraceDepth(node->text, depth);
      continue;
    }
    depth = CountBraceDepth(node->text, depth);
    const char* copy = SkipBlanks(node->text);
    if (*copy == '\0' || *copy == ';' || IsCommentText(copy)) continue;
    std::string line;
    bool rewritten = *copy == '#' ? RewriteGroupLine(copy, line) : RewriteLine(copy, kind, line);
    if (!rewritten) continue;
    if (char* text = strdup(line.c_str())) {  // without memory the old text stays
      std::free(node->text);
      node->text = text;
    }
  }
}

int ConvertOldRemoteIni(const char* path, ScriptFile** first) {
  if (first != nullptr) *first = nullptr;
  std::string given = path;
  if (!HoldsIni(given) || !FileExists(given.c_str())) return 0;
  int count = 0;
  for (int kind = CK_COMMANDS; kind <= CK_RAW; ++kind) {
    if (!SectionPresent(given, kind)) continue;
    std::string converted = given;
    if (!ConvertOldSection(converted, kind)) continue;
    ScriptFile* record = LoadRemoteFile(converted.c_str(), RFT_SCRIPT);
    if (record != nullptr && first != nullptr && *first == nullptr) *first = record;
    ++count;
  }
  return count;
}

// The converted scripts take the first free [rfiles] keys from n2 on, so that no key already there is
// overwritten and no gap stops the start-up load.
void ConvertOldFileKeys() {
  const char* settings = gSettingsFile.c_str();
  for (auto [key, target] : {std::pair{"users", "n0"}, std::pair{"variables", "n1"}}) {
    std::string value = ReadSettingValue("files", key);
    if (value.empty()) continue;
    WritePrivateProfileString("rfiles", target, value.c_str(), settings);
    WritePrivateProfileString("files", key, nullptr, settings);
  }
  int next = 2;
  for (int kind = CK_COMMANDS; kind <= CK_RAW; ++kind) {
    std::string value = ReadSettingValue("files", kKinds[kind].filesKey);
    if (value.empty()) continue;
    std::string path = value;
    MakeAbsolutePath(path);
    if (!ConvertOldSection(path, kind)) continue;  // kept under [files] for the next start
    while (!ReadSettingValue("rfiles", ("n" + std::to_string(next)).c_str()).empty()) ++next;
    WritePrivateProfileString("rfiles", ("n" + std::to_string(next)).c_str(), path.c_str(), settings);
    WritePrivateProfileString("files", kKinds[kind].filesKey, nullptr, settings);
  }
}
