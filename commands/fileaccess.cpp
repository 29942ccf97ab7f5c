// Text and ini file access: $read with its line, search and count switches, $readini, /write with its
// direct writes and whole-file rewrites, /writeini and /remini.
#include "commands/fileaccess.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/echo.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "script/errors.h"
#include "script/evaluate.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

// Counts from the current reading position to the end of the file and puts the position back, so a
// caller can go on reading where it was. A line longer than kFileLinePiece counts once for each
// piece fgets makes of it. The work buffer must hold kFileLinePiece + 1 bytes.
int CountFileLines(std::FILE* file, char* work) {
  long start = std::ftell(file);
  int count = 0;
  while (std::fgets(work, kFileLinePiece + 1, file) != nullptr) ++count;
  std::clearerr(file);
  std::fseek(file, start, SEEK_SET);
  return count;
}

// ---------------------------------------------------------------------------------------------------
// $read and $readini

namespace {

// SEARCH_START compares the first word of a line, SEARCH_MASK the whole line against a wildcard
// mask.
enum ReadSearch { SEARCH_NONE, SEARCH_START, SEARCH_MASK };

struct ReadSwitches {
  int line = 0;           // -l number, 0 when none
  bool countAsked = false;
  ReadSearch search = SEARCH_NONE;
  std::string word;       // the -s word or the -w mask
};

void ParseReadSwitch(const char* word, ReadSwitches& switches, int& evaluate) {
  // Only an n right after the dash turns evaluation off; further on in the word it has no effect.
  if (word[1] == 'n' || word[1] == 'N') evaluate = 0;
  for (const char* c = word + 1; *c != '\0'; ++c) {
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (letter == 'l') {
      if (c[1] == '\0') continue;
      // An l followed by another letter asks for the count and the scan goes on, so "-ls" is a
      // count request together with a search. An l at the very end of the word does nothing.
      if (!std::isdigit(static_cast<unsigned char>(c[1]))) {
        switches.countAsked = true;
        continue;
      }
      long n = std::atol(c + 1);
      // "-l0" asks for the line count instead of a line. Large numbers are held at 1000000000 so
      // that they fit an int.
      if (n <= 0) switches.countAsked = true;
      else switches.line = static_cast<int>(n > 1000000000 ? 1000000000 : n);
      return;  // whatever follows the number is passed over
    }
    if (letter == 's' || letter == 'w') {
      switches.search = letter == 's' ? SEARCH_START : SEARCH_MASK;
      switches.word = c + 1;
      std::size_t blank = switches.word.find(' ');
      if (blank != std::string::npos) switches.word.resize(blank);
      return;
    }
  }
}

// One piece of a line (with its line feed when it fits), false at the end of the file.
bool ReadPiece(std::FILE* file, std::string& line) {
  // The piece size must be the one PieceStarts uses, since a line number is looked up in that
  // index and then read here.
  char piece[kFileLinePiece + 1];
  if (std::fgets(piece, sizeof piece, file) == nullptr) return false;
  line = piece;
  return true;
}

void CutLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

// The comparison ignores case and the word must end where the line's word ends: "foo" matches "FOO
// bar" and "foo", but not "foobar". An empty word matches nothing.
bool StartsWithWord(const std::string& line, const std::string& word) {
  if (word.empty() || line.size() < word.size() || strncasecmp(line.c_str(), word.c_str(), word.size()) != 0)
    return false;
  // A line that is exactly the word has no character after it and counts as ended by a line feed.
  char after = word.size() < line.size() ? line[word.size()] : '\n';
  return after == ' ' || after == '\n' || after == '\r';
}

// Where each piece of the last file read by line number starts, kept while the file stays the same
// (same file, size and change time), so that a script reading a file line by line reads it once.
struct PieceIndex {
  dev_t device = 0;
  ino_t inode = 0;
  // No file has size -1, so a fresh or reset index never matches and the first use builds it.
  off_t size = -1;
  timespec changed{};
  std::vector<long> starts;
};
PieceIndex gPieceIndex;

// Gives the offset of each piece from the start of the file, a leading count line included, and
// leaves the reading position as it was. The reference points into gPieceIndex, so the next call
// may change what it holds.
const std::vector<long>& PieceStarts(std::FILE* file) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) {
    // Without file information the index cannot be tied to this file, so it is emptied and the
    // caller finds no line.
    gPieceIndex = PieceIndex{};
  } else if (info.st_dev != gPieceIndex.device || info.st_ino != gPieceIndex.inode || info.st_size != gPieceIndex.size ||
             info.st_mtim.tv_sec != gPieceIndex.changed.tv_sec || info.st_mtim.tv_nsec != gPieceIndex.changed.tv_nsec) {
    gPieceIndex = PieceIndex{info.st_dev, info.st_ino, info.st_size, info.st_mtim, {}};
    long at = std::ftell(file);
    std::rewind(file);
    char piece[kFileLinePiece + 1];
    // The start is stored only after its piece has been read; the ftell then gives the start of
    // the next one. The end of the file therefore adds no entry.
    for (long start = 0; std::fgets(piece, sizeof piece, file) != nullptr; start = std::ftell(file))
      gPieceIndex.starts.push_back(start);
    std::clearerr(file);
    std::fseek(file, at, SEEK_SET);
  }
  return gPieceIndex.starts;
}

// The value of $read from the open file, or "" for none.
std::string ReadFileValue(std::FILE* file, const ReadSwitches& switches) {
  // A search takes precedence over a count request.
  bool countAsked = switches.countAsked && switches.search == SEARCH_NONE;
  std::string line;
  long countLine = -1;
  // A first line that is a whole number is the file's own line count. It is then left behind the
  // reading position, so searches skip it; with any other first line the file is rewound and that
  // line takes part.
  if (ReadPiece(file, line)) {
    std::string first = line;
    CutLineEnd(first);
    if (IsInteger(first.c_str())) {
      countLine = std::atol(first.c_str());
      if (countAsked) return std::to_string(countLine);
    } else {
      if (countAsked) return {};
      std::rewind(file);
    }
  }
  bool found = false;
  if (switches.search != SEARCH_NONE) {
    // With a search, the line number says how many pieces to pass over before searching, not which
    // line to return.
    for (int skipped = 0; skipped < switches.line && ReadPiece(file, line); ++skipped) {
    }
    // Cleared before the search, so a search without a match leaves 0.
    gReadLineNumber = 0;
    // found is tested before the next read, so line still holds the matching piece when the loop
    // ends.
    for (int count = 1; !found && ReadPiece(file, line); ++count) {
      if (switches.search == SEARCH_MASK) {
        std::string text = line;
        // The line end goes before the match, because the mask has to cover the whole text and
        // would otherwise have to allow for the line feed.
        CutLineEnd(text);
        if (MatchWildcard(switches.word.c_str(), text.c_str())) {
          found = true;
          gReadLineNumber = count + switches.line;
        }
      } else if (StartsWithWord(line, switches.word)) {
        found = true;
        gReadLineNumber = count;
      }
    }
  } else {
    // Pieces before the reading position: the count line, when the file has one.
    std::size_t skipped = countLine >= 0 ? 1 : 0;
    const std::vector<long>& starts = PieceStarts(file);
    int n = switches.line;
    if (n == 0) {
      int count = countLine >= 0 ? static_cast<int>(countLine) : static_cast<int>(starts.size() - skipped);
      n = count > 0 ? std::rand() % count + 1 : 1;
    }
    std::size_t piece = skipped + static_cast<std::size_t>(n) - 1;
    found = piece < starts.size() && std::fseek(file, starts[piece], SEEK_SET) == 0 && ReadPiece(file, line);
  }
  // The size still includes the line feed here, so a line holding nothing else gives no value.
  if (!found || line.size() <= 1) return {};
  CutLineEnd(line);
  // A word search returns what follows the word: searching foo in "foo bar baz" gives "bar baz". A
  // line without a blank is returned whole.
  if (switches.search == SEARCH_START) {
    std::size_t blank = line.find(' ');
    if (blank != std::string::npos) line.erase(0, blank + 1);
  }
  std::size_t text = line.find_first_not_of(' ');
  return text == std::string::npos ? std::string() : line.substr(text);
}

// Splits an evaluated value at its command separators: the first command stays in value, the others go
// in front of the commands still to run in this line. False when the split fails.
bool TakeFollowingCommands(std::string& value, Linklist* moreCommands, char* work) {
  // Text without a possible separator stays as it is and skips the split.
  if (!MayHoldSeparators(value.c_str())) return true;
  int status = 0;
  Linklist commands = SplitCommands(value.c_str(), work, status);
  if (status == 0) return false;
  if (commands == nullptr) return true;
  // The text is copied into value before its node is removed from the list.
  value = commands->text;
  commands = ListRemove(commands, commands);
  if (commands != nullptr) {
    // The remaining commands go before the current head, so they run ahead of what was already
    // waiting. Without a list to take them they are freed here.
    if (moreCommands != nullptr) *moreCommands = ListSplice(*moreCommands, *moreCommands, commands);
    else ListFree(commands);
  }
  return true;
}

// Puts the words of value in place of the file word, which goes; false when memory ran out.
bool ReplaceWithWords(Linklist& list, ScriptToken* fileWord, const std::string& value) {
  // The words are split from a copy, as the splitting needs a writable buffer and value is const.
  std::string copy = value;
  Linklist words = SplitWords(copy.data());
  if (words == nullptr) return false;
  // The following node is noted before the file word is removed, because it marks where the new
  // words go in.
  ScriptToken* after = fileWord->next;
  list = ListRemove(list, fileWord);
  list = ListSplice(list, after, words);
  return true;
}

// Puts the message in gScriptError and returns the null list with which the identifiers report
// failure. The format must take exactly one string.
Linklist ReadError(const char* format, const char* detail) {
  std::snprintf(gScriptError, SCRIPT_ERROR_SIZE, format, detail);
  return nullptr;
}

}  // namespace

// Consumes the switch and file words after word and puts the line in their place. The word itself
// stays in the list, so a null result means an error and not an empty list. When nothing is found
// the file word is removed and line stays empty.
Linklist IdentRead(Linklist list, ScriptToken* word, Linklist* moreCommands, char* value, char* line, char* search,
                   int& evaluate) {
  value[0] = '\0';
  line[0] = '\0';
  evaluate = 1;
  ReadSwitches switches;
  // Switches may be spread over several words, each removed once read, so the file word ends up
  // directly after word. An unquoted file name beginning with a dash is taken for a switch.
  while (word->next != nullptr && word->next->text[0] == '-') {
    ParseReadSwitch(word->next->text, switches, evaluate);
    list = ListRemove(list, word->next);
  }
  ScriptToken* fileWord = word->next;
  std::string path;
  if (fileWord == nullptr || TakeQuotedToken(list, fileWord, search, 0) != 1 || search[0] == '\0' ||
      !ResolveFileArgument(search, &path))
    return ReadError("%s", "* $read: invalid parameters");
  std::FILE* file = OpenFileNoWait(path.c_str(), "r");
  if (file == nullptr) return ReadError("* $read: error opening %s", path.c_str());
  std::string text = ReadFileValue(file, switches);
  std::fclose(file);
  if (text.empty()) return ListRemove(list, fileWord);
  if (evaluate) {
    // The file name is already resolved into path, so search can serve as the work buffer here.
    if (!TakeFollowingCommands(text, moreCommands, search)) return ReadError("%s", "* $read: invalid format");
    // Blanks alone hold no words to put in the list, so the file word simply goes.
    if (text.find_first_not_of(' ') == std::string::npos) return ListRemove(list, fileWord);
    if (!ReplaceWithWords(list, fileWord, text)) return ReadError("%s", "* $read: error allocating memory");
  }
  // Without evaluation the file word stays and the evaluator gives it the line as its final text.
  SetIdentValue(line, text);
  return list;
}

// Works like IdentRead, but accepts a single switch word, and needs a section and an item after
// the file. The value is read straight into the caller's buffer, which must hold kFileLinePiece
// bytes.
Linklist IdentReadini(Linklist list, ScriptToken* word, Linklist* moreCommands, char* value, char* scratch,
                      int& evaluate) {
  value[0] = '\0';
  evaluate = 1;
  if (word->next != nullptr && word->next->text[0] == '-') {
    if (word->next->text[1] == 'n' || word->next->text[1] == 'N') evaluate = 0;
    list = ListRemove(list, word->next);
  }
  ScriptToken* fileWord = word->next;
  std::string path;
  if (fileWord == nullptr || TakeQuotedToken(list, fileWord, scratch, 0) != 1 || scratch[0] == '\0' ||
      !ResolveFileArgument(scratch, &path) || fileWord->next == nullptr || fileWord->next->next == nullptr)
    return ReadError("%s", "* $readini: invalid parameters");
  std::string section = fileWord->next->text;
  // A "]" would end the section header early. CmdWriteini makes the same replacement, so both
  // reach the same section.
  for (char& c : section)
    if (c == ']') c = '~';
  std::string item = fileWord->next->next->text;
  // The item goes first because it is reached through the section word, which is removed next.
  list = ListRemove(list, fileWord->next->next);
  list = ListRemove(list, fileWord->next);
  // The default is empty, so a missing item and an empty one look alike and both give no value.
  GetPrivateProfileString(section.c_str(), item.c_str(), "", value, kFileLinePiece, path.c_str());
  std::string text = value;
  if (text.empty()) return ListRemove(list, fileWord);
  if (evaluate) {
    if (!TakeFollowingCommands(text, moreCommands, scratch)) return ReadError("%s", "* $readini: invalid format");
    if (text.find_first_not_of(' ') == std::string::npos) {
      // The buffer still holds the raw entry from the file and must be emptied, unlike in
      // IdentRead, where line has not been written yet.
      value[0] = '\0';
      return ListRemove(list, fileWord);
    }
    if (!ReplaceWithWords(list, fileWord, text)) return ReadError("%s", "* $readini: error allocating memory");
  }
  // Overwrites the raw entry with text, which after evaluation is only the first command of it.
  SetIdentValue(value, text);
  return list;
}

// ---------------------------------------------------------------------------------------------------
// /write

namespace {

struct WriteSwitches {
  bool clear = false;
  bool remove = false;
  bool insert = false;
  bool append = false;
  int line = 0;  // 0 none
  std::string search;
};

WriteSwitches ParseWriteSwitches(const char* word) {
  WriteSwitches switches;
  for (const char* c = word + 1; *c != '\0'; ++c) {
    switch (std::tolower(static_cast<unsigned char>(*c))) {
      case 'c': switches.clear = true; break;
      case 'd': switches.remove = true; break;
      case 'i': switches.insert = true; break;
      case 'a': switches.append = true; break;
      case 'l':
        if (c[1] == '\0') break;
        if (!std::isdigit(static_cast<unsigned char>(c[1]))) {
          switches.line = 1;
          break;
        }
        {
          long n = std::atol(c + 1);
          switches.line = n < 2 ? 1 : static_cast<int>(n > 1000000000 ? 1000000000 : n);
        }
        while (std::isdigit(static_cast<unsigned char>(c[1]))) ++c;
        break;
      case 's':
        switches.search = std::string(c + 1).substr(0, kWriteSearchMax);
        if (std::size_t blank = switches.search.find(' '); blank != std::string::npos) switches.search.resize(blank);
        return switches;
      default: break;
    }
  }
  return switches;
}

// Reads in binary so that the lines a rewrite does not touch are copied byte for byte. On failure
// content may hold part of the file.
bool ReadWholeFile(const std::string& path, std::string& content) {
  std::FILE* file = OpenFileNoWait(path.c_str(), "rb");
  if (file == nullptr) return false;
  char block[8192];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) content.append(block, got);
  // fread returns 0 at the end and on an error alike. Without this test a half-read file would be
  // written back as the whole.
  bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// The action of the switches on the target line (with its line feed, when it has one).
void ApplyToLine(const WriteSwitches& switches, const std::string& line, const std::string& text, std::string& out) {
  // When several switches are given, insert wins over remove and remove over append; with none of
  // them the line is replaced. The text brings its own line feed.
  if (switches.insert) {
    out += text;
    out += line;
  } else if (switches.remove) {
  } else if (switches.append) {
    std::string kept = line;
    // The line feed goes so that the text joins the same line: "abc" with "def" appended becomes
    // "abcdef", ended by the text's line feed.
    if (!kept.empty() && kept.back() == '\n') kept.pop_back();
    out += kept;
    out += text;
  } else {
    out += text;
  }
}

// The rewritten content of a file: the target line receives the action, the others are copied.
std::string RewriteLines(const std::string& content, const WriteSwitches& switches, const std::string& text) {
  std::string out;
  out.reserve(content.size() + text.size());
  bool done = false;
  std::size_t at = 0;
  int number = 0;
  std::size_t lastStart = std::string::npos;  // -d without a line: where the last line began in out
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    std::size_t next = end == std::string::npos ? content.size() : end + 1;
    std::string line = content.substr(at, next - at);
    at = next;
    ++number;
    bool target = false;
    if (!done) {
      // A line number takes precedence over a search, and done limits the action to the first
      // matching line.
      if (switches.line > 0) target = number == switches.line;
      else if (!switches.search.empty()) target = StartsWithWord(line, switches.search);
    }
    if (target) {
      ApplyToLine(switches, line, text, out);
      done = true;
      continue;
    }
    // The last line is known only at the end of the content, so the start of each copied line is
    // noted and overwritten by the next.
    if (switches.remove && switches.line == 0 && switches.search.empty()) lastStart = out.size();
    out += line;
  }
  // Cuts the last line off again. For three lines a, b and c, out is 6 bytes long and lastStart is
  // 4, which leaves a and b.
  if (lastStart != std::string::npos) {
    out.resize(lastStart);
    done = true;
  }
  if (!done && !switches.remove) {
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += text;
  }
  return out;
}

CommandResult ReportUpdateError(const CommandCall& call, const std::string& path) {
  char line[SCRIPT_ERROR_SIZE];
  std::snprintf(line, sizeof line, "* /%s: error updating '%s'", call.words[0], path.c_str());
  return ReportText(line);
}

// A file that the append makes (the path named none before) is removed again when the write fails: a
// full disk leaves no empty file behind.
bool AppendToFile(const std::string& path, const std::string& text, bool insert, bool exists) {
  // The x mode fails if the file has appeared since the caller looked. It is then opened by the
  // second call and made stays false, so a file created elsewhere is never deleted on failure.
  std::FILE* file = exists ? nullptr : OpenFileNoWait(path.c_str(), "a+bx");
  bool made = file != nullptr;
  if (file == nullptr) file = OpenFileNoWait(path.c_str(), "a+b");
  if (file == nullptr) return false;
  bool ok = true;
  // Stepping back one byte fails on an empty file, which needs no line feed. Otherwise a last line
  // without one is completed first, so the text starts on its own line.
  if (std::fseek(file, -1, SEEK_END) == 0) {
    int last = std::fgetc(file);
    // C requires a repositioning between reading and writing on the same stream.
    std::fseek(file, 0, SEEK_END);
    if (last != '\n' && last != EOF) ok = std::fputc('\n', file) != EOF;
  }
  // An insert without text adds a blank line.
  const std::string& data = text.empty() && insert ? std::string("\n") : text;
  if (ok && !data.empty()) ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  // Buffered bytes may reach the disk only at the close, so a full disk can show up first here.
  if (std::fclose(file) != 0) ok = false;
  if (!ok && made) DeleteFileAt(path.c_str());
  return ok;
}

}  // namespace

// Chooses among three ways to write: clear replaces the whole content, a line, remove or search
// switch rewrites an existing file, and everything else appends. Insert or append switches alone
// therefore add at the end.
CommandResult CmdWrite(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  int index = 1;
  WriteSwitches switches;
  if (WordAt(call, 1)[0] == '-') {
    switches = ParseWriteSwitches(WordAt(call, 1));
    index = 2;
  }
  if (!HasWord(call, index)) return ReportInsufficient(call);
  char name[kEvaluateBufferSize];
  int last = TakeQuotedArg(call.words, index, name, sizeof name, 0);
  std::string path;
  if (last < 0 || name[0] == '\0' || !ResolveFileArgument(name, &path)) return ReportInvalid(call);
  std::string text = HasWord(call, last + 1) ? JoinWordsFrom(call, last + 1) + "\n" : std::string();
  FlushPrivateProfile(path.c_str());  // cached ini writes reach the file before it is read or rewritten
  struct stat info {};
  bool exists = stat(path.c_str(), &info) == 0;
  bool rewrite = exists && !switches.clear && (switches.line > 0 || switches.remove || !switches.search.empty());
  if (switches.clear) {
    // The old content goes only once the new file is whole.
    std::string content = text.empty() && switches.insert ? std::string("\n") : text;
    if (!WriteFileReplacing(path.c_str(), content)) return ReportUpdateError(call, path);
    return CR_CONTINUE;
  }
  if (!rewrite) {
    if (!AppendToFile(path, text, switches.insert, exists)) {
      ReportCommandError(nullptr, call.words[0], path.c_str(), CE_CANNOT_OPEN);
      return CR_ERROR;
    }
    return CR_CONTINUE;
  }
  std::string content;
  if (!ReadWholeFile(path, content)) {
    ReportCommandError(nullptr, call.words[0], path.c_str(), CE_CANNOT_OPEN);
    return CR_ERROR;
  }
  if (text.empty()) text = "\n";
  if (!WriteFileReplacing(path.c_str(), RewriteLines(content, switches, text))) return ReportUpdateError(call, path);
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// /writeini and /remini

CommandResult CmdWriteini(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  char name[kEvaluateBufferSize];
  int last = TakeQuotedArg(call.words, 1, name, sizeof name, 0);
  std::string path;
  if (last < 0 || name[0] == '\0' || !ResolveFileArgument(name, &path)) return ReportInvalid(call);
  struct stat info {};
  // The limit applies to the size before the write; a file that does not exist yet passes.
  if (stat(path.c_str(), &info) == 0 && info.st_size >= kIniFileMax) {
    char line[SCRIPT_ERROR_SIZE];
    std::snprintf(line, sizeof line, "* /%s: too large: '%s'", call.words[0], path.c_str());
    return ReportText(line);
  }
  if (!HasWord(call, last + 1)) return ReportInvalid(call);
  std::string section = WordAt(call, last + 1);
  for (char& c : section)
    if (c == ']') c = '~';
  // Section and item names lose their control codes, while the value is written with them.
  StripCodes(section, kStripAll);
  StripCtrlFSpans(section);
  // Mode 1 removes an entry, or the section when no item is given; otherwise a value is required
  // and written.
  bool remove = call.mode == 1;
  std::string item = WordAt(call, last + 2);
  if (remove && item.empty()) {
    WriteSetting(section.c_str(), nullptr, nullptr, path.c_str());
    return CR_CONTINUE;
  }
  if (!remove && (item.empty() || !HasWord(call, last + 3))) return ReportInsufficient(call);
  StripCodes(item, kStripAll);
  StripCtrlFSpans(item);
  std::string value = remove ? std::string() : JoinWordsFrom(call, last + 3);
  // An ini entry is one line: carriage returns can end a value, but no line break can stand inside it.
  const size_t lastByte = value.find_last_not_of('\r');
  // Compares the first line break with the last byte that is not a carriage return. In "a\rb" the
  // break at 1 lies before 2 and the value is refused; in "a\r" it lies after 0 and passes.
  if (lastByte != std::string::npos && value.find_first_of("\r\n") < lastByte) {
    char line[SCRIPT_ERROR_SIZE];
    std::snprintf(line, sizeof line, "* /%s: a line break inside a value cannot be kept in '%s'", call.words[0],
                  path.c_str());
    return ReportText(line);
  }
  // A null value asks for the item to be removed rather than set to empty.
  if (!WriteSetting(section.c_str(), item.c_str(), remove ? nullptr : value.c_str(), path.c_str()))
    return ReportUpdateError(call, path);
  return CR_CONTINUE;
}
