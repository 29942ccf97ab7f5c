// The address book file: one section per nick with its name, e-mail address, web site, address, picture
// and note lines; reading an entry, saving one at the end of the file, removing one, and the one-time
// conversion of the older settings section.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/config.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "ui/ui.h"

namespace {

// Keeps the address book as plain text sections and hands entries around as linked lists whose
// nodes carry a field number and a text. Reads go through one line walker that passes cleaned
// lines to a visitor and stops when the visitor returns false. A save removes the nick's old
// section and appends a new one, so saved entries move to the end of the file. Pictures are stored
// as relative paths and made absolute again on reading.
constexpr size_t kAddressFieldMax = 700;

std::string SectionHeader(const char* nick) { return std::string("[") + nick + "]"; }

// The lines of the file as the reader sees them: leading blanks skipped, empty lines dropped, each cut.
template <typename Visit>
bool ForEachAddressLine(Visit visit) {
  std::FILE* file = OpenFileNoWait(gAddressBookFile.c_str(), "r");
  if (file == nullptr) return false;
  char buffer[kFileLineMax + 2];
  std::string line;
  bool cut = false;
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    const size_t length = std::strlen(buffer);
    const bool ended = length > 0 && buffer[length - 1] == '\n';
    if (!cut) line += buffer;
    if (!ended) {
      // Once the collected text reaches the limit, later pieces of the same line are read but
      // dropped, so they are not taken for a new line.
      if (line.size() >= kFileLineMax) cut = true;
      if (!std::feof(file)) continue;
    }
    cut = false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    std::string_view text = start == std::string::npos ? std::string_view() : std::string_view(line).substr(start);
    if (text.size() > kFileLineMax) text = text.substr(0, kFileLineMax);
    // Visitors are never called with empty text, so they may test line[0] without a check.
    const bool more = text.empty() || visit(text);
    line.clear();
    if (!more) break;
  }
  std::fclose(file);
  return true;
}

// The name of a section line "[name]": up to its last "]".
std::string SectionName(std::string_view line) {
  std::string_view name = line.substr(1);
  // The last bracket counts because a nick may itself contain one: "[a]b]" gives "a]b".
  const size_t close = name.rfind(']');
  if (close != std::string_view::npos) name = name.substr(0, close);
  return std::string(name);
}

// The wanted word must be in lower case, as just the key is lowered. A longer key matches too,
// which makes this a prefix test.
bool KeyIs(std::string_view key, const char* wanted) {
  const size_t length = std::strlen(wanted);
  if (key.size() < length) return false;
  for (size_t i = 0; i < length; i++)
    if (std::tolower(static_cast<unsigned char>(key[i])) != wanted[i]) return false;
  return true;
}

int FieldOfKey(std::string_view key) {
  auto equal = [&](const char* name) { return key.size() == std::strlen(name) && KeyIs(key, name); };
  if (equal("name")) return ABF_NAME;
  if (equal("email")) return ABF_EMAIL;
  if (equal("website")) return ABF_WEBSITE;
  if (equal("ipaddr")) return ABF_IPADDR;
  if (equal("picture")) return ABF_PICTURE;
  // Notes are numbered when written, so "note1" and "note12" both match; the number is not used
  // and notes keep the order of the file.
  if (KeyIs(key, "note")) return ABF_NOTE;
  return -1;
}

std::string AbsolutePicture(std::string_view value) {
  std::string path(value);
  for (char& c : path)
    if (c == '\\') c = '/';
  MakeAbsolutePath(path);
  return path;
}

Linklist ReadNicks() {
  Linklist nicks = nullptr;
  ForEachAddressLine([&](std::string_view line) {
    if (line[0] != '[') return true;
    const std::string name = SectionName(line);
    if (name.empty()) return true;
    Linklist added = ListAdd(nicks, name.c_str(), LIST_APPEND, ABF_NICK);
    if (added != nullptr) nicks = added;
    return true;
  });
  return nicks;
}

// Returns the nick's node followed by its fields in file order, or null when the nick has no
// section or a list add fails. The search ignores case, and the first node carries the nick as the
// caller wrote it.
Linklist ReadEntry(const char* nick) {
  Linklist entry = nullptr;
  bool failed = false;
  ForEachAddressLine([&](std::string_view line) {
    if (line[0] == '[') {
      // The next section line ends the entry, so of two sections with the same nick the first one
      // counts.
      if (entry != nullptr) return false;
      if (CompareNoCase(SectionName(line).c_str(), nick) == 0) {
        entry = ListAdd(nullptr, nick, LIST_APPEND, ABF_NICK);
        failed = entry == nullptr;
        return !failed;
      }
      return true;
    }
    const size_t equals = line.find('=');
    if (entry == nullptr || equals == std::string_view::npos) return true;
    const int field = FieldOfKey(line.substr(0, equals));
    std::string value(line.substr(equals + 1));
    if (field < 0) return true;
    if (field == ABF_PICTURE) {
      value = AbsolutePicture(value);
      // A picture whose file is gone is left out, so the caller sees an entry without a picture.
      if (!FileExists(value.c_str())) return true;
    }
    Linklist added = ListAdd(entry, value.c_str(), LIST_APPEND, field);
    if (added == nullptr) {
      failed = true;
      return false;
    }
    entry = added;
    return true;
  });
  if (failed) {
    ListFree(entry);
    return nullptr;
  }
  return entry;
}

// The folder (ending with "/") of the first stored picture that holds a folder; empty when that file
// is gone.
std::string FirstPictureFolder() {
  std::string folder;
  ForEachAddressLine([&](std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || FieldOfKey(line.substr(0, equals)) != ABF_PICTURE) return true;
    std::string_view value = line.substr(equals + 1);
    value.remove_prefix(std::min(value.size(), value.find_first_not_of(' ')));
    if (value.find_first_of("/\\") == std::string_view::npos) return true;
    const std::string path = AbsolutePicture(value);
    if (FileExists(path.c_str())) folder = path.substr(0, path.rfind('/') + 1);
    return false;
  });
  return folder;
}

std::string Cut(const std::string& text, size_t limit) { return text.size() > limit ? text.substr(0, limit) : text; }

}  // namespace

// Mode 0 lists the nicks, mode 1 reads one entry, and mode 2 returns null and leaves its answer, a
// folder, in gFileBuf. Without an address book file mode 2 leaves gFileBuf as it was, so a caller
// must empty it first.
Linklist ReadAddressBook(const char* nick, int mode) {
  if (mode == 0) return ReadNicks();
  if (mode == 1) return nick != nullptr ? ReadEntry(nick) : nullptr;
  if (mode == 2 && FileExists(gAddressBookFile.c_str())) {
    const std::string folder = FirstPictureFolder();
    std::snprintf(gFileBuf, sizeof gFileBuf, "%s", folder.size() < sizeof gFileBuf ? folder.c_str() : "");
  }
  return nullptr;
}

// Gives the first match, so for notes the caller must walk the list itself. A missing field and an
// empty one look the same.
std::string FindAddressField(Linklist list, int field) {
  for (ListNode* node = list; node != nullptr; node = node->next)
    if (node->value == field && node->text != nullptr) return node->text;
  return {};
}

int WriteAddressEntry(const AddressFields& entry) {
  if (entry.nick.empty()) return 0;
  const char* file = gAddressBookFile.c_str();
  ClearReadOnly(file);
  // Without this the old section would stay ahead of the new one and ReadEntry would keep finding
  // it.
  RemoveIniSection(file, SectionHeader(entry.nick.c_str()).c_str());
  std::FILE* out = OpenFileNoWait(file, "a");
  if (out == nullptr) return 0;
  // The leading newline puts the header at the start of a line even if the file's last line had no
  // newline; the reader drops empty lines.
  std::fprintf(out, "\n[%s]\n", entry.nick.c_str());
  const std::pair<const char*, const std::string*> fields[] = {
      {"name", &entry.name}, {"email", &entry.email}, {"website", &entry.website}, {"ipaddr", &entry.address}};
  for (const auto& [key, value] : fields)
    if (!value->empty()) std::fprintf(out, "%s=%s\n", key, Cut(*value, kAddressFieldMax).c_str());
  if (!entry.picture.empty()) std::fprintf(out, "picture=%s\n", MakeRelativePath(entry.picture.c_str()));
  size_t start = 0;
  // For "a\n\nb\n" this writes note1=a, an empty note2 and note3=b: the blank line inside is kept,
  // and the final newline puts start at 5, the size, which ends the loop.
  for (int number = 1; start < entry.notes.size(); number++) {
    size_t end = entry.notes.find('\n', start);
    if (end == std::string::npos) end = entry.notes.size();
    std::string note = entry.notes.substr(start, end - start);
    if (!note.empty() && note.back() == '\r') note.pop_back();
    start = end + 1;
    if (note.empty() && start >= entry.notes.size()) break;  // an empty last line is not kept
    std::fprintf(out, "note%d=%s\n", number, Cut(note, kFileLineMax).c_str());
  }
  // Closing writes out what is still buffered, so a full disk may show up just here.
  return std::fclose(out) == 0 ? 1 : 0;
}

int RemoveAddressEntry(const char* nick) {
  if (nick == nullptr || *nick == '\0') return 0;
  ClearReadOnly(gAddressBookFile.c_str());
  RemoveIniSection(gAddressBookFile.c_str(), SectionHeader(nick).c_str());
  return 1;
}

void MigrateUserCentral() {
  if (FileExists(gAddressBookFile.c_str())) return;
  const char* settings = gSettingsFile.c_str();
  Linklist values = LoadLines(settings, "[usercentral]", kLinesNonEmpty);
  if (values == nullptr) return;
  ClearReadOnly(gAddressBookFile.c_str());
  if (std::FILE* out = OpenFileNoWait(gAddressBookFile.c_str(), "w")) {
    for (ListNode* node = values; node != nullptr; node = node->next) {
      const std::string value = node->text;
      const size_t first = value.find(" : ");
      const size_t second = first == std::string::npos ? first : value.find(" : ", first + 3);
      if (second == std::string::npos) continue;
      // For "joe : Joe : mail" first is 3 and second is 9, so the name takes 9 - 3 - 3 = 3 letters
      // from position 6, and the e-mail starts at 12.
      const std::string nick = value.substr(0, first), name = value.substr(first + 3, second - first - 3);
      const std::string email = value.substr(second + 3);
      if (nick.empty() || name.empty() || email.empty()) continue;
      std::fprintf(out, "[%s]\nname=%s\nemail=%s\n\n", nick.c_str(), name.c_str(), email.c_str());
    }
    std::fclose(out);
  }
  ListFree(values);
  WriteSetting("UserCentral", nullptr, nullptr, settings);
}
