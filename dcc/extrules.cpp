// File-type rules: the ordered [extensions] list that picks a received file's folder and what opens it.
#include "dcc/dcc.h"

#include "core/config.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "platform/files.h"
#include "platform/profile.h"

#include <cstring>
#include <string>
#include <vector>

// Keeps file-type rules as an ordered list of text nodes and answers look-ups from it. Loading
// reads numbered settings until the first empty one, makes the paths absolute and adds a default
// rule if none was read; saving writes them back with relative paths. ParseRule and JoinRule
// convert between the marked text and its parts, so list and file share one format.
// LoadExtensionRules replaces the list, so it has to run before AddSoundExtensionRules extends it
// and before look-ups can find stored rules.
ListNode* gExtensionRules = nullptr;

namespace {

constexpr char kDirMark[] = "EXTDIR:";
constexpr char kAppMark[] = "EXTAPP:";
constexpr char kComMark[] = "EXTCOM:";
// Shared by all three marks, which are 7 characters each; a mark of another length would shift the
// cuts in ParseRule.
constexpr int kMarkLength = 7;
// Includes the closing zero, so at most 699 characters of a setting are read.
constexpr int kRuleReadSize = 700;

struct ParsedRule {
  std::string masks;
  std::string folder;
  std::string application;  // empty: none
  std::string command;      // empty: none
};

// 0 for a text without "EXTDIR:", which is no rule.
int ParseRule(const char* text, ParsedRule* rule) {
  // "*.oggEXTDIR:/music/EXTAPP:/bin/play" gives the masks "*.ogg", the folder "/music/" and the
  // application "/bin/play". The text is taken apart from its end: command, then application, and
  // what remains is the folder.
  const char* dir = std::strstr(text, kDirMark);
  if (dir == nullptr) return 0;
  std::string masks(text, static_cast<size_t>(dir - text));
  // Masks end at the first blank, so a list of them must be joined by commas alone.
  size_t blank = masks.find(' ');
  if (blank != std::string::npos) masks.resize(blank);
  std::string rest = dir + kMarkLength;
  std::string command;
  // Cut off before the application is searched, so an "EXTAPP:" inside a command stays part of the
  // command.
  size_t com = rest.find(kComMark);
  if (com != std::string::npos) {
    command = rest.substr(com + kMarkLength);
    rest.resize(com);
  }
  std::string application;
  size_t app = rest.find(kAppMark);
  if (app != std::string::npos) {
    application = rest.substr(app + kMarkLength);
    rest.resize(app);
  }
  // Filled only on success; a text that is no rule leaves the caller's value as it was.
  rule->masks = masks;
  rule->folder = rest;
  rule->application = application;
  rule->command = command;
  return 1;
}

bool IsDefaultRule(const ParsedRule& rule) { return CompareNoCase(rule.masks.c_str(), "default") == 0; }

// The folder and application absolute (in memory) or relative to the program folder (in the file).
std::string JoinRule(const ParsedRule& rule, bool relative) {
  std::string folder = rule.folder;
  std::string application = rule.application;
  if (relative) {
    folder = MakeRelativePath(folder.c_str());
    // An empty application stays empty, so that no EXTAPP part is written for it.
    if (!application.empty()) application = MakeRelativePath(application.c_str());
  } else {
    MakeAbsolutePath(folder);
    MakeAbsolutePath(application);
  }
  std::string text = rule.masks + kDirMark + folder;
  if (!application.empty()) text += kAppMark + application;
  if (!rule.command.empty()) text += kComMark + rule.command;
  return text;
}

std::string ReadRuleSetting(const char* section, const char* key) {
  std::vector<char> buffer(kRuleReadSize, '\0');
  // A missing key reads as empty text, which is how LoadExtensionRules finds the end of the
  // numbering.
  GetPrivateProfileString(section, key, "", buffer.data(), kRuleReadSize, gSettingsFile.c_str());
  return buffer.data();
}

std::string DefaultRuleFor(const std::string& folder) { return std::string("default") + kDirMark + folder; }

// The part must be given in lower case, because only the text is lowered.
bool ContainsNoCase(const std::string& text, const char* part) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find(part) != std::string::npos;
}

// The output of a matching rule for the mode of LookupExtensionRule.
std::string RuleOutput(const ParsedRule& rule, int mode) {
  if (mode == 0) {
    std::string folder = rule.folder;
    NormaliseDirectory(folder);
    return folder;
  }
  // Outside mode 0 the application wins over the command. A command "play x" comes back as "/play
  // x", and an empty result means the rule has neither.
  if (!rule.application.empty()) {
    std::string application = rule.application;
    MakeAbsolutePath(application);
    return application;
  }
  if (!rule.command.empty()) return "/" + rule.command;
  return "";
}

bool AnyMaskMatches(const std::string& masks, const char* fileName) {
  size_t start = 0;
  // For "*.wav,*.mid" and "a.mid" the comma at 5 ends the first mask, which fails; the next starts
  // at 6 and matches. After a trailing comma start equals the size, which substr still allows, and
  // the empty mask is skipped.
  while (start <= masks.size()) {
    size_t comma = masks.find(',', start);
    std::string mask = masks.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!mask.empty() && MatchWildcard(mask.c_str(), fileName)) return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

// Moves the default folder to "download" below the program folder, but only while it is still the
// program folder itself.
void UseDownloadFolderByDefault() {
  ListNode* node = gExtensionRules;
  ParsedRule rule;
  for (; node != nullptr; node = node->next)
    if (ParseRule(node->text, &rule) && IsDefaultRule(rule)) break;
  if (node == nullptr || rule.folder.empty()) return;
  std::string folder = rule.folder;
  MakeAbsolutePath(folder);
  // gProgramDir is compared and extended as a path ending in a slash, so the folder gets one too.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (folder != gProgramDir) return;
  std::string download = gProgramDir + "download";
  MakeDirectories(download.c_str());
  // If the folder could not be made, the old rule stays in force.
  if (!DirectoryExists(download.c_str())) return;
  rule.folder = download + "/";
  // The rule is a parsed copy, so it outlives the removed node.
  gExtensionRules = ListRemove(gExtensionRules, node);
  gExtensionRules = ListPushFront(gExtensionRules, JoinRule(rule, false).c_str(), 0, 0);
  WriteSetting("extensions", "n0", JoinRule(rule, true).c_str(), gSettingsFile.c_str());
}

}  // namespace

void SaveExtensionRules() {
  // The old entries go first; if the list has become shorter, leftovers with higher numbers would
  // be loaded again.
  WriteSetting("extensions", nullptr, nullptr, gSettingsFile.c_str());
  int index = 0;
  for (ListNode* node = gExtensionRules; node != nullptr; node = node->next) {
    ParsedRule rule;
    if (!ParseRule(node->text, &rule)) continue;
    // The number advances only for rules that are written, so no gap arises at which loading would
    // stop early.
    std::string key = "n" + std::to_string(index++);
    WriteSetting("extensions", key.c_str(), JoinRule(rule, true).c_str(), gSettingsFile.c_str());
  }
}

void LoadExtensionRules() {
  // Without a first rule, a default one is written from the older "getdir" setting, or else from
  // the program folder. The old setting is removed, so it is taken over once.
  if (ReadRuleSetting("extensions", "n0").empty()) {
    std::string old = ReadRuleSetting("Dirs", "getdir");
    std::string folder = gProgramDir;
    if (!old.empty()) {
      WriteSetting("Dirs", "getdir", nullptr, gSettingsFile.c_str());
      folder = old;
    }
    WriteSetting("extensions", "n0", DefaultRuleFor(folder).c_str(), gSettingsFile.c_str());
  }
  ListFree(gExtensionRules);
  gExtensionRules = nullptr;
  bool haveDefault = false;
  for (int index = 0;; ++index) {
    std::string key = "n" + std::to_string(index);
    std::string text = ReadRuleSetting("extensions", key.c_str());
    if (text.empty()) break;
    ParsedRule rule;
    // A text that is no rule is skipped and the numbering goes on; only an empty entry ends it.
    if (!ParseRule(text.c_str(), &rule)) continue;
    ListNode* grown = ListAdd(gExtensionRules, JoinRule(rule, false).c_str(), LIST_APPEND, 0);
    if (grown == nullptr) break;
    gExtensionRules = grown;
    if (IsDefaultRule(rule)) haveDefault = true;
  }
  if (!haveDefault) {
    ListNode* grown = ListPushFront(gExtensionRules, DefaultRuleFor(gProgramDir).c_str(), 0, 0);
    if (grown != nullptr) gExtensionRules = grown;
    // The new front rule shifts the numbers of all the others, so the whole section is written
    // again.
    SaveExtensionRules();
  }
  // Comes last because it looks for the default rule in the finished list.
  UseDownloadFolderByDefault();
}

void AddSoundExtensionRules() {
  // A sound folder equal to the program folder counts as handled, since it needs no rule of its
  // own.
  bool waveHandled = CompareNoCase(gWaveDir.c_str(), gProgramDir.c_str()) == 0;
  bool midiHandled = CompareNoCase(gMidiDir.c_str(), gProgramDir.c_str()) == 0;
  for (ListNode* node = gExtensionRules; node != nullptr; node = node->next) {
    if (ContainsNoCase(node->text, ".wav")) waveHandled = true;
    if (ContainsNoCase(node->text, ".mid")) midiHandled = true;
  }
  if (waveHandled && midiHandled) return;
  std::vector<std::string> added;
  if (waveHandled) {
    added.push_back(std::string("*.mid") + kDirMark + gMidiDir);
  } else if (midiHandled) {
    added.push_back(std::string("*.wav") + kDirMark + gWaveDir);
  } else if (CompareNoCase(gWaveDir.c_str(), gMidiDir.c_str()) == 0) {
    // One rule with both masks is enough when the two sounds share a folder.
    added.push_back(std::string("*.wav,*.mid") + kDirMark + gWaveDir);
  } else {
    added.push_back(std::string("*.wav") + kDirMark + gWaveDir);
    added.push_back(std::string("*.mid") + kDirMark + gMidiDir);
  }
  for (const std::string& text : added) {
    ListNode* grown = ListAdd(gExtensionRules, text.c_str(), LIST_APPEND, 0);
    // A failed add keeps the list built so far instead of losing it.
    if (grown != nullptr) gExtensionRules = grown;
  }
  SaveExtensionRules();
}

void LookupExtensionRule(const char* fileName, char* output, int mode) {
  if (output == nullptr) return;
  const char* name = fileName != nullptr ? fileName : "";
  // Mode 0 falls back to the program folder when no rule applies; other modes fall back to empty
  // text.
  std::string result = mode == 0 ? gProgramDir : std::string();
  for (ListNode* node = gExtensionRules; node != nullptr; node = node->next) {
    ParsedRule rule;
    if (!ParseRule(node->text, &rule)) continue;
    if (IsDefaultRule(rule)) {
      // The default is only provisional: the scan goes on, so a matching rule wins wherever the
      // default stands in the list. An empty name can stop here.
      result = RuleOutput(rule, mode);
      if (*name == '\0') break;
      continue;
    }
    if (AnyMaskMatches(rule.masks, name)) {
      // The first matching rule decides, so the order of the list matters among the specific
      // rules.
      result = RuleOutput(rule, mode);
      break;
    }
  }
  // The caller's buffer must hold kExtensionOutputSize bytes, because strncpy pads short results
  // with zeros; longer ones are cut and closed by hand.
  std::strncpy(output, result.c_str(), kExtensionOutputSize - 1);
  output[kExtensionOutputSize - 1] = '\0';
}
