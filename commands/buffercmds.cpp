// Buffer commands: lines of files loaded into windows and lists, buffers and lists saved to files,
// lines matching a wildcard copied between them, and logging switched for open and closed windows.
#include "commands/buffercmds.h"

#include "commands/customwin.h"
#include "commands/echo.h"
#include "commands/output.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/menucmd.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Copies text lines between files, window row buffers and list boxes, and switches logging for
// open and closed windows. Each command reads its words from left to right, turns them into a
// window record and a full path, and reports through Fail before it changes a window or a file.
// The copy then runs line by line, with one path for list boxes and one for row buffers, and
// closes with FinishList or FinishBuffer so the window repaints once at the end. Record pointers
// last only as long as their window, so code that may run scripts keeps the handle and looks the
// record up again. The count below is set to zero when /filter starts and grows by one for each
// line it delivers.
int gFilteredCount = 0;

namespace {

constexpr int kFileLineRead = 700;      // fgets size: up to 699 characters of a line
constexpr size_t kFilterLineMax = 680;  // joined rows of one buffer line
constexpr size_t kFileWordMax = 256;
constexpr int kPaletteColours = 16;

// Reports under the command's own word 0 and returns CR_ERROR, so a caller can refuse in one
// statement. It closes nothing: a caller with an open file has to close it first.
CommandResult Fail(const CommandCall& call, int kind, const char* detail = nullptr) {
  ReportCommandError(nullptr, WordAt(call, 0), detail, kind);
  return CR_ERROR;
}

// Reads one file line without its line end; false at the end.
bool ReadFileLine(std::FILE* file, std::string& line) {
  char buffer[kFileLineRead] = {};
  // A line longer than the buffer comes back in pieces, and callers count each piece as a line:
  // 1500 characters give 699, 699 and 102. The line end arrives only with the final piece.
  if (std::fgets(buffer, sizeof buffer, file) == nullptr) return false;
  line = buffer;
  // A last line without a line end is still returned, and an empty line gives true with an empty
  // string, so callers must test the result and not the text to find the end.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return true;
}

// "N" or "N-M": first and last (last 0 when not given; "N-" is N alone).
void ReadRange(const char* word, int& first, int& last) {
  first = ClampedNumber(word, -kLineNumberMax, kLineNumberMax);
  last = 0;
  const char* dash = std::strchr(word, '-');
  if (dash != nullptr && dash[1] != '\0') last = ClampedNumber(dash + 1, -kLineNumberMax, kLineNumberMax);
}

// The file word at index as a full path; false when it does not resolve. next is the word after it.
bool FileWord(const CommandCall& call, int index, std::string& path, int& next) {
  char word[kFileWordMax + 1] = {};
  // A quoted path may span several words, so the index of the last word taken decides where
  // parsing goes on. On failure next keeps its old value.
  int last = TakeQuotedArg(call.words, index, word, sizeof word, 0);
  if (last < 0 || !ResolveFileArgument(word, &path)) return false;
  next = last + 1;
  return true;
}

// A guess, used by /filter only when no switch gives the kind. A window with a dot in its name
// therefore needs the w switch to be taken as a window.
bool IsFileWord(const char* word) { return word[0] == '"' || std::strchr(word, '.') != nullptr; }

// Null gives false, so callers can pass the result of a window lookup unchecked and report a
// missing window and an unsuitable one alike.
bool TakesLoad(const WindowInfo* record) {
  if (record == nullptr) return false;
  if (record->type == WT_CUSTOM) return !IsPictureWindow(record);
  return record->type == WT_STATUS || record->type == WT_CHANNEL || record->type == WT_QUERY;
}

// Finger and links windows can be written out but not loaded into, so this set is wider than that
// of TakesLoad.
bool TakesSave(const WindowInfo* record) {
  return TakesLoad(record) || (record != nullptr && (record->type == WT_FINGER || record->type == WT_LINKS));
}

// The window of a =nick or window word; *noNick set when =nick has no chat.
WindowInfo* WindowWord(const char* word, bool* noNick) {
  // The flag is set only here and never cleared, so the caller must start it at false. A null
  // result without the flag means that no window was found, which TakesLoad and TakesSave turn
  // down.
  if (word[0] == '=') {
    DccChatSession* chat = FindChatByNick(word + 1, false);
    if (chat == nullptr) {
      *noNick = true;
      return nullptr;
    }
    return FindWindowByHandle(chat->window);
  }
  return FindWindowByName(word);
}

std::string ListItem(HWND list, int index) {
  // The length excludes the terminator, hence the extra byte below. A bad index gives LB_ERR,
  // which is negative, and ends as an empty string instead of a huge buffer size.
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

// The lines of a buffer as /filter reads them: rows of one line id joined while within kFilterLineMax.
std::vector<std::string> BufferLines(const WindowInfo* record) {
  std::vector<std::string> lines;
  int id = -1;
  for (const ListNode* row = record->rows; row != nullptr; row = row->next) {
    const size_t length = std::strlen(row->text);
    // Three rows of 300, 300 and 200 characters with the same id give two lines: 600 fits in 680,
    // but 800 does not, so the third row starts a new line. The test for an empty vector protects
    // back() should the first row carry the start id of -1.
    if (row->aux1 == id && !lines.empty() && lines.back().size() + length <= kFilterLineMax) {
      lines.back() += row->text;
    } else {
      lines.emplace_back(row->text);
    }
    id = row->aux1;
  }
  return lines;
}

// Counterpart of the WM_SETREDRAW FALSE sent before a copy. Without it the list box would stay
// frozen. The repaint is requested after drawing is on again, because items added in between were
// not painted.
void FinishList(HWND list) {
  SendMessage(list, LB_SETCARETINDEX, 0, 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// Run once after the copy loop, also when no line was added, so the scroll range is settled before
// the repaint is asked for.
void FinishBuffer(WindowInfo* record) {
  UpdateScrollRange(record, 1);
  InvalidateRect(record->hwnd, nullptr, TRUE);
}

}  // namespace

// Word order is range, switches, window, file. The range stands before the switches here, while
// /savebuf expects it after them. With -s or -g there is no window word.
CommandResult CmdLoadbuf(const CommandCall& call) {
  int i = 1;
  int first = 0, last = 0;
  bool range = false;
  const char* word = WordAt(call, i);
  if (word[0] >= '0' && word[0] <= '9') {
    ReadRange(word, first, last);
    // Both a dash and a positive end are needed. "5-" and "5-0" leave this false, and the 5 then
    // selects the last five lines.
    range = std::strchr(word, '-') != nullptr && last > 0;
    word = WordAt(call, ++i);
  }
  WindowInfo* record = nullptr;
  bool chosen = false, wrap = false, sideList = false, evaluate = false, skipFailed = false;
  int colour = -1;
  if (word[0] == '-') {
    for (const char* c = word + 1; *c != '\0'; ++c) {
      switch (*c) {
        case 's':
        case 'g': {
          HWND window = *c == 's' ? gStatusWnd : gFingerWnd;
          record = window != nullptr ? FindWindowByHandle(window) : nullptr;
          if (record == nullptr) return Fail(call, CE_INVALID_WINDOW);
          chosen = true;
          break;
        }
        case 'p': wrap = true; break;
        case 'l': sideList = true; break;
        case 'e': evaluate = true; break;
        case 'h': skipFailed = true; break;
        // The digits stay in the word and the loop steps over them through the default case, so in
        // "-c4p" the colour is 4 and p still turns on wrapping.
        case 'c': colour = ClampedNumber(c + 1, INT_MIN, INT_MAX); break;
        default: break;
      }
    }
    word = WordAt(call, ++i);
  }
  if (!chosen) {
    if (word[0] == '\0') return Fail(call, CE_INSUFFICIENT_PARAMS);
    bool noNick = false;
    record = WindowWord(word, &noNick);
    if (noNick) return ReportText("* /loadbuf: no such nick");
    ++i;
  }
  if (!TakesLoad(record)) return Fail(call, CE_INVALID_WINDOW);
  if (!HasWord(call, i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  std::string path;
  int next = 0;
  if (!FileWord(call, i, path, next)) return Fail(call, CE_INVALID_PARAMS);
  // Opened only after every argument has passed, so the returns above have no file to close.
  std::FILE* file = OpenFileNoWait(path.c_str(), "r");
  if (file == nullptr) return Fail(call, CE_CANNOT_OPEN, path.c_str());

  std::string line;
  int lineNumber = 0;
  if (range) {
    while (lineNumber < first - 1 && ReadFileLine(file, line)) ++lineNumber;
  } else if (first > 0) {
    // The last N lines need two passes: one to count, one to skip. With 100 lines and N = 20, 80
    // are skipped and 81 to 100 load. When N exceeds the count, the difference is negative and
    // nothing is skipped. The rewind also clears the end-of-file state that would stop the second
    // pass.
    int count = 0;
    while (ReadFileLine(file, line)) ++count;
    std::rewind(file);
    while (lineNumber < count - first && ReadFileLine(file, line)) ++lineNumber;
  }
  const bool toList = UsesListBox(record, sideList);
  if (colour < 0) colour = toList ? gColourListboxText : gColourNormal;
  // Keeps the colour within 0 to 15, so 20 becomes 4. A negative value, which is also the start
  // value, has been replaced by the default just before.
  colour %= kPaletteColours;
  if (toList) SendMessage(record->listWnd, WM_SETREDRAW, FALSE, 0);
  // The handle is copied because a script run by the evaluation can close the window, after which
  // the record must not be read.
  const HWND window = record->hwnd;
  while (ReadFileLine(file, line)) {
    ++lineNumber;
    if (line.empty()) line = " ";
    // Lines without one of these characters skip the evaluator. The others are evaluated in place
    // in work1, so the result is read back from the same buffer. If evaluation fails without the h
    // switch, the line is loaded as it stood in the file.
    if (evaluate && line.find_first_of("#$%") != std::string::npos) {
      std::snprintf(call.work1, kEvaluateBufferSize, "%s", line.c_str());
      if (EvaluateText(window, call.work1, call.fromEvent) == 1) {
        line = call.work1;
      } else if (skipFailed) {
        if (range && lineNumber >= last) break;
        continue;
      }
      record = FindWindowByHandle(window);  // evaluation may have run scripts
      if (record == nullptr) break;
    }
    if (toList) {
      LRESULT at = SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      // LB_ADDSTRING returns the position where the item landed, which in a sorted list need not
      // be the end, so the colour is attached to that index. A failed add gets no colour and the
      // loop goes on.
      if (at >= 0) SendMessage(record->listWnd, LB_SETITEMDATA, static_cast<WPARAM>(at), colour);
    } else {
      std::snprintf(call.work1, kEvaluateBufferSize, "%s", line.c_str());
      // A null result ends the load, and the lines added before it stay in the window.
      if (AddBufferLine(record, call.work1, record->sortFlags & 1, colour, wrap) == nullptr) break;
    }
    if (range && lineNumber >= last) break;
  }
  std::fclose(file);
  // The file is already closed here, so a window that vanished during the load leaves nothing
  // open. The command then ends normally with no repaint.
  record = FindWindowByHandle(window);
  if (record == nullptr) return CR_CONTINUE;
  if (toList) FinishList(record->listWnd);
  else FinishBuffer(record);
  return CR_CONTINUE;
}

// Takes switches, range, window and file, in that order. Text buffers are written row by row, so a
// line wrapped over three rows becomes three file lines, and the range counts rows too. /filter,
// by contrast, joins such rows through BufferLines.
CommandResult CmdSavebuf(const CommandCall& call) {
  int i = 1;
  WindowInfo* record = nullptr;
  bool chosen = false, append = false, sideList = false;
  const char* word = WordAt(call, i);
  if (word[0] == '-') {
    for (const char* c = word + 1; *c != '\0'; ++c) {
      if (*c == 's' || *c == 'g') {
        HWND window = *c == 's' ? gStatusWnd : gFingerWnd;
        record = window != nullptr ? FindWindowByHandle(window) : nullptr;
        if (record == nullptr) return Fail(call, CE_INVALID_WINDOW);
        chosen = true;
      } else if (*c == 'a') {
        append = true;
      } else if (*c == 'l') {
        sideList = true;
      }
    }
    word = WordAt(call, ++i);
  }
  int first = 0, last = 0;
  if (word[0] >= '0' && word[0] <= '9') {
    ReadRange(word, first, last);
    word = WordAt(call, ++i);
  }
  if (!chosen) {
    if (word[0] == '\0') return Fail(call, CE_INSUFFICIENT_PARAMS);
    bool noNick = false;
    record = WindowWord(word, &noNick);
    if (noNick) return ReportText("* /savebuf: no such nick");
    ++i;
  }
  if (!TakesSave(record)) return Fail(call, CE_INVALID_WINDOW);
  if (!HasWord(call, i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  std::string path;
  int next = 0;
  if (!FileWord(call, i, path, next)) return Fail(call, CE_INVALID_PARAMS);
  // Mode "w" empties an existing file at once, so this must come after all the argument checks: a
  // mistyped window name then costs no data.
  std::FILE* file = OpenFileNoWait(path.c_str(), append ? "a" : "w");
  if (file == nullptr) return Fail(call, CE_CANNOT_OPEN, path.c_str());
  if (UsesListBox(record, sideList)) {
    const int count = static_cast<int>(SendMessage(record->listWnd, LB_GETCOUNT, 0, 0));
    // List positions start at 0 and both ends are included. With 10 items, "3-5" writes positions
    // 2 to 4, and "4" writes 6 to 9. A count at or above the number of items writes them all, and
    // an empty list has an end of -1, so nothing is written.
    int from = 0, to = count - 1;
    if (last > 0) {
      from = first - 1;
      to = last - 1;
    } else if (first > 0 && first < count) {
      from = count - first;
    }
    for (int k = from < 0 ? 0 : from; k <= to && k < count; ++k) std::fprintf(file, "%s\n", ListItem(record->listWnd, k).c_str());
  } else {
    const int count = record->rowCount;
    // Rows are numbered from 1, unlike list items. With 10 rows, "4" gives 10 - 4 + 1 = 7, so rows
    // 7 to 10 are written. This relies on rowCount matching the length of the row chain.
    int from = 1, to = count;
    if (last > 0) {
      from = first;
      to = last;
    } else if (first > 0 && first < count) {
      from = count - first + 1;
    }
    int number = 1;
    for (const ListNode* row = record->rows; row != nullptr && number <= to; row = row->next, ++number)
      if (number >= from) std::fprintf(file, "%s\n", row->text);
  }
  std::fclose(file);
  return CR_CONTINUE;
}

// Word order is switches, input, output, wildcard. With -s, -g or -d the input word is absent.
// Output goes to a custom window or is appended to a file.
CommandResult CmdFilter(const CommandCall& call) {
  int i = 1;
  char inputKind = 0, outputKind = 0;  // 'f' file, 'w' window, 0 by the word
  bool invert = false, number = false, wrap = false;
  WindowInfo* input = nullptr;
  const char* word = WordAt(call, i);
  // Cleared before any check, so a command that fails on its arguments leaves 0 and not the count
  // of an earlier run.
  gFilteredCount = 0;
  if (word[0] == '-') {
    const char lead = word[1];
    if (lead == 's' || lead == 'g' || lead == 'd') {
      HWND window = lead == 's' ? gStatusWnd : lead == 'g' ? gFingerWnd : gMessageWnd;
      input = window != nullptr ? FindWindowByHandle(window) : nullptr;
      if (input == nullptr) return Fail(call, CE_INVALID_PARAMS);
      inputKind = 'w';
    } else if (lead == 'f' || lead == 'w') {
      inputKind = lead;
    }
    // The first letter gives the input and the second the output, while x, n and p count at any
    // place: "-fwn" reads a file, writes to a window and numbers the lines. The test of lead keeps
    // a lone "-" from being read past its terminator.
    if (lead != '\0' && (word[2] == 'f' || word[2] == 'w')) outputKind = word[2];
    invert = std::strchr(word + 1, 'x') != nullptr;
    number = std::strchr(word + 1, 'n') != nullptr;
    wrap = std::strchr(word + 1, 'p') != nullptr;
    ++i;
  }
  // The input lines are taken whole before any is copied, so a window filtered into itself ends.
  std::vector<std::string> lines;
  std::FILE* inputFile = nullptr;
  if (input == nullptr) {
    word = WordAt(call, i);
    if (word[0] == '\0') return Fail(call, CE_INVALID_PARAMS);
    if (inputKind == 'f' || (inputKind == 0 && IsFileWord(word))) {
      std::string path;
      // i is both the index and the result. This works because the index is passed by value and i
      // is written only on success.
      if (!FileWord(call, i, path, i)) return Fail(call, CE_INVALID_PARAMS);
      inputFile = OpenFileNoWait(path.c_str(), "r");
      if (inputFile == nullptr) return Fail(call, CE_CANNOT_OPEN, path.c_str());
    } else {
      input = FindWindowByName(word);
      if (input == nullptr) return Fail(call, CE_INVALID_WINDOW);
      ++i;
    }
  }
  // Every refusal between here and the reading of the lines must call this first. The pointer is
  // cleared, so a second call does nothing.
  auto closeInput = [&] {
    if (inputFile != nullptr) std::fclose(inputFile);
    inputFile = nullptr;
  };
  word = WordAt(call, i);
  std::string outputPath;
  WindowInfo* output = nullptr;
  if (word[0] == '\0') {
    closeInput();
    return Fail(call, CE_INVALID_PARAMS);
  }
  if (outputKind == 'f' || (outputKind == 0 && IsFileWord(word))) {
    if (!FileWord(call, i, outputPath, i)) {
      closeInput();
      return Fail(call, CE_INVALID_PARAMS);
    }
  } else {
    output = FindWindowByName(word);
    if (output == nullptr || output->type != WT_CUSTOM) {
      closeInput();
      return Fail(call, CE_INVALID_WINDOW);
    }
    ++i;
  }
  if (!HasWord(call, i)) {
    closeInput();
    return Fail(call, CE_INVALID_PARAMS);
  }
  // All remaining words form the wildcard, so it may contain spaces without quotes.
  const std::string wildcard = JoinWordsFrom(call, i);

  // The input file is read to its end and closed before the output is opened, so one file can
  // serve as both. Its matching lines are then appended to it.
  if (inputFile != nullptr) {
    std::string line;
    while (ReadFileLine(inputFile, line)) lines.push_back(line);
    closeInput();
  } else if (input->type == WT_CUSTOM && input->subType == WST_CUSTOM_LIST && input->listWnd != nullptr) {
    const int count = static_cast<int>(SendMessage(input->listWnd, LB_GETCOUNT, 0, 0));
    for (int k = 0; k < count; ++k) lines.push_back(ListItem(input->listWnd, k));
  } else {
    lines = BufferLines(input);
  }

  const bool toList = output != nullptr && output->subType == WST_CUSTOM_LIST && output->listWnd != nullptr;
  if (toList) SendMessage(output->listWnd, WM_SETREDRAW, FALSE, 0);
  std::FILE* outputFile = nullptr;
  bool unopened = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const bool matches = MatchWildcard(wildcard.c_str(), lines[k].c_str()) != 0;
    // Without x a line that fails the match is dropped, with x a line that passes it.
    if (matches == invert) continue;
    std::string text = number ? std::to_string(k + 1) + " " + lines[k] : lines[k];
    if (output == nullptr) {
      // Opened at the first match, so a filter that finds nothing neither creates nor touches the
      // file.
      if (outputFile == nullptr) {
        outputFile = OpenFileNoWait(outputPath.c_str(), "a");
        if (outputFile == nullptr) {
          unopened = true;
          break;
        }
      }
      std::fprintf(outputFile, "%s\n", text.c_str());
    } else if (toList) {
      LRESULT at = SendMessage(output->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (at < 0) break;
      SendMessage(output->listWnd, LB_SETITEMDATA, static_cast<WPARAM>(at), gColourListboxText);
    } else {
      std::snprintf(call.work1, kEvaluateBufferSize, "%s", text.c_str());
      if (AddBufferLine(output, call.work1, 0, gColourNormal, wrap) == nullptr) break;
    }
    // Reached only after the line was handed over. A refused list item or buffer line breaks out
    // above and is not counted.
    ++gFilteredCount;
  }
  if (outputFile != nullptr) std::fclose(outputFile);
  if (unopened) return Fail(call, CE_CANNOT_OPEN, outputPath.c_str());
  if (toList) FinishList(output->listWnd);
  else if (output != nullptr) FinishBuffer(output);
  return CR_CONTINUE;
}

namespace {

bool HasSystemMenuItem(HWND window, UINT id) {
  HMENU menu = GetSystemMenu(window, FALSE);
  // GetMenuState returns -1 as an unsigned value when the item does not exist. /log uses this to
  // tell whether an open window can be logged.
  return menu != nullptr && GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

// The log file of a window that is not open: the file word (or the name's first word) with its name made
// a log file name with ".log", its folder kept.
std::string ClosedLogFile(const std::string& fileWord, const std::string& windowName) {
  // "logs/chat.txt" splits into the folder "logs/" and the base "chat", and the folder goes back
  // in front of the finished name.
  std::string source = fileWord;
  if (source.empty()) source = windowName.substr(0, windowName.find(' '));
  const size_t slash = source.find_last_of("/\\:");
  const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? source : source.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // A dot at the very start is kept, because cutting there would leave an empty name.
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  std::string name;
  if (MakeLogFileName(base.c_str(), name, ".log") != 0) name = base + ".log";
  return folder + name;
}

}  // namespace

// An open window is switched through ToggleLogging. For a window that is not open, only the entry
// in the settings file changes. With no words the command just reports the state of the current
// window.
CommandResult CmdLog(const CommandCall& call) {
  WindowInfo* here = FindWindowByHandle(call.window);
  if (!HasWord(call, 1)) {
    if (here != nullptr && call.show)
      PrintSeparated(here->hwnd, "* " + here->name + (here->logPath.empty() ? " is not being logged" : " is being logged"),
                     gColourInfo);
    return CR_CONTINUE;
  }
  const std::string state = WordAt(call, 1);
  const bool on = EqualsNoCase(state.c_str(), "on");
  if (!on && !EqualsNoCase(state.c_str(), "off")) return Fail(call, CE_INVALID_PARAMS);
  // The space in front lets " -f" be found even when it comes first. "/log on -f my.log" gives the
  // file word "my.log" and an empty name, which means the current window. A name such as "a-f" is
  // not cut, as no space precedes its dash.
  std::string rest = " " + JoinWordsFrom(call, 2);
  std::string fileWord;
  size_t cut = rest.find(" -f");
  if (cut == std::string::npos) cut = rest.find(" -F");
  if (cut != std::string::npos) {
    fileWord = rest.substr(cut + 3);
    // If nothing but spaces follows, the search gives npos and the erase empties the string, so a
    // bare -f acts as if no file was given. The name below is trimmed the same way.
    fileWord.erase(0, fileWord.find_first_not_of(' '));
    rest.resize(cut);
  }
  rest.erase(0, rest.find_first_not_of(' '));
  WindowInfo* record = rest.empty() ? here : FindWindowByName(rest);
  if (record == nullptr) {
    if (rest.empty()) return Fail(call, CE_INVALID_WINDOW);
    const std::string key = GetLogKey(rest.c_str(), 0);
    if (on) {
      std::string file = ClosedLogFile(fileWord, rest);
      if (call.show) PrintSeparated(call.window ? call.window : gStatusWnd, "* Logging " + rest + " to '" + file + "'", gColourInfo);
      // Without its extension: a dot in a folder name stays.
      const size_t slash = file.find_last_of("/\\");
      const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
      const size_t dot = file.rfind('.');
      const std::string stored = dot != std::string::npos && dot > nameStart ? file.substr(0, dot) : file;
      WriteSetting("logging", key.c_str(), MakeRelativePath(stored.c_str()), gSettingsFile.c_str());
    } else {
      WriteSetting("logging", key.c_str(), nullptr, gSettingsFile.c_str());
      if (call.show) PrintSeparated(call.window ? call.window : gStatusWnd, "* Logging for " + rest + " halted", gColourInfo);
    }
    return CR_CONTINUE;
  }
  if (!HasSystemMenuItem(record->hwnd, IDM_WIN_LOGGING)) return Fail(call, CE_INVALID_WINDOW);
  const bool logging = !record->logPath.empty();
  // Called only when the wanted state differs from the present one. A second "/log on" leaves the
  // running log alone and merely reports it.
  if (on && !logging) {
    ToggleLogging(record->hwnd, call.show, 1, fileWord.empty() ? "on" : fileWord.c_str());
  } else if (!on && logging) {
    ToggleLogging(record->hwnd, call.show, 1, nullptr);
  } else if (call.show) {
    PrintSeparated(record->hwnd, "* " + record->name + (logging ? " is being logged" : " is not being logged"), gColourInfo);
  }
  return CR_CONTINUE;
}
