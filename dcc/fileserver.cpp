// Fileserver: the text commands a peer types into a chat to walk the home folder, list it, page through
// text files and ask for files, with output paced by the socket's write events; nothing outside the home
// folder is ever listed, read or sent.
#include "dcc/dcc.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "platform/files.h"
#include "platform/socket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Runs a peer's file browsing as a state machine whose whole state lives in the DccChatSession.
// RunFileserverCommand splits a typed line and picks a handler; most handlers store text, a file
// path or a list of lines, set outputState and call PumpFileserverOutput. The pump then sends step
// after step until it reaches a resting state or the socket takes no more, and a later call
// resumes from the stored state. Bytes left over from a partial send wait in unsent and go out
// before any new text. Names from the peer are matched against real folder entries and checked
// with InsideHome after links are resolved.
constexpr size_t kPathPartMax = 256;
constexpr int kArgumentsMax = 10;
constexpr int kTextLineMax = 254;
constexpr int kListNameWidth = 23;  // a file's name, blanks and size text together
constexpr int kWideNameWidth = 15;
constexpr int kPageMin = 5;
constexpr int kPageMax = 50;
const char kDirInfoName[] = "dirinfo.srv";

// The canonical form of an existing path, "" when it cannot be resolved.
std::string RealPath(const std::string& path) {
  // With an error_code, canonical reports a missing path through error instead of throwing.
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? std::string() : real.string();
}

// The path, once every link in it is followed, is the home folder or lies below it.
bool InsideHome(const DccChatSession* session, const std::string& path) {
  std::string home = RealPath(session->homeDir);
  std::string real = RealPath(path);
  // A path that cannot be resolved counts as outside, so a file must exist to pass.
  if (home.empty() || real.empty()) return false;
  if (home.back() != '/') home += '/';
  // The added "/" keeps neighbours out: with home "/srv/pub/", the path "/srv/public/a" differs at
  // the last character compared. The first test admits the home folder itself, whose resolved form
  // has no closing "/".
  return real + "/" == home || real.compare(0, home.size(), home) == 0;
}

// A plain file, every link followed: never a folder, a pipe or a device, whose opening could wait forever.
bool IsPlainFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The cast matters where char is signed: bytes from 128 up would otherwise be negative, and names
// with accented letters would count as control bytes.
bool HasControlBytes(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}

// The folder shown to the peer: the part after the home folder, with the peer's "\" separators.
std::string PeerFolder(const DccChatSession* session, const std::string& path) {
  // Cuts by length alone, so path must begin with homeDir. With home "/srv/pub", "/srv/pub/music"
  // becomes "\music" and the home folder itself becomes "\".
  std::string rest = path.size() > session->homeDir.size() ? path.substr(session->homeDir.size()) : std::string("/");
  for (char& c : rest)
    if (c == '/') c = '\\';
  return rest;
}

std::string FolderWithSeparator(const DccChatSession* session) {
  std::string path = session->currentDir;
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Clearing the pointer makes a second call do nothing, so it can run before each open as well as
// at the end of a file.
void CloseTextFile(DccChatSession* session) {
  if (session->textFile == nullptr) return;
  std::fclose(session->textFile);
  session->textFile = nullptr;
}

// Sends what a partial send left; true when nothing is left.
bool FlushUnsent(DccChatSession* session) {
  if (session->unsent.empty()) return true;
  std::string rest;
  // unsent has to be empty during the call, because SendFileserverText refuses new text while
  // anything waits there. If nothing goes out, the text is put back; if 40 of 100 bytes go,
  // SendFileserverText itself stores the other 60 and the result is false.
  rest.swap(session->unsent);
  if (!SendFileserverText(session, rest.c_str())) {
    session->unsent = rest;
    return false;
  }
  return session->unsent.empty();
}

// The text is stored before the pump runs, so when the socket takes nothing the state stays
// FSO_PENDING_REPLY and the next pump call sends the same reply.
void Reply(DccChatSession* session, const char* text) {
  session->nextOutput = text;
  session->outputState = FSO_PENDING_REPLY;
  PumpFileserverOutput(session);
}

// Cuts the last part off and falls back to home when the result no longer starts with it. From
// "/srv/pub/music" the result is "/srv/pub"; from "/srv/pub" it would be "/srv", so current
// becomes home again.
void GoUpOneFolder(DccChatSession* session) {
  std::string& current = session->currentDir;
  size_t cut = current.find_last_of('/');
  if (cut != std::string::npos) current.resize(cut);
  const std::string& home = session->homeDir;
  if (current.compare(0, home.size(), home) != 0 || current.size() < home.size()) current = home;
}

void AfterFolderChange(DccChatSession* session) {
  std::string& current = session->currentDir;
  // The root folder "/" keeps its slash, since removing it would leave an empty path.
  if (current.size() > 1 && current.back() == '/') current.pop_back();
  std::string info = FolderWithSeparator(session) + kDirInfoName;
  // The info file may itself be a link, so it passes the same home check as files the peer asks
  // for. Once it has been read, SendTextLines moves on to the prompt.
  if (IsPlainFile(info) && InsideHome(session, info)) {
    session->nextOutput = info;
    // There is no size for this text, so the page prompt leaves out the percentage.
    session->textSize = 0;
    session->outputState = FSO_OPEN_FILE;
  } else {
    session->outputState = FSO_PROMPT;
  }
  PumpFileserverOutput(session);
}

// The entry of the folder that a peer's name means: the name itself when the folder holds it, else the
// first entry (in name order) that differs from it only in case; "" when none. A folder or a plain file,
// as asked.
std::string FindEntryAnyCase(const std::string& folder, const std::string& name, bool wantFolder) {
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  auto fits = [&](const std::string& entry) {
    std::string path = base + entry;
    return wantFolder ? DirectoryExists(path.c_str()) : IsPlainFile(path);
  };
  // The exact name is tried first, so "Readme" and "README" in one folder can both be reached.
  if (fits(name)) return name;
  for (const FoundFile& found : FindFiles(folder, "*"))
    if (CompareNoCase(found.name.c_str(), name.c_str()) == 0 && fits(found.name)) return found.name;
  return "";
}

void ChangeFolder(DccChatSession* session, const std::vector<std::string>& words) {
  std::string name = words.size() > 1 ? words[1] : std::string();
  // Accepts "cd.." typed without a blank as well as "cd ..". A bare "cd" or "cd ." changes nothing
  // and just shows the current folder again.
  if (words[0].compare(0, 4, "cd..") == 0 || name == "..") {
    GoUpOneFolder(session);
  } else if (!name.empty() && name != ".") {
    // One step down at a time: a name with a separator or ".." is refused before the disk is
    // touched.
    if (name.find_first_of("\\/") != std::string::npos || name.find("..") != std::string::npos || HasControlBytes(name))
      return Reply(session, "Invalid format.\n");
    std::string entry = FindEntryAnyCase(session->currentDir, name.substr(0, kPathPartMax), true);
    std::string path = FolderWithSeparator(session) + entry;
    if (entry.empty() || !InsideHome(session, path)) return Reply(session, "Invalid directory.\n");
    // The path is kept as walked, not with its links resolved, so it still starts with homeDir,
    // which GoUpOneFolder and PeerFolder depend on.
    session->currentDir = path;
  }
  AfterFolderChange(session);
}

// Thousands are cut, not rounded: 1000 gives "1000b", 1001 and 1999 both give "1k". With
// sizesInBytes set, 1999 gives "1999b".
std::string SizeText(const DccChatSession* session, long long size) {
  char text[32];
  if (session->sizesInBytes || size <= 1000) std::snprintf(text, sizeof text, "%lldb", size);
  else std::snprintf(text, sizeof text, "%lldk", size / 1000);
  return text;
}

void ListFolder(DccChatSession* session, const std::vector<std::string>& words, bool alwaysWide) {
  // Wide mode is reset for each listing, while the size unit and the column count stay set for
  // later listings of the session.
  session->wide = 0;
  std::string mask;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "/w") {
      session->wide = 1;
    } else if (word == "-b") {
      session->sizesInBytes = 1;
    } else if (word == "-k") {
      session->sizesInBytes = 0;
    } else if (word[0] == '-') {
      int columns = ToInt(word.c_str() + 1);
      // Values outside 1 to 9 leave the earlier column count in place.
      if (columns >= 1 && columns <= 9) session->wideColumns = columns;
    } else {
      // A mask needs both a name and an extension; a word such as "notes" is ignored. When several
      // words qualify, the last one wins.
      std::string bare = BareFileName(word);
      PathParts parts = SplitPath(bare);
      if (!parts.name.empty() && parts.ext.size() > 1)
        mask = parts.name.substr(0, kPathPartMax) + parts.ext.substr(0, kPathPartMax);
    }
  }
  if (mask.empty()) mask = "*.*";
  if (alwaysWide) session->wide = 1;
  if (!ListFileserverDirectory(session, session->currentDir, mask)) return;
  session->outputState = FSO_LISTING;
  PumpFileserverOutput(session);
}

// The live sends from this side to the session's address have reached the session's gets per user. An
// offer not yet connected has no address: it counts by the nick it went to.
bool GetsPerUserReached(const DccChatSession* session) {
  int count = 0;
  for (DccSendSession* s = gDccSends; s != nullptr; s = s->next) {
    bool offered = s->state == DSEND_STARTING && CompareNoCase(s->nick.c_str(), session->nick.c_str()) == 0;
    if (s->state > 0 && (s->ipText == session->ipText || offered)) ++count;
  }
  // With getsPerUser at 2, a third get is refused while two sends are live. A value of 0 refuses
  // every get.
  return count >= session->getsPerUser;
}

void GetFile(DccChatSession* session, const std::vector<std::string>& words) {
  if (words.size() < 2) return Reply(session, "No filename specified.\n");
  std::string path;
  if (!ResolveFileserverFile(session, words[1], &path)) return Reply(session, "Invalid filename.\n");
  if (GetsPerUserReached(session)) return Reply(session, "Max. number of gets in progress.\n");
  if (IsDccSendLimitReached()) return Reply(session, "Service unavailable.\n");
  // A session that came in on the own DCC server: its peer asks for the file with a "130" request.
  if (session->dccServerRole == DSROLE_NONE) StartDccSend(session->nick.c_str(), path.c_str(), session->remote);
}

void ReadTextFile(DccChatSession* session, const std::vector<std::string>& words) {
  size_t at = 1;
  if (words.size() > at && words[at][0] == '-') {
    int lines = ToInt(words[at].c_str() + 1);
    // Clamped to 5 to 50 lines: "-3" gives 5 and "-200" gives 50. The value stays in the session
    // for later reads.
    session->linesPerPage = lines < kPageMin ? kPageMin : lines > kPageMax ? kPageMax : lines;
    ++at;
  }
  if (words.size() <= at) return Reply(session, "No filename specified.\n");
  std::string path;
  // The size stays 0 when the name does not resolve, so a missing file, a refused one and an empty
  // one all get the same answer.
  long long size = 0;
  if (ResolveFileserverFile(session, words[at], &path)) size = GetFileSizeOf(path.c_str());
  if (size <= 0) return Reply(session, "Unable to access specified file.\n");
  session->textSize = size;
  session->nextOutput = path;
  session->outputState = FSO_OPEN_FILE;
  PumpFileserverOutput(session);
}

void CloseFileserverWindow(DccChatSession* session) {
  // SendMessage returns only after the window has handled the close, so treat the session as
  // possibly gone afterwards and do not use it.
  if (session->window != nullptr && IsWindow(session->window)) SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The words of a command line split at blanks: the command word and at most ten arguments.
std::vector<std::string> SplitCommand(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (words.size() <= static_cast<size_t>(kArgumentsMax)) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // For the last word end is npos; the next search from there finds nothing and ends the loop.
    at = end;
  }
  return words;
}

// Changes only A to Z, independent of the locale. RunFileserverCommand applies it to the command
// word alone, so options such as "/w" must be typed in lower case.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Steps of the output pump; each returns false when a send fell short.
bool SendPrompt(DccChatSession* session) {
  std::string line = "[" + PeerFolder(session, session->currentDir) + "]\n";
  if (!SendFileserverText(session, line.c_str())) return false;
  session->outputState = FSO_IDLE;
  // The local window shows the full path, while the peer gets only the part below the home folder.
  PrintToWindow(session->window, "[" + session->currentDir + "]", gColourInfo);
  return true;
}

bool SendTextLines(DccChatSession* session) {
  char line[kTextLineMax + 2];
  // fgets takes at most 254 characters here, so a line of 300 goes out as two lines of 254 and 46,
  // each counted towards the page.
  while (session->textFile != nullptr && std::fgets(line, kTextLineMax + 1, session->textFile) != nullptr) {
    if (line[0] == '\0') continue;
    // Kept in nextOutput because the file position has already moved on: if this send is refused,
    // FSO_RESEND_LINE sends the line from there.
    session->nextOutput = line;
    if (session->nextOutput.back() != '\n') session->nextOutput += '\n';
    // Counted before the send, so the resend step must not count the line again.
    ++session->linesSent;
    if (!SendFileserverText(session, session->nextOutput.c_str())) {
      session->outputState = FSO_RESEND_LINE;
      return false;
    }
    if (session->linesSent >= session->linesPerPage) {
      session->linesSent = 0;
      session->outputState = FSO_PAGE_PROMPT;
      return true;
    }
  }
  CloseTextFile(session);
  session->outputState = FSO_PROMPT;
  return true;
}

bool SendPagePrompt(DccChatSession* session) {
  char line[100];
  if (session->textSize < 1 || session->textFile == nullptr) {
    std::snprintf(line, sizeof line, "['C' for more, 'S' to stop]\n");
  } else {
    long long position = std::ftell(session->textFile);
    // The share comes from the file position: 500 of 2000 bytes read shows 25%.
    std::snprintf(line, sizeof line, "[%lld%% read, 'C' for more, 'S' to stop]\n", position * 100 / session->textSize);
  }
  if (!SendFileserverText(session, line)) return false;
  session->outputState = FSO_WAIT_MORE;
  return true;
}

bool SendListing(DccChatSession* session) {
  while (session->outputLines != nullptr) {
    if (session->outputLines->text[0] != '\0' && !SendFileserverText(session, session->outputLines->text)) return false;
    // A line leaves the list only once SendFileserverText has accepted it; a refused line stays at
    // the head for the next call.
    session->outputLines = ListPopFront(session->outputLines);
  }
  session->outputState = FSO_IDLE;
  return true;
}

}  // namespace

// Returns 1 and fills path for a plain file of the current folder, or 0 with path untouched.
// Folder parts in the name are dropped first, so only the current folder is searched.
int ResolveFileserverFile(const DccChatSession* session, const std::string& name, std::string* path) {
  std::string bare = BareFileName(name);
  if (bare.empty() || bare == kDirInfoName) return 0;
  std::string folder = session->currentDir;
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::string entry = FindEntryAnyCase(session->currentDir, bare.substr(0, kPathPartMax), false);
  // Tested again on the entry found, because the match ignoring case can turn "DIRINFO.SRV" into
  // the hidden name.
  if (entry.empty() || CompareNoCase(entry.c_str(), kDirInfoName) == 0) return 0;
  std::string candidate = folder + entry;
  if (!InsideHome(session, candidate)) return 0;
  *path = candidate;
  return 1;
}

// A result of 1 means the text has been taken over, even if its tail waits in unsent, so the
// caller may move to its next state. A result of 0 means none of it went and the caller must offer
// the same text again. Errors and a full socket buffer look alike here.
int SendFileserverText(DccChatSession* session, const char* text) {
  if (!session->unsent.empty()) return 0;  // what a partial send left goes first
  size_t length = std::strlen(text);
  size_t sent = 0;
  while (sent < length) {
    int count = send(static_cast<SOCKET>(session->socket), text + sent, static_cast<int>(length - sent), 0);
    if (count <= 0) break;
    sent += static_cast<size_t>(count);
  }
  if (sent == length) return 1;
  if (sent == 0) return 0;  // nothing went: the step is repeated on the next write event
  session->unsent.assign(text + sent);  // part went: the rest waits for the write event, never sent twice
  return 1;
}

void PumpFileserverOutput(DccChatSession* session) {
  // Checked before any field is read, since a write event may come for a session that no longer
  // exists.
  if (!IsDccChatSession(session)) return;
  if (!session->fileserver) {
    SendDccChatPending(session);
    return;
  }
  if (session->socket == -1) return;
  if (session->outputState < 1) {
    session->outputState = FSO_IDLE;
    return;
  }
  if (!FlushUnsent(session)) return;
  // Runs on through the states while the socket keeps up: one call can send the banner, the usage
  // line and the prompt and then stop at idle. A step changes outputState only after its text was
  // accepted, so returning early repeats that step later.
  while (session->unsent.empty()) {
    switch (session->outputState) {
      case FSO_BANNER: {
        std::string banner = "Wyst " + gVersion + " Fileserver\n";
        if (!SendFileserverText(session, banner.c_str())) return;
        session->outputState = session->nextOutput.empty() ? FSO_USAGE : FSO_OPEN_FILE;
        break;
      }
      case FSO_USAGE:
        if (!SendFileserverText(session, "Use: cd dir ls get read help quit\n")) return;
        session->outputState = FSO_PROMPT;
        break;
      case FSO_OPEN_FILE:
        CloseTextFile(session);
        session->textFile = OpenFileNoWait(session->nextOutput.c_str(), "r");
        // A failed open is reported only in the local window. With textFile null, the reading step
        // ends at once and the peer gets the folder prompt.
        if (session->textFile == nullptr)
          PrintToWindow(session->window, "[error opening file " + session->nextOutput + "]", gColourInfo);
        session->linesSent = 0;
        session->outputState = FSO_READ_LINES;
        break;
      case FSO_RESEND_LINE:
        if (!SendFileserverText(session, session->nextOutput.c_str())) return;
        // SendTextLines left before its own end-of-page test, so that test is made here for the
        // resent line.
        if (session->linesSent < session->linesPerPage) {
          session->outputState = FSO_READ_LINES;
        } else {
          session->linesSent = 0;
          session->outputState = FSO_PAGE_PROMPT;
        }
        break;
      case FSO_READ_LINES:
        if (!SendTextLines(session)) return;
        break;
      case FSO_PENDING_REPLY:
        if (!SendFileserverText(session, session->nextOutput.c_str())) return;
        session->outputState = FSO_IDLE;
        break;
      case FSO_LISTING:
        if (!SendListing(session)) return;
        break;
      case FSO_PAGE_PROMPT:
        if (!SendPagePrompt(session)) return;
        break;
      case FSO_PROMPT:
        if (!SendPrompt(session)) return;
        break;
      default:  // FSO_IDLE, FSO_WAIT_MORE
        return;
    }
  }
}

void RunFileserverCommand(DccChatSession* session) {
  // A line typed while output is still running is dropped, so a command cannot overwrite
  // nextOutput or outputLines halfway.
  if (session->outputState != FSO_IDLE && session->outputState != FSO_WAIT_MORE) return;
  std::vector<std::string> words = SplitCommand(session->line);
  if (words.empty()) return;
  std::string command = Lower(words[0]);
  // At the page prompt any word but "c" means stop: typing "dir" there closes the file and shows
  // the prompt but lists nothing.
  if (session->outputState == FSO_WAIT_MORE) {
    if (command == "c") {
      session->outputState = FSO_READ_LINES;
    } else {
      CloseTextFile(session);
      session->outputState = FSO_PROMPT;
    }
    PumpFileserverOutput(session);
    return;
  }
  words[0] = command;
  // Matching the first two letters lets "cd.." arrive at ChangeFolder as a single word.
  if (command.compare(0, 2, "cd") == 0) ChangeFolder(session, words);
  else if (command == "dir") ListFolder(session, words, false);
  else if (command == "ls") ListFolder(session, words, true);
  else if (command == "get") GetFile(session, words);
  else if (command == "read") ReadTextFile(session, words);
  else if (command == "help" || command == "?") Reply(session, "Use: cd dir ls get read help exit\n");
  else if (command == "bye" || command == "exit" || command == "quit") CloseFileserverWindow(session);
  else Reply(session, "Invalid command.\n");
}

// Builds the complete listing in session->outputLines for SendListing to send. Returns 0 when a
// list node cannot be added; the partial lists are freed then and outputLines stays null.
int ListFileserverDirectory(DccChatSession* session, const std::string& folder, const std::string& mask) {
  ListFree(session->outputLines);
  session->outputLines = nullptr;
  if (!InsideHome(session, folder)) return 1;  // nothing outside the home folder is listed
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  bool atHome = folder == session->homeDir;
  Linklist entries = nullptr;
  // entries changes only on success, so after a failure it still names the list that has to be
  // freed.
  auto add = [&](const std::string& text) {
    Linklist added = ListAdd(entries, text.c_str(), LIST_SORTED, 0);
    if (added == nullptr) return false;
    entries = added;
    return true;
  };
  if (!atHome && !add(session->wide ? std::string("..") : std::string("..\n"))) return 0;
  for (const FoundFile& found : FindFiles(folder, mask.c_str())) {
    // A line feed inside a name would split its entry into two lines for the peer. ChangeFolder
    // refuses such names too.
    if (HasControlBytes(found.name) || found.name == kDirInfoName) continue;
    // Only links need their own check, as the folder holding the other entries has already passed.
    if (found.link && !InsideHome(session, base + found.name)) continue;
    std::string entry = found.name;
    if (!found.directory && !session->wide) {
      // Pads to 23 characters so the sizes line up on the right: "readme.txt" with "500b" gets
      // nine blanks in all. A longer name still keeps two blanks before its size.
      std::string size = SizeText(session, found.size);
      entry += "  ";
      while (entry.size() + size.size() < static_cast<size_t>(kListNameWidth)) entry += ' ';
      entry += size;
    }
    if (!session->wide) entry += '\n';
    if (!add(entry)) {
      ListFree(entries);
      return 0;
    }
  }
  if (session->wide) {
    Linklist rows = nullptr;
    std::string row;
    int inRow = 0;
    bool ok = true;
    for (ListNode* node = entries; node != nullptr && ok; node = node->next) {
      std::string name = node->text;
      // Each name fills at least 15 characters, with two blanks between columns. Five columns of
      // short names make a row of 5 * 15 + 4 * 2 = 83 characters.
      if (name.size() < static_cast<size_t>(kWideNameWidth)) name.append(kWideNameWidth - name.size(), ' ');
      row += name;
      if (++inRow == session->wideColumns) {
        row += '\n';
        Linklist added = ListAdd(rows, row.c_str(), LIST_APPEND, 0);
        ok = added != nullptr;
        if (ok) rows = added;
        row.clear();
        inRow = 0;
      } else {
        row += "  ";
      }
    }
    // The last row may be only partly filled and would be lost without this step.
    if (ok && inRow > 0) {
      Linklist added = ListAdd(rows, (row + "\n").c_str(), LIST_APPEND, 0);
      ok = added != nullptr;
      if (ok) rows = added;
    }
    ListFree(entries);
    if (!ok) {
      ListFree(rows);
      return 0;
    }
    entries = rows;
  }
  // Header and end line are added after sorting, which would otherwise move them in among the
  // names.
  Linklist withEnd = ListAdd(entries, "End of list.\n", LIST_APPEND, 0);
  if (withEnd == nullptr) {
    ListFree(entries);
    return 0;
  }
  // base ends in "/", so the mask follows directly: at home with "*.*" the header reads "[\*.*]".
  std::string header = "[" + PeerFolder(session, base) + mask + "]\n";
  Linklist withHeader = ListPushFront(withEnd, header.c_str(), 0, 0);
  if (withHeader == nullptr) {
    ListFree(withEnd);
    return 0;
  }
  session->outputLines = withHeader;
  return 1;
}
