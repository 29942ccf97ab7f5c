// Binary variables: the list of &name variables of the running script, filled from files, sockets and
// single bytes, written to files, and read a byte at a time.
#include "commands/binvars.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "commands/echo.h"
#include "core/util.h"
#include "platform/files.h"
#include "script/errors.h"
#include "script/ident_common.h"
#include "script/texthelpers.h"
#include "script/variables.h"

// Keeps named byte buffers in a linked list and moves data between them and files. A node holds
// the name, a blank and the raw bytes in one allocation, with the byte count in aux1 and the
// offset of the first byte in aux2, so the bytes may include zeros. CmdBread and CmdBset build the
// new content in a buffer of their own and pass it to StoreBinVar, which replaces the node's text
// as a whole; CmdBwrite and $bvar only read variables.
ListNode* gBinaryVariables = nullptr;

namespace {

CommandResult Report(const CommandCall& call, const char* detail, int kind) {
  ReportCommandError(nullptr, call.words[0], detail, kind);
  return CR_ERROR;
}

// The format needs exactly one %s, for the path; a message too long for the line is cut.
CommandResult ReportFormatted(const char* format, const char* path) {
  char line[SCRIPT_ERROR_SIZE];
  std::snprintf(line, sizeof line, format, path);
  return ReportText(line);
}

// A lone & is not a name.
bool IsBinVarWord(const char* word) { return word[0] == '&' && word[1] != '\0'; }

// The file argument at words[index] as a full path; the index of its last word, or -1.
int TakeFileArgument(const CommandCall& call, int index, std::string& path) {
  char name[kEvaluateBufferSize];
  int last = TakeQuotedArg(call.words, index, name, sizeof name, 0);
  if (last < 0 || name[0] == '\0' || !ResolveFileArgument(name, &path)) return -1;
  return last;
}

}  // namespace

ListNode* FindBinVar(const char* name) {
  std::size_t length = std::strlen(name);
  for (ListNode* v = gBinaryVariables; v != nullptr; v = v->next) {
    const char* text = v->text;
    while (*text == ' ') ++text;
    // The blank after the name has to match too, so &ab does not find &abc.
    if (strncasecmp(text, name, length) == 0 && text[length] == ' ') return v;
  }
  return nullptr;
}

ListNode* StoreBinVar(ListNode* variable, const char* name, const char* bytes, int count) {
  std::size_t nameLength = std::strlen(name);
  // Name, blank, bytes and a closing zero: &ab with 4 bytes takes 3 + 2 + 4 = 9, and its bytes
  // start at offset 4.
  auto* text = static_cast<char*>(std::malloc(nameLength + 2 + static_cast<std::size_t>(count)));
  if (text == nullptr) return nullptr;
  std::memcpy(text, name, nameLength);
  text[nameLength] = ' ';
  if (count > 0) std::memmove(text + nameLength + 1, bytes, static_cast<std::size_t>(count));
  text[nameLength + 1 + count] = '\0';
  if (variable == nullptr) {
    Linklist head = ListAdd(gBinaryVariables, "", LIST_APPEND, 0);
    if (head == nullptr) {
      std::free(text);
      return nullptr;
    }
    gBinaryVariables = head;
    // The head's prev is the tail, which is the node just appended.
    variable = head->prev;
  }
  // The old text is freed only after the copy, so bytes may point into it.
  std::free(variable->text);
  variable->text = text;
  variable->aux1 = count;
  variable->aux2 = static_cast<int>(nameLength + 1);
  return variable;
}

CommandResult CmdBread(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  std::string path;
  // A quoted file name can span several words, so the other arguments are counted from its last
  // one.
  int last = TakeFileArgument(call, 1, path);
  if (last < 0) return ReportInvalid(call);
  const char* start = WordAt(call, last + 1);
  const char* lengthWord = WordAt(call, last + 2);
  const char* name = WordAt(call, last + 3);
  if (!start[0] || !lengthWord[0] || !name[0]) return ReportInsufficient(call);
  long length = std::atol(lengthWord);
  if (length < 1 || !IsBinVarWord(name)) return ReportInvalid(call);
  // A longer request is shortened without an error.
  if (length > kBinVarMax) length = kBinVarMax;
  std::FILE* file = OpenFileNoWait(path.c_str(), "rb");
  if (file == nullptr) return Report(call, path.c_str(), CE_CANNOT_OPEN);
  // A negative start fails here. One past the end does not: the read then gets nothing and the
  // variable is stored with 0 bytes.
  if (std::fseek(file, std::atol(start), SEEK_SET) != 0) {
    std::fclose(file);
    return ReportFormatted("* /bread: error accessing '%s'", path.c_str());
  }
  char bytes[kBinVarMax];
  std::size_t got = std::fread(bytes, 1, static_cast<std::size_t>(length), file);
  // Asked before the close, while the stream still exists. A short read at the end of the file is
  // no failure and just stores fewer bytes.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return ReportFormatted("* /bread: error reading '%s'", path.c_str());
  if (StoreBinVar(FindBinVar(name), name, bytes, static_cast<int>(got)) == nullptr)
    return Report(call, "bread", CE_NO_MEMORY);
  return CR_CONTINUE;
}

CommandResult CmdBwrite(const CommandCall& call) {
  // A first word starting with - is stepped over, whatever it says.
  int index = WordAt(call, 1)[0] == '-' ? 2 : 1;
  if (!HasWord(call, index)) return ReportInsufficient(call);
  std::string path;
  int last = TakeFileArgument(call, index, path);
  if (last < 0) return ReportInvalid(call);
  if (!HasWord(call, last + 1) || !HasWord(call, last + 2)) return ReportInsufficient(call);
  long start = std::atol(WordAt(call, last + 1));
  int dataIndex = last + 2;
  long length = kBinVarMax;
  // A word starting with a digit is taken as the length, so text that itself starts with one needs
  // a length in front. A length of 0 ends the command before the file is opened.
  if (std::isdigit(static_cast<unsigned char>(WordAt(call, dataIndex)[0]))) {
    length = std::atol(WordAt(call, dataIndex));
    if (length <= 0) return CR_CONTINUE;
    ++dataIndex;
  }
  if (!HasWord(call, dataIndex)) return ReportInsufficient(call);
  const char* dataWord = WordAt(call, dataIndex);
  std::string data;
  if (dataWord[0] == '&') {
    ListNode* variable = FindBinVar(dataWord);
    if (variable == nullptr) return ReportInvalid(call);
    data.assign(BinVarBytes(variable), static_cast<std::size_t>(BinVarCount(variable)));
  } else if (dataWord[0] == '%') {
    char value[kEvaluateBufferSize];
    if (GetVariable(dataWord, value) == nullptr || value[0] == '\0') return ReportInvalid(call);
    data = value;
  } else {
    data = JoinWordsFrom(call, dataIndex);
  }
  // The length can only shorten the data: "hello" with 3 writes "hel", with 20 all five bytes.
  std::size_t count = data.size() < static_cast<std::size_t>(length) ? data.size() : static_cast<std::size_t>(length);
  // r+b keeps what the file holds. w+b would empty it, so it is tried only when the first open
  // fails, as for a file that does not exist yet.
  std::FILE* file = OpenFileNoWait(path.c_str(), "r+b");
  if (file == nullptr) file = OpenFileNoWait(path.c_str(), "w+b");
  if (file == nullptr) return Report(call, path.c_str(), CE_CANNOT_OPEN);
  // A negative start appends; any other overwrites from that offset and leaves the rest of the
  // file in place.
  bool failed = (start < 0 ? std::fseek(file, 0, SEEK_END) : std::fseek(file, start, SEEK_SET)) != 0;
  if (!failed && count > 0) failed = std::fwrite(data.data(), 1, count, file) != count;
  // Buffered bytes may be written only at the close, so its result counts as well.
  if (std::fclose(file) != 0) failed = true;
  if (failed) return ReportFormatted("* /bwrite: error accessing '%s'", path.c_str());
  return CR_CONTINUE;
}

CommandResult CmdBset(const CommandCall& call) {
  if (!HasWord(call, 1) || !HasWord(call, 2) || !HasWord(call, 3)) return ReportInsufficient(call);
  const char* name = WordAt(call, 1);
  long n = std::atol(WordAt(call, 2));
  if (!IsBinVarWord(name) || n < 1 || n > kBinVarMax) return ReportInvalid(call);
  ListNode* variable = FindBinVar(name);
  std::string bytes;
  if (variable != nullptr) bytes.assign(BinVarBytes(variable), static_cast<std::size_t>(BinVarCount(variable)));
  // Setting byte 5 of a 2-byte variable makes it 5 long with bytes 3 and 4 zero; a longer variable
  // keeps its length.
  if (bytes.size() < static_cast<std::size_t>(n)) bytes.resize(static_cast<std::size_t>(n), '\0');
  // N counts from 1, and only the low eight bits of the value are kept: 256 becomes 0 and -1
  // becomes 255.
  bytes[static_cast<std::size_t>(n - 1)] = static_cast<char>(std::atol(WordAt(call, 3)) & 0xff);
  // An existing variable keeps the name it was made with.
  std::string keptName = variable != nullptr ? std::string(variable->text, static_cast<std::size_t>(variable->aux2 - 1)) : name;
  while (!keptName.empty() && keptName[0] == ' ') keptName.erase(0, 1);
  if (StoreBinVar(variable, keptName.c_str(), bytes.data(), static_cast<int>(bytes.size())) == nullptr)
    return Report(call, "bset", CE_NO_MEMORY);
  return CR_CONTINUE;
}

namespace {

int ComputeBvar(IdentWork& work) {
  work.value.clear();
  const ListNode* variable = FindBinVar(work.args[0].text.c_str());
  if (variable == nullptr) return 1;
  // Zero or less asks for the count, anything above for a position. With 3 bytes, 3 gives the last
  // one as a number from 0 to 255, and 4 leaves the value empty, as an unknown name does.
  int n = ReadLeadingInt(work.args[1].text);
  if (n <= 0)
    work.value = std::to_string(BinVarCount(variable));
  else if (n <= BinVarCount(variable))
    work.value = std::to_string(static_cast<unsigned char>(BinVarBytes(variable)[n - 1]));
  return 1;
}

}  // namespace

IdentResult IdentBvar(IdentCall& call) { return RunIdentSpec(call, {2, 2, kIdentSeesNull, ComputeBvar}); }
