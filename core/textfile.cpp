// Text files as line lists: data file names, loading and saving lines and ini sections, file search.
#include "core/textutil.h"

#include "core/colours.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

// Works on files in three stages: a name becomes a path, values waiting in the profile layer are
// flushed where an ini file is concerned, and only then is the file read or rewritten. Loading
// uses a fixed buffer and cuts long lines, while rewriting a section reads whole lines, so the
// sections it merely carries over are not shortened. A rewrite builds the complete new text in
// memory and hands it to WriteFileReplacing in one call. The recursive search at the end is
// independent of the rest and reuses one directory string for the whole descent.
static char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

static bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  // The sum is compared, since text.size() - part.size() would wrap to a huge unsigned value when
  // part is the longer one.
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < part.size() && FoldLower(text[at + i]) == FoldLower(part[i])) ++i;
    if (i == part.size()) return true;
  }
  return false;
}

static bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (FoldLower(text[i]) != FoldLower(start[i])) return false;
  }
  return true;
}

// A line that opens a section: it holds a "[" and no "=".
static bool IsHeaderLine(std::string_view line) {
  return line.find('[') != std::string_view::npos && line.find('=') == std::string_view::npos;
}

static bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The whole path is searched, not just its end, so "list.ini.bak" counts too.
static bool IsIniFile(const std::string& path) { return ContainsNoCase(path, ".ini"); }

int ResolveDataFile(const char* name, std::string& out, int mayBeNew) {
  out.clear();
  if (name == nullptr || *name == '\0') return 0;
  PathParts parts = SplitPath(name);
  if (IsAbsolutePath(name)) {
    out = parts.dir + parts.name + parts.ext;
  } else {
    // No separator is added here, so gProgramDir has to end with one.
    out = gProgramDir + parts.dir + parts.name + parts.ext;
    // Only a bare name is checked: "logs/a.txt" resolves even when nothing is there, so callers
    // still have to handle a failed open.
    if (parts.dir.empty() && !mayBeNew && !FileExists(out.c_str())) {
      out.clear();
      return 0;
    }
  }
  return out.empty() ? 0 : 1;
}

void ClearReadOnly(const char* path) { MakeWritable(path); }

// The file's lines without their line ends, whole however long; false when it cannot be read.
static bool ReadAllLines(const std::string& path, std::vector<std::string>& lines) {
  FILE* file = OpenFileNoWait(path.c_str(), "r");
  if (file == nullptr) return false;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  while ((length = getline(&line, &capacity, file)) >= 0) {
    std::string_view text(line, static_cast<size_t>(length));
    // The "\n" has to go first, because the "\r" of a "\r\n" pair is the last character only after
    // that.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.emplace_back(text);
  }
  // getline returns -1 both at the end of the file and on an error; only the stream's error flag
  // tells them apart, and it must be read before fclose.
  bool ok = !std::ferror(file);
  // getline allocates and grows this buffer itself, and it is freed even when no line was read.
  std::free(line);
  std::fclose(file);
  return ok;
}

Linklist LoadLines(const char* name, const char* header, int kind) {
  std::string path;
  // Values written to it a moment ago are read too, even when they are what makes the file.
  if (ResolveDataFile(name, path, 1)) FlushPrivateProfile(path.c_str());
  // Resolved again without mayBeNew: after the flush a bare name has to exist as a file.
  if (!ResolveDataFile(name, path)) return nullptr;
  FILE* file = OpenFileNoWait(path.c_str(), "r");
  if (file == nullptr) return nullptr;
  bool ini = header != nullptr && IsIniFile(path);
  char buffer[kFileLineBuffer];
  if (ini) {
    bool found = false;
    while (!found && std::fgets(buffer, sizeof buffer, file) != nullptr) {
      // The header may stand anywhere in the line, in either case; a line with "=" is an entry
      // even if its value contains the header text.
      found = ContainsNoCase(buffer, header) && std::strchr(buffer, '=') == nullptr;
    }
    if (!found) {
      std::fclose(file);
      return nullptr;
    }
  }
  Linklist list = nullptr;
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    // Index 650 lies inside the 700-byte buffer, and for a shorter line the write lands behind its
    // terminator and changes nothing. A line over 699 characters arrives in pieces, each cut on
    // its own.
    buffer[kFileLineMax] = '\0';
    buffer[std::strcspn(buffer, "\r\n")] = '\0';
    char* text = buffer;
    if (ini) {
      char* equals = std::strchr(buffer, '=');
      if (equals == nullptr) {
        // The next section's header ends the list; other lines without "=", such as blank ones,
        // are passed over.
        if (std::strchr(buffer, '[') != nullptr) break;
        continue;
      }
      text = equals + 1;
      if (*text == '\0') continue;
    }
    if (kind == kLinesUrls && std::strstr(text, "URL:") == nullptr) continue;
    // Empty lines get in only with kLinesWithEmpty, and those at the end of the list are popped
    // again before it is returned, so they survive only ahead of a non-empty line.
    if (*text == '\0' && kind != kLinesWithEmpty) continue;
    Linklist grown = ListAdd(list, text, LIST_APPEND, 0);
    // The nodes added so far still belong to this function when ListAdd fails, so they are freed
    // here.
    if (grown == nullptr) {
      ListFree(list);
      std::fclose(file);
      ReportCommandError(gStatusWnd, nullptr, "File", CE_NO_MEMORY);
      return nullptr;
    }
    list = grown;
  }
  std::fclose(file);
  while (list != nullptr && list->prev->text[0] == '\0') list = ListPopBack(list);
  return list;
}

// The file's text without the section that starts with header, blank lines tidied: none at either end
// and runs of them made one.
static std::string TextWithoutSection(const std::vector<std::string>& lines, const char* header) {
  std::string kept;
  bool skipping = false;
  bool blankPending = false;
  for (const std::string& line : lines) {
    // A header line first ends the skipping and is then tested itself, so two matching sections in
    // a row both go. With header "[a]", the lines "[a]", "n0=x", "[b]", "n0=y" leave "[b]" and
    // "n0=y".
    if (skipping && IsHeaderLine(line)) skipping = false;
    if (!skipping && StartsWithNoCase(line, header)) skipping = true;
    if (skipping) continue;
    if (IsBlank(line)) {
      // A blank line is only remembered, and written once a non-blank line follows. That drops
      // blanks at the end, makes a run one, and ignores those before the first kept line.
      blankPending = !kept.empty();
      continue;
    }
    if (blankPending) kept += "\n";
    blankPending = false;
    kept += line;
    kept += "\n";
  }
  return kept;
}

// 1 also comes back, with the rewrite skipped, when header is null, the name does not resolve or
// the file cannot be read.
int RemoveIniSection(const char* name, const char* header) {
  std::string path;
  if (header == nullptr || !ResolveDataFile(name, path)) return 1;
  FlushPrivateProfile(path.c_str());
  std::vector<std::string> lines;
  if (!ReadAllLines(path, lines)) return 1;
  std::string kept = TextWithoutSection(lines, header);
  WriteFileReplacing(path.c_str(), kept);
  return kept.empty() ? 1 : 0;
}

int SaveLines(const char* name, const char* header, Linklist list) {
  std::string path;
  if (!ResolveDataFile(name, path, 1)) return 0;
  ClearReadOnly(path.c_str());
  bool exists = FileExists(path.c_str());
  // A null list is a reason to write only if the file exists: a plain file is then emptied, and a
  // section keeps just its header.
  if (list == nullptr && !exists) return 1;
  std::string text;
  if (header != nullptr && IsIniFile(path)) {
    // Changes to the same file that wait in the settings engine go first.
    if (!FlushPrivateProfile(path.c_str())) return 0;
    std::vector<std::string> lines;
    // A failed read must stop the save, since the rewrite would otherwise lose the other sections.
    if (exists && !ReadAllLines(path, lines)) return 0;
    text = TextWithoutSection(lines, header);
    if (!text.empty()) text += "\n";
    text += header;
    text += "\n";
    int number = 0;
    for (ListNode* node = list; node != nullptr; node = node->next) {
      // The text is copied so that replacing line breaks leaves the caller's list as it was.
      std::string value = node->text;
      // One entry per line: a line break in a text must not start another entry.
      for (char& c : value) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      // Numbering restarts at 0 with each save: the texts "a" and "b" become "n0=a" and "n1=b".
      text += "n" + std::to_string(number++) + "=" + value + "\n";
    }
  } else {
    for (ListNode* node = list; node != nullptr; node = node->next) {
      text += node->text;
      text += "\n";
    }
  }
  return WriteFileReplacing(path.c_str(), text) ? 1 : 0;
}

static void AddToListBox(HWND listBox, const std::string& path) {
  LRESULT index = SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
  // A negative index means the string was not added, so there is no item to give a colour.
  if (index >= 0) SendMessage(listBox, LB_SETITEMDATA, static_cast<WPARAM>(index), gColourListboxText);
}

int FindFileRecursive(std::string& directory, const char* mask, std::string& out, int wanted, HWND listBox,
                      int mode) {
  out.clear();
  int count = 0;
  for (const FoundFile& entry : FindFiles(directory, mask)) {
    if (mode == 0 && entry.directory) continue;
    // The leading dot test leaves out "." and ".." together with hidden directories.
    if (mode == 1 && (!entry.directory || entry.name[0] == '.')) continue;
    ++count;
    if (listBox != nullptr) AddToListBox(listBox, directory + entry.name);
    if (count >= wanted) {
      out = directory + entry.name;
      return count;
    }
  }
  // Listed again with "*", because a mask such as "*.txt" would hide the folders to descend into.
  for (const FoundFile& entry : FindFiles(directory, "*")) {
    // Linked folders are not entered: a link to a parent would never end.
    if (!entry.directory || entry.link || entry.name[0] == '.') continue;
    size_t restore = directory.size();
    directory += entry.name + "/";
    // The subtree gets only the remainder: with 5 wanted and 3 counted so far, it stops at its own
    // second match.
    count += FindFileRecursive(directory, mask, out, wanted - count, listBox, mode);
    // Restored even after a hit, so the caller gets its directory string back unchanged.
    directory.resize(restore);
    if (!out.empty()) break;
  }
  return count;
}
