// Script error reporting: the one pending error text and the fixed command and identifier messages.
#include "script/errors.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/files.h"
#include "platform/window.h"
#include "script/script.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Command and identifier failures are turned into one line of text held in a single shared buffer.
// ReportCommandError checks the kind, lets FormatCommandError build the text, and prints it at
// once when it has a window; ReportIdentifierError only fills the buffer. PrintScriptError later
// adds the script position found by FindScriptLine, prints and empties it. With one buffer, a new
// report replaces an unprinted one.
char gScriptError[SCRIPT_ERROR_SIZE] = "";

// Texts by CommandErrorKind; the second form is taken when detail is missing.
struct CommandErrorText {
  const char* withDetail;   // command and detail given
  // Null here means the kind has no message without a detail, so gScriptError stays empty.
  const char* commandOnly;  // command given, detail missing
};
// Indexed by kind, so the rows must keep the order of CommandErrorKind. The two all-null rows hold
// places for kinds handled before the lookup.
static constexpr CommandErrorText kCommandErrorTexts[] = {
    {"* /%s: insufficient parameters", "* /%s: insufficient parameters"},  // CE_INSUFFICIENT_PARAMS
    {"* /%s: no such file '%s'", nullptr},                                  // CE_NO_SUCH_FILE
    {"* /%s: error allocating memory", "* /%s: error allocating memory"},   // CE_NO_MEMORY
    {"* /%s: invalid parameters", "* /%s: invalid parameters"},            // CE_INVALID_PARAMS
    {"* /%s: unable to open '%s'", "* /%s: unable to open file"},          // CE_CANNOT_OPEN
    {nullptr, nullptr},                                                     // CE_NO_MEMORY_BOX
    {nullptr, nullptr},                                                     // CE_TEXT
    {"* /%s: invalid window", "* /%s: invalid window"},                    // CE_INVALID_WINDOW
};

// Texts by IdentErrorKind, indexed by the kind; empty rows fall back to the format error.
static constexpr const char* kIdentErrorTexts[] = {
    nullptr,                    // 0
    "* Invalid format: ",       // IE_INVALID_FORMAT
    nullptr,                    // 2
    "* Evaluation error: ",     // IE_EVALUATION
    "* Too few parameters: ",   // IE_TOO_FEW
    "* Too many parameters: ",  // IE_TOO_MANY
    "* Invalid parameters: ",   // IE_INVALID_PARAMS
    "* Bounds error: ",         // IE_BOUNDS
    "* Memory error: ",         // IE_MEMORY
};

// Each "%s" in format needs a non-null argument; surplus arguments are ignored. Neither argument
// may point into gScriptError, as snprintf must not read what it writes.
static void SetError(const char* format, const char* first, const char* second) {
  // The formats hold one or two "%s"; snprintf cuts what does not fit.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(gScriptError, sizeof gScriptError, format, first, second);
#pragma GCC diagnostic pop
}

static void FormatCommandError(const char* command, const char* detail, int kind) {
  // Emptied first, so every early return below means "no error".
  gScriptError[0] = '\0';
  if (kind == CE_TEXT) {
    // Passed through "%s" so that percent signs in the message are copied as they are.
    if (command != nullptr) std::snprintf(gScriptError, sizeof gScriptError, "%s", command);
    return;
  }
  if (kind == CE_NO_MEMORY && command == nullptr) {
    if (detail != nullptr) {
      SetError("* Error allocating '%s' memory", detail, nullptr);
    } else {
      SetError("* Error allocating memory", nullptr, nullptr);
    }
    return;
  }
  // Every text in the table begins with the command name, so none can be built without it.
  if (command == nullptr) return;
  const CommandErrorText& text = kCommandErrorTexts[kind];
  // CE_CANNOT_OPEN with "load" and "a.txt" gives "* /load: unable to open 'a.txt'"; with a null
  // detail it gives "* /load: unable to open file".
  const char* format = detail != nullptr ? text.withDetail : text.commandOnly;
  if (format != nullptr) SetError(format, command, detail);
}

int ReportCommandError(HWND window, const char* command, const char* detail, int kind) {
  // Guards the table index in FormatCommandError; a kind added after CE_INVALID_WINDOW needs both
  // a row and a new bound here.
  if (kind < 0 || kind > CE_INVALID_WINDOW) {
    gScriptError[0] = '\0';
    return 0;
  }
  if (kind == CE_NO_MEMORY_BOX) {
    if (detail != nullptr) {
      SetError("Error allocating '%s' memory!", detail, nullptr);
      MessageBox(gMainWnd, gScriptError, "Wyst", MB_OK | MB_ICONERROR);
    }
    gScriptError[0] = '\0';
    return 0;
  }
  FormatCommandError(command, detail, kind);
  // Without a window the text stays pending for PrintScriptError.
  if (window != nullptr) {
    if (gScriptError[0] == '\0') return 0;
    gPrintWrap = 0;
    PrintSeparated(window, gScriptError, gColourInfo);
    gScriptError[0] = '\0';
  }
  return 0;
}

int ReportIdentifierError(const char* token, int kind) {
  if (token == nullptr) return 0;
  const char* text = nullptr;
  if (kind >= 0 && kind < static_cast<int>(std::size(kIdentErrorTexts))) text = kIdentErrorTexts[kind];
  // Kinds 0 and 2 have null rows and end up here along with out-of-range ones such as 99.
  if (text == nullptr) text = kIdentErrorTexts[IE_INVALID_FORMAT];
  // Without a "(" this is the whole length. "$mid(abc,9)" gives 4, so IE_BOUNDS yields "* Bounds
  // error: $mid".
  std::size_t nameLength = std::strcspn(token, "(");
  std::snprintf(gScriptError, sizeof gScriptError, "%s%.*s", text, static_cast<int>(nameLength), token);
  return 0;
}

static int FindLineInFiles(const ScriptFile* files, const ListNode* line, std::string& fileName) {
  for (const ScriptFile* file = files; file != nullptr; file = file->next) {
    int number = 1;
    for (const ListNode* node = file->lines; node != nullptr; node = node->next, ++number) {
      // Nodes are compared by address, not text. A copy whose next is the file's fifth node
      // matches at number 5 and returns 4.
      if (node == line || (line->next != nullptr && node == line->next)) {
        fileName = FileNameOf(file->path);
        return node == line ? number : number - 1;
      }
    }
  }
  return 0;
}

int FindScriptLine(const ListNode* line, std::string& fileName) {
  fileName.clear();
  if (line == nullptr) return 0;
  for (const ScriptFile* files : {gAliasFiles, gPopupFiles, gRemoteFiles}) {
    if (int number = FindLineInFiles(files, line, fileName)) return number;
  }
  return 0;
}

static bool StartsWithNoCase(const char* text, const char* start) {
  // A text shorter than start fails at its NUL, so nothing past its end is read.
  for (; *start != '\0'; ++text, ++start) {
    char a = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text + 32) : *text;
    char b = (*start >= 'A' && *start <= 'Z') ? static_cast<char>(*start + 32) : *start;
    if (a != b) return false;
  }
  return true;
}

// Call this only while an error is pending, since an empty gScriptError is not tested for.
void PrintScriptError(HWND window, const ListNode* line) {
  std::string fileName;
  if (int number = FindScriptLine(line, fileName)) {
    std::size_t used = std::strlen(gScriptError);
    // Appends in the room left; a long message may cut the position short.
    std::snprintf(gScriptError + used, sizeof gScriptError - used, " (line %d, %s)", number, fileName.c_str());
  }
  const WindowInfo* record = window != nullptr ? FindWindowByHandle(window) : nullptr;
  bool textWindow = record != nullptr && (record->type == WT_STATUS || record->type == WT_CHANNEL ||
                                          record->type == WT_QUERY);
  HWND target = textWindow ? window : gStatusWnd;
  gPrintWrap = 0;
  PrintSeparated(target, gScriptError, StartsWithNoCase(gScriptError, "* Break:") ? gColourCtcp : gColourInfo);
  gScriptError[0] = '\0';
}
