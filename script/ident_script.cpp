// Script, DCC and DDE identifiers: the inline condition $iif, the input prompt $?, the loaded alias and
// script files and their groups, whether an alias exists, the DCC chats, fileserver connections, sends
// and gets, free ports, the DDE name and the URL list.
#include "script/aliases.h"
#include "script/ident_common.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "commands/commands.h"
#include "commands/dde.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "dcc/dcc.h"
#include "script/errors.h"
#include "core/window.h"
#include "ui/prompts.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Answers script identifiers about loaded files, aliases, groups, DCC sessions, DDE and the URL
// list, and runs the inline condition and the input prompt. The plain lookups go through
// RunIdentSpec to a Compute function, which reads work.args, walks a global linked list anew on
// each call and leaves work.value untouched when nothing matches. In the list lookups a position
// of 1 or more picks an entry, while zero or less gives the count. $iif, $?, $ddename and the bare
// form of $script write to call.value themselves, and $iif and $? may return IR_PENDING and be
// entered again. PropertyOf hands back the suffix with its dot, so comparisons are made against
// texts such as ".status".
static std::string PropertyOf(const IdentWork& work) {
  if (!work.hasProperty) return {};
  size_t dot = work.word.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(work.word.substr(dot));
}

// A number selects by position unless it is 9999, which is a name like any text.
static bool SelectsByNumber(const std::string& key) { return IsInteger(key.c_str()) && ReadLeadingLong(key) != 9999; }

// Keeps the closing slash, so "a/b.txt" gives "a/" and a file name can be appended directly. A
// path without a forward slash gives an empty text.
static std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// ---------------------------------------------------------------------------------------------------
// $iif(condition, true[, false])

// The condition runs as an /if of its own: its text is tested, never evaluated as an argument.
IdentResult IdentIif(IdentCall& call) {
  ScriptToken* token = call.token;
  // The first pass finds no arguments on the token, so it splits them off and returns IR_PENDING.
  // A later pass finds them and skips this block.
  if (TokenArgCount(token) == 0) {
    if (ParseIdentifierArgs(call.window, *call.list, token, call.scratch1, call.scratch2, kIdentArgsOneOrMore) ==
        IR_ERROR)
      return IR_ERROR;
    int count = TokenArgCount(token);
    if (count != 2 && count != 3) return static_cast<IdentResult>(ReportIdentifierError(token->text, IE_INVALID_PARAMS));
    // The token after this one is marked final before evaluation goes on. This keeps the condition
    // as written, for the /if below to test.
    TokenState(token->next) = TS_FINAL;
    return IR_PENDING;
  }
  ScriptToken* args[kIdentMaxArgs];
  IdentResult wait = IR_PENDING;
  int count = 0;
  // While the arguments cannot be taken yet, or taking them failed, wait holds the result to pass
  // on.
  if (!TakeIdentArgs(call, kIdentArgsOneOrMore, args, wait, &count)) return wait;

  bool chosen = false;
  // A null condition runs nothing and leaves chosen false, so the third argument is used.
  if (!TokenNull(args[0])) {
    // For a condition "%x > 3" the line becomes "if (%x > 3) { return 1 } | else { return 0 }".
    // Both branches return, so a condition that was tested ends in CR_RETURN with "1" or "0" as
    // its value.
    std::string line = std::string("if (") + args[0]->text + ") { return 1 } | else { return 0 }";
    ListNode* node = ListAdd(static_cast<Linklist>(nullptr), line.c_str(), LIST_APPEND, 0);
    if (node == nullptr) return static_cast<IdentResult>(ReportIdentifierError(token->text, IE_MEMORY));
    // The caller's parameters are joined again with spaces, from index 1 on, so that the condition
    // sees them as its own parameters. Entry 0 is left out.
    std::string parameters;
    EvalContext* eval = call.eval;
    for (int i = 1; eval->params != nullptr && i < eval->paramCount; ++i)
      if (eval->params[i] != nullptr) parameters += std::string(eval->params[i]) + " ";
    int kind = eval->fromEvent ? LK_EVENT : LK_SCRIPT;
    // The buffer is emptied first so that text left from earlier work cannot be read as the
    // answer.
    call.value[0] = '\0';
    CommandResult ran = ExecuteScript(call.window, node, parameters.c_str(), kind, 1, call.scratch1, call.scratch2,
                                      call.value, nullptr, eval->show);
    // The temporary line is freed before the result is checked, so the error return below does not
    // leak it.
    ListFree(node);
    if (ran != CR_RETURN) return IR_ERROR;
    std::string answer = call.value;
    // An integer answer is true unless it is 0. Other text is true unless it is empty, "$false" or
    // "$null".
    chosen = IsInteger(answer.c_str()) ? ReadLeadingLong(answer) != 0
                                       : !answer.empty() && answer != "$false" && answer != "$null";
  }
  // With two arguments and a false condition the value is empty, since args[2] was not filled.
  if (chosen) SetIdentValue(call.value, ArgText(args[1]));
  else SetIdentValue(call.value, count > 2 ? ArgText(args[2]) : "");
  return FinishIdent(call);
}

// ---------------------------------------------------------------------------------------------------
// $? and its forms: $?* hides the reply, $?! asks yes or no; a prompt after "=" (quoted, it may span
// words); a channel character asks for a channel, a number for that parameter.

constexpr size_t kQuestionReplyMax = 255;

// The prompt form and the prefixing below share this set, so a name that starts with any of the
// three counts as complete.
static bool IsChannelChar(char c) { return c == '#' || c == '&' || c == '+'; }

// With '#', "help" becomes "#help", while "#help" and "&help" stay as they are. An empty text
// stays empty, so a cancelled prompt does not turn into a lone "#". A channelChar of 0 switches
// the prefixing off.
static std::string WithChannelChar(char channelChar, const std::string& text) {
  if (channelChar == 0 || text.empty() || IsChannelChar(text[0])) return text;
  return std::string(1, channelChar) + text;
}

// The value, kept as the last answer for $! when it is not empty.
static IdentResult Answer(IdentCall& call, const std::string& value) {
  SetIdentValue(call.value, value);
  // An empty reply leaves the earlier answer in place.
  if (call.value[0] == '\0') return IR_VALUE;
  // The copy is made before the old answer is freed, so when memory runs out lastAnswer still
  // points to valid text. The eval context owns the copy.
  if (char* copy = strdup(call.value)) {
    std::free(call.eval->lastAnswer);
    call.eval->lastAnswer = copy;
  }
  return IR_VALUE;
}

IdentResult IdentQuestion(IdentCall& call) {
  // Gathers the quoted prompt into scratch2. A result of 2 means that the text is not complete yet
  // and this function must be entered again; 0 is an error.
  int taken = TakeQuotedToken(*call.list, call.token, call.scratch2, 1);
  if (taken == 2) return IR_PENDING;
  if (taken == 0) return IR_ERROR;
  // gInputPrompt points into this string later, so it must live until the dialog has closed.
  std::string prompt = call.scratch2;
  const char* p = call.rest;
  int kind = INPUT_TEXT;
  // The marks are read in the order '*' then '!'. With both, the yes or no form wins, because it
  // sets kind last.
  if (*p == '*') {
    kind = INPUT_HIDDEN;
    ++p;
  }
  if (*p == '!') {
    kind = INPUT_YES_NO;
    ++p;
  }
  char channelChar = 0;
  if (IsChannelChar(*p)) {
    channelChar = *p++;
    const WindowInfo* record = FindWindowByHandle(call.window);
    // In a channel window the channel itself is the answer, and no dialog opens.
    if (record != nullptr && record->type == WT_CHANNEL) return Answer(call, record->name);
    if (prompt.empty()) prompt = "Enter channel name:";
  }
  // A channel character written in the identifier takes precedence over the prefix that came with
  // the call.
  char prefix = channelChar != 0 ? channelChar : call.channelPrefix;
  const EvalContext& eval = *call.eval;
  // $?1 gives parameter 1 if it exists and is not empty. A missing or empty one, or $?0, goes on
  // to the prompt. The test against paramCount keeps the index inside the array.
  if (*p >= '0' && *p <= '9') {
    long long n = ReadLeadingLong(p);
    if (n >= 1 && eval.params != nullptr && n < eval.paramCount && eval.params[n] != nullptr && eval.params[n][0] != '\0')
      return Answer(call, WithChannelChar(prefix, eval.params[n]));
  }
  // This stands after the channel and parameter cases, so an event script can still get those
  // answers.
  if (eval.fromEvent) return IR_ERROR;  // no prompt inside a script event
  // The dialog takes its prompt and kind from these globals. Both are reset right after it closes,
  // since the prompt pointer refers to a local string.
  gInputPrompt = prompt.empty() ? nullptr : prompt.c_str();
  gInputKind = kind;
  int chosen = RunModalDialog(gMainWnd, IDD_INPUT, InputDlgProc);
  gInputPrompt = nullptr;
  gInputKind = INPUT_TEXT;
  if (chosen < 0) return IR_ERROR;
  // Closing the dialog in any way but with result 1 counts as "$false". Neither text is empty, so
  // either one becomes the last answer.
  if (kind == INPUT_YES_NO) return Answer(call, chosen == 1 ? "$true" : "$false");
  // The reply is cut to 255 characters before the prefix goes on, so the value may be one
  // character longer. A cancelled dialog gives an empty reply.
  std::string reply = chosen == 1 ? gInputReply.substr(0, kQuestionReplyMax) : std::string();
  return Answer(call, WithChannelChar(prefix, reply));
}

// ---------------------------------------------------------------------------------------------------
// Alias and script files

static int ComputeAlias(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  if (SelectsByNumber(key)) {
    long long n = ReadLeadingLong(key);
    long long seen = 0;
    // The walk does not stop at the match, so seen ends as the total that the count form needs.
    // With three files, 2 gives the second path, 0 gives "3" and 5 gives no value.
    for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next)
      if (++seen == n) work.value = file->path;
    if (n <= 0) work.value = std::to_string(seen);
    return 1;
  }
  if (ScriptFile* file = FindAliasFile(key.c_str())) work.value = file->path;
  return 1;
}

// Compares node addresses, not texts, so the same line in two files is still traced to the right
// one. Gives null when no file in the list holds the node.
static ScriptFile* FileHoldingLine(ScriptFile* files, const ListNode* line) {
  for (ScriptFile* file = files; file != nullptr; file = file->next)
    for (ListNode* node = file->lines; node != nullptr; node = node->next)
      if (node == line) return file;
  return nullptr;
}

// Only global aliases count: the lookup runs as if no script were running.
static int ComputeIsalias(IdentWork& work) {
  // The global must be put back before anything else runs, so it is restored right after the
  // lookup.
  ScriptFile* saved = gCurrentScript;
  gCurrentScript = nullptr;
  char scratch[kEvaluateBufferSize] = {};
  ScriptFile* remote = nullptr;
  ListNode* definition = FindAlias(work.args[0].text.c_str(), scratch, &remote);
  gCurrentScript = saved;
  std::string property = PropertyOf(work);
  if (property.empty()) {
    work.value = definition != nullptr ? "$true" : "$false";
  } else if (definition != nullptr && EqualNoCase(property, ".fname")) {
    // A file reported by FindAlias is used directly. Otherwise the alias files are searched for
    // the one that holds the line.
    ScriptFile* file = remote != nullptr ? remote : FileHoldingLine(gAliasFiles, definition);
    if (file != nullptr) work.value = file->path;
  } else if (definition != nullptr && EqualNoCase(property, ".alias")) {
    // Skips the first word and the spaces after it: "hi /say hello" gives "/say hello".
    const char* text = definition->text;
    text += std::strcspn(text, " ");
    text += std::strspn(text, " ");
    work.value = text;
  }
  return 1;
}

// $script(N) counts the remote scripts; $script(file) finds a remote file of any type.
static int ComputeScriptFile(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  if (SelectsByNumber(key)) {
    long long n = ReadLeadingLong(key);
    long long seen = 0;
    for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
      // Users and variables files share this list but take no position, so N counts script files
      // alone.
      if (file->type != SFT_SCRIPT) continue;
      if (++seen == n) work.value = file->path;
    }
    if (n <= 0) work.value = std::to_string(seen);
    return 1;
  }
  // The order matters when a name matches files of several types: users come first, then
  // variables, then scripts.
  for (int type : {SFT_USERS, SFT_VARIABLES, SFT_SCRIPT}) {
    if (ScriptFile* file = FindRemoteFile(key.c_str(), type)) {
      work.value = file->path;
      break;
    }
  }
  return 1;
}

// $script and $scriptdir: the running script's file, or outside a script the settings file's folder.
IdentResult IdentScript(IdentCall& call) {
  if (call.rest[0] == '(') return RunIdentSpec(call, {1, 1, 0, ComputeScriptFile});
  // "dir" is matched in all lower or all upper case. Any other spelling is taken as text that
  // follows $script.
  bool folder = std::strncmp(call.rest, "dir", 3) == 0 || std::strncmp(call.rest, "DIR", 3) == 0;
  const char* rest = folder ? call.rest + 3 : call.rest;
  if (gCurrentScript != nullptr) {
    SetIdentValue(call.value, folder ? FolderOf(gCurrentScript->path) : gCurrentScript->path);
  } else if (folder) {
    SetIdentValue(call.value, FolderOf(gSettingsFile));
  } else {
    // Outside a script, plain $script sets no value, and the text after it is not appended either.
    return IR_VALUE;
  }
  // Text written directly after the name is joined on, so $scriptdirlogs gives the folder followed
  // by "logs".
  AppendIdentValue(call.value, rest);
  return IR_VALUE;
}

// $group(N) and $group(#name) over the group header lines of every loaded script.
static int ComputeGroup(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  // The first character alone decides here, so unlike in SelectsByNumber, 9999 is a position.
  bool byNumber = key[0] >= '0' && key[0] <= '9';
  long long n = byNumber ? ReadLeadingLong(key) : 0;
  long long seen = 0;
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    for (ListNode* line = file->lines; line != nullptr; line = line->next) {
      // The numbering runs on across files, so group 3 may be the first one of the second file.
      if (line->value != SLC_GROUP_ON && line->value != SLC_GROUP_OFF) continue;
      ++seen;
      std::string name(line->text, std::strcspn(line->text, " "));
      if (byNumber ? seen != n : !EqualNoCase(name, key)) continue;
      std::string status = line->value == SLC_GROUP_ON ? "on" : "off";
      std::string property = PropertyOf(work);
      // Without a property each form gives what the caller does not know yet: a "#name" gives the
      // status, a number gives the name.
      if (property.empty()) work.value = key[0] == '#' ? status : name;
      else if (EqualNoCase(property, ".status")) work.value = status;
      else if (EqualNoCase(property, ".fname")) work.value = file->path;
      else work.value = name;
      return 1;
    }
  }
  // seen is at least 1 at every comparison, so zero or less matches nothing and the full count is
  // reached here.
  if (byNumber && n <= 0) work.value = std::to_string(seen);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// DCC sessions

// $chat in mode 0 and $fserv in mode 1: the chat list holds both kinds.
static int ComputeChat(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  bool byNumber = SelectsByNumber(key);
  long long n = byNumber ? ReadLeadingLong(key) : 0;
  long long seen = 0;
  const DccChatSession* found = nullptr;
  for (const DccChatSession* chat = gDccChats; chat != nullptr; chat = chat->next) {
    // Sessions of the other kind are skipped before counting, so chats and fileserver connections
    // are numbered separately.
    if ((chat->fileserver != 0) != (work.mode == 1)) continue;
    ++seen;
    // The first match is kept when several sessions have the same nick, while the loop goes on to
    // complete the count.
    if (found == nullptr && (byNumber ? seen == n : EqualNoCase(chat->nick, key))) found = chat;
  }
  if (byNumber && n <= 0) {
    work.value = std::to_string(seen);
    return 1;
  }
  if (found == nullptr) return 1;
  std::string property = PropertyOf(work);
  // An unknown or absent property falls through to the nick, and .cd is empty for a plain chat.
  if (EqualNoCase(property, ".ip")) work.value = found->ipText;
  else if (EqualNoCase(property, ".status"))
    work.value = found->state == DCHAT_CONNECTED ? "active" : found->state == DCHAT_IDLE ? "inactive" : "waiting";
  else if (EqualNoCase(property, ".cd")) work.value = found->fileserver ? found->currentDir : "";
  else work.value = found->nick;
  return 1;
}

// The n-th session (or the one of a nick) of a list linked through next.
template <typename Session>
static Session* FindSession(Session* list, const std::string& key, long long* count) {
  // count comes back as -1 unless the key asks for the count. Callers must test it for zero or
  // more before looking at the session, since null is also returned for a count.
  bool byNumber = SelectsByNumber(key);
  long long n = byNumber ? ReadLeadingLong(key) : 0;
  Session* found = nullptr;
  long long seen = 0;
  for (Session* session = list; session != nullptr; session = session->next) {
    ++seen;
    if (found == nullptr && (byNumber ? seen == n : EqualNoCase(session->nick, key))) found = session;
  }
  *count = byNumber && n <= 0 ? seen : -1;
  return found;
}

static std::string SendCps(const DccSendSession& send) {
  long long seconds = send.endTime - send.startTime;
  // Less than one whole second would divide by zero, so no rate is given then.
  if (send.startTime == 0 || seconds <= 0) return "n/a";
  // The rate leaves out what was there before a resume, less one block. Resumed at 10000 with
  // blocks of 4096, base is 5904; with 25904 sent after 10 seconds, that is 20000 bytes and a rate
  // of 2000. The values are unsigned, so a resume position below one block gives 0 instead of
  // wrapping round.
  std::uint32_t base = send.resumePosition < static_cast<std::uint32_t>(send.blockSize)
                           ? 0
                           : send.resumePosition - static_cast<std::uint32_t>(send.blockSize);
  std::uint32_t bytes = send.sent > base ? send.sent - base : 0;
  // Caps the amount at the file size, so the rate cannot come from more bytes than the file has.
  if (bytes > send.fileSize) bytes = send.fileSize;
  return std::to_string(bytes / static_cast<unsigned long long>(seconds));
}

static int ComputeSend(IdentWork& work) {
  long long count = 0;
  const DccSendSession* send = FindSession(gDccSends, work.args[0].text, &count);
  // Zero is a valid count for an empty list, hence the test for zero or more.
  if (count >= 0) {
    work.value = std::to_string(count);
    return 1;
  }
  if (send == nullptr) return 1;
  std::string p = PropertyOf(work);
  if (EqualNoCase(p, ".file")) work.value = send->fileName;
  else if (EqualNoCase(p, ".path")) work.value = send->folder;
  else if (EqualNoCase(p, ".size")) work.value = std::to_string(send->fileSize);
  else if (EqualNoCase(p, ".ip")) work.value = send->ipText;
  else if (EqualNoCase(p, ".sent")) work.value = std::to_string(send->sent);
  else if (EqualNoCase(p, ".lra")) work.value = std::to_string(send->acknowledged);
  else if (EqualNoCase(p, ".cps")) work.value = SendCps(*send);
  else if (EqualNoCase(p, ".pc")) work.value = std::to_string(static_cast<unsigned>(send->percentage));
  else if (EqualNoCase(p, ".status"))
    work.value = send->state == DSEND_SENDING ? "active"
                 : send->state == DSEND_IDLE || send->state == DSEND_DONE ? "inactive" : "waiting";
  else work.value = send->nick;
  return 1;
}

static int ComputeGet(IdentWork& work) {
  long long count = 0;
  const DccGetSession* get = FindSession(gDccGets, work.args[0].text, &count);
  if (count >= 0) {
    work.value = std::to_string(count);
    return 1;
  }
  if (get == nullptr) return 1;
  std::string p = PropertyOf(work);
  if (EqualNoCase(p, ".file")) work.value = get->fileName;
  else if (EqualNoCase(p, ".path")) work.value = get->folder;
  else if (EqualNoCase(p, ".size")) work.value = std::to_string(get->size);
  else if (EqualNoCase(p, ".ip")) work.value = get->ipText;
  else if (EqualNoCase(p, ".rcvd")) work.value = std::to_string(get->received);
  else if (EqualNoCase(p, ".cps")) {
    // The rate counts bytes received beyond the resume position: 50000 received, resumed at 20000,
    // over 15 seconds gives 2000. Without a start time or with no seconds passed it is "n/a".
    long long seconds = get->lastUpdate - get->startTime;
    std::uint32_t bytes = get->received > get->resumePosition ? get->received - get->resumePosition : 0;
    work.value = get->startTime != 0 && seconds != 0 ? std::to_string(bytes / seconds) : "n/a";
  } else if (EqualNoCase(p, ".pc")) work.value = std::to_string(static_cast<unsigned>(get->percentage));
  else if (EqualNoCase(p, ".status"))
    work.value = get->state == DGET_RECEIVING ? "active"
                 : get->state == DGET_IDLE || get->state == DGET_DONE ? "inactive" : "waiting";
  else work.value = get->nick;
  return 1;
}

static int ComputePortfree(IdentWork& work) {
  work.value = IsPortFree(ReadLeadingInt(work.args[0].text)) ? "$true" : "$false";
  return 1;
}

IdentResult IdentDdename(IdentCall& call) {
  // Text written directly after the identifier is kept and joined to the service name.
  SetIdentValue(call.value, gDdeServiceName);
  AppendIdentValue(call.value, call.rest);
  return IR_VALUE;
}

static int ComputeIsdde(IdentWork& work) {
  work.value = ProbeDdeService(work.args[0].text.c_str(), nullptr) ? "$true" : "$false";
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// The URL list: entries "marker:description URL:address"

static int ComputeUrl(IdentWork& work) {
  long long n = ReadLeadingLong(work.args[0].text);
  if (n <= 0) {
    work.value = std::to_string(ListCount(gUrlList));
    return 1;
  }
  long long seen = 0;
  for (ListNode* entry = gUrlList; entry != nullptr; entry = entry->next) {
    if (++seen != n) continue;
    std::string text = entry->text;
    // For "M:News page URL:site" the marker is at 12. The group is "M", the description is the 10
    // characters from index 2, including the space before the marker, and the address starts at
    // 16. Without a marker the description runs to the end and the address form sets no value.
    size_t marker = text.find("URL:");
    std::string property = PropertyOf(work);
    if (EqualNoCase(property, ".group")) work.value = text.substr(0, 1);
    else if (EqualNoCase(property, ".desc"))
      work.value = text.size() > 2 ? text.substr(2, marker == std::string::npos ? std::string::npos : marker - 2) : "";
    else if (marker != std::string::npos) work.value = text.substr(marker + 4);
    return 1;
  }
  return 1;
}

// In these entries the first two numbers are the least and the most arguments accepted, so the
// Compute functions can read args[0] without checking the size.
IdentResult IdentAlias(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeAlias}); }
IdentResult IdentChat(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeChat}); }
IdentResult IdentGet(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeGet}); }
IdentResult IdentGroup(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeGroup}); }
IdentResult IdentIsalias(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeIsalias}); }
IdentResult IdentIsdde(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeIsdde}); }
IdentResult IdentPortfree(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputePortfree}); }
IdentResult IdentSend(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeSend}); }
IdentResult IdentUrl(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeUrl}); }
