// The one table of identifier names: which handler answers a $name, tested by first character.
#include "commands/binvars.h"
#include "commands/sockets.h"
#include "script/evaluate.h"
#include "script/ident_handlers.h"
#include "commands/scriptcmds.h"
#include "script/ident_answers.h"
#include "script/row_cache.h"
#include "script/texthelpers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

// Rows grouped by first character in the order of testing; keep each group together.
const IdentRow kIdentRows[] = {
    // ?
    {"?", IdentQuestion, 0, 0},
    // a
    {"abs(", IdentAbs, 0, 0},
    {"acos(", IdentMath, 4, 0},
    {"active", IdentActive, 0, 0},
    {"adate", IdentAdate, 0, 0},
    {"address(", IdentAddressMask, 0, 0},
    {"address", IdentAddress, 0, IRF_NOT_IN_EVENT},
    {"addtok(", IdentAddtok, 0, 0},
    {"alias(", IdentAlias, 0, 0},
    {"appactive", IdentAnswer, IA_APPACTIVE, IRF_WHOLE},
    {"asc(", IdentAsc, 0, 0},
    {"asctime(", IdentAsctime, 0, 0},
    {"asin(", IdentMath, 2, 0},
    {"atan(", IdentMath, 6, 0},
    {"away", IdentAnswer, IA_AWAY, IRF_WHOLE},
    // b
    {"bits", IdentAnswer, IA_BITS, IRF_WHOLE},
    {"bvar(", IdentBvar, 0, 0},
    // c
    {"calc(", IdentCalc, 0, 0},
    {"cb", IdentCb, 0, 0},
    {"chan(", IdentChannel, 0, 0},
    {"channel(", IdentChannel, 0, 0},
    {"chan", IdentChan, 0, IRF_NOT_IN_EVENT},
    {"chat(", IdentChat, 0, 0},
    {"chr(", IdentChr, 0, 0},
    {"click(", IdentClick, 0, 0},
    {"colour(", IdentColour, 0, 0},
    {"comchan(", IdentComchan, 0, 0},
    {"cos(", IdentMath, 3, 0},
    {"count(", IdentCount, 0, 0},
    {"creq", IdentAnswer, IA_CREQ, IRF_WHOLE},
    {"cr", IdentCr, 0, 0},
    {"ctime", IdentCtime, 0, 0},
    // d
    {"date", IdentDate, 0, 0},
    {"daylight", IdentDaylight, 0, 0},
    {"day", IdentDay, 0, 0},
    {"ddename", IdentDdename, 0, 0},
    {"deltok(", IdentDeltok, 0, 0},
    {"dir", IdentFileDialog, 2, 0},
    {"dlevel", IdentAnswer, IA_DLEVEL, 0},
    {"duration(", IdentDuration, 0, 0},
    // e
    {"editbox(", IdentEditbox, 0, 0},
    {"email", IdentAnswer, IA_EMAIL, 0},
    {"exists(", IdentExists, 0, 0},
    // f: $false matches on its first four letters
    {"fals", IdentAnswer, IA_FALSE, 0},
    {"filtered", IdentAnswer, IA_FILTERED, 0},
    {"finddir(", IdentFindfile, 1, 0},
    {"findfile(", IdentFindfile, 0, 0},
    {"fline(", IdentFline, 0, 0},
    {"findtok(", IdentFindtok, 0, 0},
    // "file" also meets $filename, which the handler passes on
    {"file", IdentFileDialog, 0, 0},
    {"fserv(", IdentChat, 1, 0},
    {"fulldate", IdentFulldate, 0, 0},
    // g
    {"get(", IdentGet, 0, 0},
    {"getdir", IdentGetdir, 0, 0},
    {"getdot(", IdentGetdot, 0, 0},
    {"gettok(", IdentGettok, 0, 0},
    {"group(", IdentGroup, 0, 0},
    // h: $highlight matches on its first eight letters
    {"hash(", IdentHash, 0, 0},
    {"height(", IdentHeight, 0, 0},
    {"hfile", IdentFileDialog, 1, 0},
    {"highligh", IdentAnswer, IA_HIGHLIGHT, 0},
    {"hnick(", IdentChannelNick, 5, 0},
    {"host", IdentHost, 0, 0},
    // i
    {"ial", IdentAnswer, IA_IAL, IRF_WHOLE},
    {"ial(", IdentIal, 0, 0},
    {"ialchan(", IdentIalchan, 0, 0},
    {"idle", IdentIdle, 0, 0},
    {"iif(", IdentIif, 0, 0},
    {"ignore(", IdentIgnore, 0, 0},
    {"inmidi", IdentAnswer, IA_INMIDI, 0},
    {"inpoly(", IdentInrect, 1, 0},
    {"inrect(", IdentInrect, 0, 0},
    {"instok(", IdentInstok, 0, 0},
    {"int(", IdentInt, 0, 0},
    {"inwave", IdentAnswer, IA_INWAVE, 0},
    {"ip", IdentIp, 0, IRF_WHOLE},
    {"isalias(", IdentIsalias, 0, 0},
    {"isdde(", IdentIsdde, 0, 0},
    {"ifmatch", IdentAnswer, IA_IFMATCH, IRF_WHOLE},
    // l
    {"left(", IdentLeft, 0, 0},
    {"len(", IdentLen, 0, 0},
    {"level(", IdentLevel, 0, 0},
    {"lf", IdentLf, 0, IRF_WHOLE},
    {"line(", IdentLine, 0, 0},
    {"lines(", IdentLines, 0, 0},
    {"link(", IdentLink, 0, 0},
    {"lof(", IdentLof, 0, 0},
    {"log(", IdentMath, 7, 0},
    {"logdir", IdentLogdir, 0, 0},
    {"longip(", IdentLongip, 0, 0},
    {"lower(", IdentLower, 0, 0},
    {"ltimer", IdentLtimer, 0, IRF_WHOLE},
    // m
    {"maddress(", IdentUlist, 0, 0},
    {"matchtok(", IdentMatchtok, 0, 0},
    {"mask(", IdentMask, 0, 0},
    {"me", IdentMe, 0, 0},
    {"mid(", IdentMid, 0, 0},
    {"mididir", IdentMididir, 0, 0},
    {"mouse.", IdentMouse, 0, 0},
    // n
    {"nick(", IdentChannelNick, 0, 0},
    {"nick", IdentNick, 0, IRF_NOT_IN_EVENT},
    {"nofile(", IdentNofile, 0, 0},
    {"nhnick(", IdentChannelNick, 6, 0},
    {"nopath(", IdentNopath, 0, 0},
    {"nopnick(", IdentChannelNick, 2, 0},
    {"notify(", IdentNotify, 0, 0},
    {"null", IdentAnswer, IA_NULL, 0},
    {"nvnick(", IdentChannelNick, 4, 0},
    // o
    {"online", IdentOnline, 0, 0},
    {"opnick(", IdentChannelNick, 1, 0},
    {"os", IdentAnswer, IA_OS, IRF_WHOLE},
    // p
    {"pic(", IdentPic, 0, 0},
    {"pnick", IdentPnick, 0, 0},
    {"pos(", IdentPos, 0, 0},
    {"portfree(", IdentPortfree, 0, 0},
    {"port", IdentAnswer, IA_PORT, IRF_WHOLE},
    {"puttok(", IdentPuttok, 0, 0},
    // r
    // q
    {"query(", IdentQuery, 0, 0},
    {"r(", IdentRand, 0, 0},
    {"rand(", IdentRand, 0, 0},
    {"readn", IdentAnswer, IA_READN, 0},
    {"remove(", IdentRemove, 0, 0},
    {"remtok(", IdentRemtok, 0, 0},
    {"replace(", IdentReplace, 0, 0},
    {"reptok(", IdentReptok, 0, 0},
    {"result", IdentAnswer, IA_RESULT, 0},
    {"rgb(", IdentRgb, 0, 0},
    {"right(", IdentRight, 0, 0},
    {"round(", IdentRound, 0, 0},
    // s
    {"shortfn(", IdentShortfn, 0, 0},
    {"script", IdentScript, 0, 0},
    {"sdir", IdentFileDialog, 3, 0},
    {"send(", IdentSend, 0, 0},
    {"server(", IdentServer, 0, 0},
    {"server", IdentAnswer, IA_SERVER, 0},
    {"show", IdentAnswer, IA_SHOW, IRF_WHOLE},
    {"sin(", IdentMath, 1, 0},
    {"sline(", IdentSline, 0, 0},
    {"snick(", IdentSnick, 0, 0},
    {"snicks", IdentSnicks, 0, 0},
    {"snotify", IdentSnotify, 0, 0},
    {"sock(", IdentSock, 0, 0},
    {"sqrt(", IdentMath, 8, 0},
    {"sreq", IdentAnswer, IA_SREQ, IRF_WHOLE},
    {"str(", IdentStr, 0, 0},
    {"strip(", IdentStrip, 0, 0},
    // t
    {"tan(", IdentMath, 5, 0},
    {"ticks", IdentTicks, 0, 0},
    {"timestamp", IdentTimestamp, 0, 0},
    {"timer(", IdentTimer, 0, 0},
    {"timezone", IdentTimezone, 0, 0},
    {"time", IdentTime, 0, 0},
    {"titlebar", IdentAnswer, IA_TITLEBAR, 0},
    {"token(", IdentGettok, 1, 0},
    {"true", IdentAnswer, IA_TRUE, 0},
    // u
    {"ulist(", IdentUlist, 0, 0},
    {"upper(", IdentUpper, 0, 0},
    {"url(", IdentUrl, 0, 0},
    {"url", IdentAnswer, IA_URL, 0},
    {"usermode", IdentAnswer, IA_USERMODE, 0},
    // v
    {"version", IdentAnswer, IA_VERSION, 0},
    {"vnick(", IdentChannelNick, 3, 0},
    // w
    {"wavedir", IdentWavedir, 0, 0},
    {"width(", IdentWidth, 0, 0},
    {"wildtok(", IdentMatchtok, 1, 0},
    {"window(", IdentWindow, 0, 0},
    {"wystdir", IdentWystdir, 0, 0},
    {"wystini", IdentWystini, 0, 0},
};
// Kept as an int because GetIdentIndex counts down and stops once i drops below 0; a std::size_t
// can never be negative, so that loop would not end. The count comes from the array itself, so
// adding a row needs no second edit.
const int kIdentRowCount = static_cast<int>(std::size(kIdentRows));

namespace {

// First row and row count of each first character, built once.
struct IdentIndex {
  // Position in kIdentRows of the lowest row for the character. It is also 0 for a character that
  // has no rows, so read it only together with count.
  std::array<int, 256> first{};
  // Zero for a character without rows, which ends the scan before it tests anything. Together with
  // first it describes one unbroken run: a row placed away from its group would raise the count
  // without joining the run, and the scan would then test rows of another character and miss some
  // of its own.
  std::array<int, 256> count{};
};

// The tables are filled during the first lookup, and the language runs that initializer once even
// if several threads arrive together. Later calls only hand out the reference.
const IdentIndex& GetIdentIndex() {
  static const IdentIndex index = [] {
    IdentIndex built;
    // Walking backwards makes the last write to first the lowest position. The two b rows sit at
    // 15 and 16, so first['b'] becomes 16 and then 15 while count['b'] reaches 2, and the scan
    // covers exactly 15 and 16.
    for (int i = kIdentRowCount - 1; i >= 0; --i) {
      // Plain char may be signed; without the cast a byte of 128 or more could become a negative
      // index into the arrays.
      auto key = static_cast<unsigned char>(kIdentRows[i].name[0]);
      built.first[key] = i;
      ++built.count[key];
    }
    return built;
  }();
  return index;
}

}  // namespace

namespace {

// The first row the text matches, by scanning its first character's rows in testing order; -1 for none.
int ScanIdentRows(const char* name) {
  // The row names are written in lower case, so only the typed character needs folding: $Chan and
  // $chan go to the same group. The cast matches the one used when the index was built.
  auto key = static_cast<unsigned char>(FoldLower(name[0]));
  const IdentIndex& index = GetIdentIndex();
  int first = index.first[key];
  for (int i = first; i < first + index.count[key]; ++i) {
    const IdentRow& row = kIdentRows[i];
    // A whole-word row must equal the complete text, while the others need only be its beginning.
    // So "ial" can stand before "ial(" and "ialchan(" without taking their calls, and "ip" does
    // not answer a longer word that starts with those letters.
    bool matches = (row.flags & IRF_WHOLE) ? EqualsNoCase(name, row.name) : StartsWithNoCase(name, row.name);
    // The first match wins, so a longer name has to stand before a shorter one that begins it.
    // With "day" ahead of "daylight", $daylight would go to the day handler with "light" left
    // over. For "chan(#x)" the scan starts at row 17, passes "calc(" and "cb", and returns 19.
    if (matches) return i;
  }
  return -1;
}

// Length of the longest row name, at present 9 characters as in "appactive" and "timestamp".
// FindIdentRow adds one because a whole-word row must also see whether the text goes on: nine
// characters alone could not tell "appactive" from a longer word that starts with it.
std::size_t LongestIdentName() {
  static const std::size_t longest = [] {
    std::size_t built = 0;
    for (int i = 0; i < kIdentRowCount; ++i) built = std::max(built, std::strlen(kIdentRows[i].name));
    return built;
  }();
  return longest;
}

// Shared by all lookups made through FindIdentRow. An index kept here must depend on the name
// alone, which is why ScanIdentRows knows nothing of events and the event rule is applied after
// the cache has answered.
RowCache gIdentRowCache;

}  // namespace

// Returns a pointer into kIdentRows, which stays valid for the whole run and must not be freed, or
// nullptr when no row answers.
const IdentRow* FindIdentRow(const char* name, int fromEvent) {
  // No row name holds "(" but as its last character and no whole-word row holds one, so no row looks
  // past the first "(": the arguments after it stay out of the key.
  int index = CachedRowIndex(gIdentRowCache, name, LongestIdentName() + 1, ScanIdentRows, '(');
  if (index < 0) return nullptr;
  const IdentRow& row = kIdentRows[index];
  // A row barred from events ends the lookup; no later row is tried in its place. With fromEvent
  // set, "nick" therefore gives nullptr, while "nick(" still finds its own row, which stands
  // earlier and carries no such flag.
  if (fromEvent && (row.flags & IRF_NOT_IN_EVENT)) return nullptr;
  return &row;
}
