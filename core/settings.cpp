// Settings file access: where the program directory and the settings file are, single values and
// numbered lists.
#include "core/settings.h"

#include "core/textutil.h"
#include "platform/files.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstring>

// Works out where the settings live, then reads and writes single values and numbered lists
// through the private-profile calls. GetProgramDirectory has to run before
// ResolveSettingsFileName, which builds on gProgramDir, and both before an access with a null
// file, which falls back to gSettingsFile. Both writers pass their texts through CleanValue, while
// list loading goes through the shared gReadBuf and overwrites it.
std::string gProgramDir;
std::string gSettingsFile;
char gIniBuf[kSettingsTextSize];
char gReadBuf[kSettingsTextSize];

static constexpr char kDefaultSettingsName[] = "wyst.ini";

int GetProgramDirectory() {
  gProgramDir = WystHomeDirectory();
  return MakeDirectories(gProgramDir.c_str()) ? 1 : 0;
}

void ResolveSettingsFileName() {
  PathParts parts = SplitPath(gSettingsFile);
  if (parts.name.empty() && parts.ext.empty()) {
    gSettingsFile = gProgramDir + kDefaultSettingsName;
  } else if (IsAbsolutePath(gSettingsFile)) {
    gSettingsFile = parts.dir + parts.name + parts.ext;
  } else {
    gSettingsFile = gProgramDir + parts.dir + parts.name + parts.ext;
  }
}

// The value as it is stored: codes and Ctrl+F spans removed, cut to what a reader can take.
static std::string CleanValue(const char* value) {
  // The cut comes before the stripping, so removed codes still count towards the 699 characters.
  std::string text(value, strnlen(value, kSettingsValueMax));
  StripCodes(text, kStripAll);
  StripCtrlFSpans(text);
  return text;
}

static const char* FileOrDefault(const char* file) { return file != nullptr ? file : gSettingsFile.c_str(); }

int WriteSetting(const char* section, const char* key, const char* value, const char* file) {
  const char* path = FileOrDefault(file);
  if (key == nullptr || value == nullptr) return WritePrivateProfileString(section, key, nullptr, path) ? 1 : 0;
  std::string text = CleanValue(value);
  return WritePrivateProfileString(section, key, text.empty() ? nullptr : text.c_str(), path) ? 1 : 0;
}

Linklist LoadSettingList(const char* section, const char* prefix, Linklist old, const char* file, int kind) {
  // The old list is gone before the first key is read, so section and prefix must not point into
  // it.
  ListFree(old);
  Linklist list = nullptr;
  char key[64];
  for (int index = 0;; ++index) {
    std::snprintf(key, sizeof key, "%s%d", prefix, index);
    GetPrivateProfileString(section, key, "", gReadBuf, sizeof gReadBuf, FileOrDefault(file));
    if (gReadBuf[0] == '\0') break;
    // A skipped value does not end the scan; only an empty one does.
    if (kind == kLinesUrls && std::strstr(gReadBuf, "URL:") == nullptr) continue;
    Linklist grown = ListAdd(list, gReadBuf, LIST_APPEND, 0);
    if (grown == nullptr) break;
    list = grown;
  }
  return list;
}

void SaveSettingList(Linklist list, const char* section, const char* prefix, int maximum) {
  const char* path = gSettingsFile.c_str();
  // A null key drops the whole section first. Otherwise saving three entries over five would leave
  // keys 3 and 4 behind for the next load.
  WritePrivateProfileString(section, nullptr, nullptr, path);
  char key[64];
  int written = 0;
  for (ListNode* node = list; node != nullptr && (maximum <= 0 || written < maximum); node = node->next) {
    std::string text = CleanValue(node->text);
    if (text.empty()) continue;
    // The number advances only for stored texts, because a gap would end LoadSettingList early:
    // "a", a text of codes only and "b" become keys 0 and 1.
    std::snprintf(key, sizeof key, "%s%d", prefix, written++);
    WritePrivateProfileString(section, key, text.c_str(), path);
  }
}
