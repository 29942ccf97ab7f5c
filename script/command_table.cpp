// The one table of built-in command words and the dispatch of a command word to its row.
#include "commands/dcc_commands.h"
#include "commands/dde.h"
#include "commands/drawcmds.h"
#include "commands/handlers.h"
#include "commands/sounds.h"
#include "commands/binvars.h"
#include "commands/fileaccess.h"
#include "commands/filecmds.h"
#include "commands/handlers.h"
#include "commands/scriptcmds.h"
#include "commands/sockets.h"
#include "commands/output.h"
#include "commands/play.h"
#include "commands/wincmds.h"
#include "commands/buffercmds.h"
#include "commands/customwin.h"
#include "commands/users.h"
#include "commands/xfercmds.h"
#include "script/interp.h"
#include "script/interp_commands.h"
#include "script/row_cache.h"
#include "script/texthelpers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

// Rows grouped by first letter in the order of testing; keep each group together. Words without a row
// go to PassCommandToServer.
const CommandRow kCommandRows[] = {
    // a
    {"action", CmdMe, 0, 0},
    {"abook", CmdAbook, 0, 0},
    {"alias", CmdAlias, 0, 0},
    {"ame", CmdAmsg, 0, 0},
    {"amsg", CmdAmsg, 0, 0},
    {"auser", CmdAuser, 0, 0},
    {"auto", CmdAuto, 0, 0},
    {"aline", CmdAline, LCK_ADD, 0},
    // b
    {"ban", CmdBan, 0, 0},
    {"beep", CmdBeep, 0, 0},
    {"bread", CmdBread, 0, 0},
    {"bset", CmdBset, 0, 0},
    {"bwrite", CmdBwrite, 0, 0},
    {"background", CmdBackground, 0, 0},
    // c
    {"channel", CmdChannel, 0, 0},
    {"copy", CmdCopy, 0, 0},
    {"clear", CmdClear, 0, 0},
    {"clearall", CmdClear, 0, CRF_NO_WINDOW},
    {"close", CmdClose, 0, 0},
    {"closemsg", CmdClosemsg, 0, 0},
    {"clipboard", CmdClipboard, 0, 0},
    {"cline", CmdAline, LCK_COLOUR, 0},
    {"ctcp", CmdCtcp, 0, 0},
    {"ctcpreply", CmdCtcpreply, 0, 0},
    {"ctcps", CmdEvents, 1, 0},
    {"creq", CmdCreq, 0, 0},
    // d
    {"dcc", CmdDcc, 0, 0},
    {"dccserver", CmdDccserver, 0, 0},
    {"dde", CmdDde, 0, 0},
    {"ddeserver", CmdDdeserver, 0, 0},
    {"dec", CmdInc, 0, 0},
    {"debug", CmdDebug, 0, 0},
    {"describe", CmdDescribe, 0, 0},
    {"disable", CmdEnable, 0, 0},
    {"disconnect", CmdDisconnect, 0, 0},
    {"dlevel", CmdDlevel, 0, 0},
    {"dline", CmdAline, LCK_DELETE, 0},
    {"dns", CmdDns, 0, 0},
    {"drawcopy", CmdDrawcopy, 0, 0},
    {"drawdot", CmdDrawline, DSH_DOT, 0},
    {"drawfill", CmdDrawline, DSH_FILL, 0},
    {"drawline", CmdDrawline, DSH_LINE, 0},
    {"drawpic", CmdDrawpic, 0, 0},
    {"drawrect", CmdDrawline, DSH_RECT, 0},
    {"drawscroll", CmdDrawscroll, 0, 0},
    {"drawtext", CmdDrawtext, 0, 0},
    {"dqwindow", CmdDqwindow, 0, 0},
    // e
    {"ebeeps", CmdEbeeps, 0, 0},
    {"echo", CmdEcho, 0, 0},
    {"enable", CmdEnable, 1, 0},
    {"events", CmdEvents, 0, 0},
    {"editbox", CmdEditbox, 0, 0},
    {"exit", CmdExit, 0, 0},
    // f
    {"flushini", CmdFlushini, 0, 0},
    {"flush", CmdFlush, 0, 0},
    {"flood", CmdFlood, 0, 0},
    {"font", CmdFont, 0, 0},
    {"filter", CmdFilter, 0, 0},
    {"flash", CmdFlash, 0, 0},
    {"finger", CmdFinger, 0, 0},
    {"fserve", CmdFserve, 0, 0},
    {"fsend", CmdFsend, 0, 0},
    // g
    {"groups", CmdGroups, 0, 0},
    {"goto", CmdGoto, 0, 0},
    {"guser", CmdGuser, 0, 0},
    // h
    {"halt", CmdHalt, 0, 0},
    {"haltdef", CmdHaltdef, 0, 0},
    {"help", CmdHelp, 0, 0},
    // i
    {"ial", CmdIal, 0, 0},
    {"identd", CmdIdentd, 0, 0},
    {"ignore", CmdIgnore, 0, 0},
    {"inc", CmdInc, 1, 0},
    {"iline", CmdAline, LCK_INSERT, 0},
    // j
    {"join", CmdJoin, 0, 0},
    // l
    {"leave", CmdPart, 0, 0},
    {"linesep", CmdLinesep, 0, 0},
    {"list", CmdList, 0, 0},
    {"load", CmdLoad, 0, 0},
    {"loadbuf", CmdLoadbuf, 0, 0},
    {"log", CmdLog, 0, 0},
    // m
    {"me", CmdMe, 0, 0},
    {"mkdir", CmdMkdir, 0, 0},
    {"msg", CmdMsg, 0, 0},
    // n
    {"nick", CmdNick, 0, 0},
    {"notice", CmdNotice, 0, 0},
    {"notify", CmdNotify, 0, 0},
    // o
    {"omsg", CmdOmsg, 0, 0},
    {"onotice", CmdOmsg, 0, 0},
    // p
    {"part", CmdPart, 0, 0},
    {"partall", CmdPartall, 0, 0},
    {"perform", CmdPerform, 0, 0},
    {"play", CmdPlay, 0, 0},
    {"pop", CmdPop, 0, 0},
    {"pdcc", CmdPdcc, 0, 0},
    {"protect", CmdProtect, 0, 0},
    // q
    {"query", CmdMsg, 0, 0},
    {"quote", CmdRaw, 0, 0},
    {"quit", CmdQuit, 0, 0},
    // r
    {"raw", CmdRaw, 0, 0},
    {"reload", CmdLoad, 1, 0},
    {"remini", CmdWriteini, 1, 0},
    {"remote", CmdEvents, 2, 0},
    {"remove", CmdRemove, 0, 0},
    {"rename", CmdRename, 0, 0},
    {"resetidle", CmdResetidle, 0, 0},
    {"return", CmdReturn, 0, 0},
    {"rmdir", CmdMkdir, 1, 0},
    {"run", CmdRun, 0, 0},
    {"rlevel", CmdRlevel, 0, 0},
    {"rline", CmdAline, LCK_REPLACE, 0},
    {"renwin", CmdRenwin, 0, 0},
    {"ruser", CmdRuser, 0, 0},
    // s
    {"savebuf", CmdSavebuf, 0, 0},
    {"say", CmdSay, 0, 0},
    {"server", CmdServer, 0, 0},
    {"set", CmdSet, 0, 0},
    {"sound", CmdSound, 0, 0},
    {"speak", CmdSpeak, 0, 0},
    {"splay", CmdSplay, 0, 0},
    {"sline", CmdAline, LCK_SELECT, 0},
    {"showwyst", CmdShowwyst, 0, 0},
    {"strip", CmdStrip, 0, 0},
    {"sreq", CmdSreq, 0, 0},
    {"save", CmdSave, 0, 0},
    {"saveini", CmdSaveini, 0, 0},
    {"sockaccept", CmdSockaccept, 0, 0},
    {"sockclose", CmdSockclose, 0, 0},
    {"socklisten", CmdSocklisten, 0, 0},
    {"sockmark", CmdSockmark, 0, 0},
    {"sockopen", CmdSockopen, 0, 0},
    {"sockread", CmdSockread, 0, 0},
    {"sockrename", CmdSockrename, 0, 0},
    {"sockwrite", CmdSockwrite, 0, 0},
    // t
    {"timer", CmdTimer, 0, CRF_PREFIX},
    {"timestamp", CmdTimestamp, 0, 0},
    {"titlebar", CmdTitlebar, 0, 0},
    // u
    {"url", CmdUrl, 0, 0},
    {"unset", CmdUnset, 0, 0},
    {"unsetall", CmdUnset, 0, CRF_NO_WORK2},
    {"ulist", CmdUlist, 0, 0},
    {"unload", CmdUnload, 0, 0},
    {"updatenl", CmdUpdatenl, 0, 0},
    {"uwho", CmdAbook, 0, 0},
    // w
    {"wavplay", CmdSplay, 0, 0},
    {"winhelp", CmdHelp, 1, 0},
    {"write", CmdWrite, 0, 0},
    {"writeini", CmdWriteini, 0, 0},
    {"window", CmdWindow, 0, 0},
};
// Signed, because GetCommandIndex counts down from it until the index is below zero.
const int kCommandRowCount = static_cast<int>(std::size(kCommandRows));

namespace {

// Where the rows of each first letter lie in kCommandRows. A start and a count describe them only
// while the rows of one letter stand together: a row placed outside its group would stretch the
// distance but not the count, so the scan would run into other letters and miss the last rows.
struct CommandIndex {
  std::array<int, 256> first{};
  // Stays 0 for a byte that begins no row, so the 0 in first is then never followed to row 0.
  std::array<int, 256> count{};
};

// The index is built on the first call and kept for the rest of the run; the table is constant, so
// it never needs rebuilding.
const CommandIndex& GetCommandIndex() {
  static const CommandIndex index = [] {
    CommandIndex built;
    // Going from the last row to the first lets each earlier row overwrite first, which ends at
    // the lowest index of the letter. The a rows are 0 to 7, giving first 0 and count 8; the b
    // rows follow with first 8 and count 6.
    for (int i = kCommandRowCount - 1; i >= 0; --i) {
      // Without the cast a char above 127 could be negative and index outside the arrays.
      auto key = static_cast<unsigned char>(kCommandRows[i].word[0]);
      built.first[key] = i;
      ++built.count[key];
    }
    return built;
  }();
  return index;
}

// The d words beginning with "draw" are tested only for words whose second letter is "r"; the s words
// beginning with "so" (sock words, sound) only for words whose second letter is "o".
bool InSubChain(const char* word, const char* rowWord) {
  // The word must not be empty. For a word of one letter, second is the closing NUL, which counts
  // as a letter other than "r" or "o".
  char first = FoldLower(word[0]);
  char second = FoldLower(word[1]);
  // Both sides must agree: "drawdot" is tested only against the "draw" rows, "dcc" only against
  // the other d rows. A new row such as "drop" could not be reached, because a word with "r"
  // second skips every row that does not begin with "draw".
  if (first == 'd') return (second == 'r') == (std::strncmp(rowWord, "draw", 4) == 0);
  if (first == 's') return (second == 'o') == (std::strncmp(rowWord, "so", 2) == 0);
  return true;
}

}  // namespace

namespace {

// The first row the word reaches, by scanning its first letter's rows in testing order; -1 for none.
int ScanCommandRows(const char* word) {
  char first = FoldLower(word[0]);
  // An empty word ends here too, since NUL sorts below "a", and so does a word still bearing "/"
  // or ".". The letters shut out have no rows; a first row for k, v, x, y or z needs this test
  // widened as well.
  if (first < 'a' || first > 'w' || first == 'k' || first == 'v') return -1;
  const CommandIndex& index = GetCommandIndex();
  int start = index.first[static_cast<unsigned char>(first)];
  // The first match wins, so the order of rows within a letter matters wherever a prefix row could
  // also match a longer word.
  for (int i = start; i < start + index.count[static_cast<unsigned char>(first)]; ++i) {
    const CommandRow& row = kCommandRows[i];
    if (!InSubChain(word, row.word)) continue;
    // A prefix row matches whatever follows its word: "timer5" reaches the "timer" row.
    // "timestamp" does not begin with "timer", so it passes on to its own row. Other rows need the
    // whole word, in either case.
    bool matches = (row.flags & CRF_PREFIX) ? StartsWithNoCase(word, row.word) : EqualsNoCase(word, row.word);
    if (matches) return i;
  }
  return -1;
}

// Worked out once from the table, so a longer new word is taken into account by itself. With the
// present rows it is 10, from words such as "sockaccept".
std::size_t LongestCommandWord() {
  static const std::size_t longest = [] {
    std::size_t built = 0;
    for (int i = 0; i < kCommandRowCount; ++i) built = std::max(built, std::strlen(kCommandRows[i].word));
    return built;
  }();
  return longest;
}

// Shared by all lookups. ScanCommandRows depends on nothing but the word and the constant table,
// so an index found for a word stays right for the whole run.
RowCache gCommandRowCache;

}  // namespace

// Null tells the caller that no row fits; RunRow in dispatch.cpp then passes the command to the
// server. The word must come without its leading "/" and ".", which RunBuiltIn and
// BuildNextStarArgs take off. The row belongs to the static table and must not be freed.
const CommandRow* FindCommandRow(const char* word) {
  // The length passed is one more than the longest row word, so 11 at present.
  int index = CachedRowIndex(gCommandRowCache, word, LongestCommandWord() + 1, ScanCommandRows);
  return index < 0 ? nullptr : &kCommandRows[index];
}

// Counts the command word too: "msg nick hi" gives 3. It relies on the null that ends the vector,
// which SplitCommandWords and BuildNextStarArgs write.
int CountCallWords(const CommandCall& call) {
  int count = 0;
  while (call.words[count] != nullptr) ++count;
  return count;
}
