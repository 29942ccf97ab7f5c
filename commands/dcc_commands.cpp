// DCC and finger commands: the packet size, sends, chats and fileservers started by /dcc and /fserve,
// the DCC server port, what happens to offered chats, and finger queries.
#include "commands/dcc_commands.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/echo.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/files.h"
#include "platform/window.h"
#include "resources/dccdialogs.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

namespace {

// Turns the words of DCC and finger command lines into calls that start sends, chats, fileservers
// and queries, or into changes of global settings. The handlers read their words by position,
// check them and answer with a result code. File sends and /fserve sessions asked for by a remote
// event pass extra limits first, and a refusal goes back to the nick as a notice. The fileserver
// commands may stop in a modal warning dialog, and two flags keep them from being entered again
// while it is open.
constexpr int kLeastPacketSize = 512;
constexpr int kMostPacketSize = 4096;
constexpr std::size_t kFileArgumentMax = 256;
constexpr int kHighestPort = 65535;

int gDccFserveWarningUp = 0;  // /dcc fserve's warning dialog is up: /dcc does nothing meanwhile
int gFserveWarningUp = 0;     // /fserve's warning dialog is up

HWND WindowOf(const CommandCall& call) { return call.window != nullptr ? call.window : gStatusWnd; }

// Takes one optional sign and then digits: "+5" and "-5" pass, while "", "-" and "5k" do not. Size
// is not checked, so callers bound the value after strtol.
bool IsNumber(const char* word) {
  if (*word == '-' || *word == '+') ++word;
  if (*word == '\0') return false;
  for (; *word != '\0'; ++word) {
    if (*word < '0' || *word > '9') return false;
  }
  return true;
}

// stat follows symbolic links, so a link to a folder counts; a path that cannot be examined counts
// as no folder.
bool IsFolder(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Refuses a request that a remote event made: a line in the status window and a notice to the nick.
void RefuseRemote(const CommandCall& call, const std::string& report, const char* nick, const char* notice) {
  // call.show silences the local line alone; the notice depends on the connection.
  if (call.show) PrintSeparated(gStatusWnd, report, gColourInfo);
  if (IsConnected(0)) SendServerLine(std::string("NOTICE ") + nick + " :" + notice + "\n", 1);
}

// The fileserver warning with the nick and the home folder; 0 or less when it was cancelled.
int AskFserveWarning(const char* nick, const std::string& home, int& upFlag) {
  // The dialog gets the nick and the folder through these shared buffers, so they are filled
  // before it runs. snprintf cuts longer text to fit.
  std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s", nick);
  std::snprintf(gTextBuf, sizeof gTextBuf, "%s", home.c_str());
  // A modal dialog keeps handling messages, so a command can arrive while it is open. The flag is
  // a reference because /dcc fserve and /fserve each guard themselves with their own.
  upFlag = 1;
  const int answer = RunModalDialog(gMainWnd, IDD_FSERVE_WARNING, FserveWarningDlgProc);
  upFlag = 0;
  if (answer <= 0) PrintSeparated(gStatusWnd, "*** Fileserver session cancelled", gColourInfo);
  return answer;
}

CommandResult DccPacketSize(const CommandCall& call) {
  const char* word = WordAt(call, 2);
  if (IsNumber(word)) {
    const long size = std::strtol(word, nullptr, 10);
    // Clamps to the two limits: 100 gives 512, 5000 gives 4096 and 1024 stays. A word that is no
    // number leaves the size alone, so the command then just shows it.
    gDccPacketSize = size < kLeastPacketSize ? kLeastPacketSize : size > kMostPacketSize ? kMostPacketSize : static_cast<int>(size);
  }
  if (call.show) {
    char text[64];
    std::snprintf(text, sizeof text, "* DCC Packet Size is %d", gDccPacketSize);
    PrintSeparated(gStatusWnd, text, gColourCtcp);
  }
  return CR_CONTINUE;
}

// A remote request must name a file and meets the send limit before anything starts. A local one
// without a file passes on what it has, with a null nick when that is missing too.
CommandResult DccSend(const CommandCall& call) {
  const char* nick = WordAt(call, 2);
  if (call.fromEvent) {
    if (!HasWord(call, 3)) return ReportInsufficient(call);
    if (IsDccSendLimitReached()) {
      RefuseRemote(call, std::string("*** File request by ") + nick + " rejected due to busy state", nick,
                   "System is currently busy, try again later.");
      return CR_CONTINUE;
    }
  }
  if (!HasWord(call, 3)) {
    StartDccSend(HasWord(call, 2) ? nick : nullptr, nullptr, call.fromEvent);
    return CR_CONTINUE;
  }
  // TakeQuotedArg hands back the position it reached, so a quoted name of several words counts as
  // one file. Sends start one by one: files named before a bad one are already under way when the
  // error is reported.
  for (int index = 3; call.words[index] != nullptr; ++index) {
    char file[kFileArgumentMax + 1] = {};
    index = TakeQuotedArg(call.words, index, file, sizeof file, 0);
    std::string path;
    if (index < 0 || !ResolveFileArgument(file, &path)) return ReportInvalid(call);
    StartDccSend(nick, path.c_str(), call.fromEvent);
  }
  return CR_CONTINUE;
}

}  // namespace

CommandResult CmdDcc(const CommandCall& call) {
  if (gDccFserveWarningUp) return CR_ERROR;
  const char* word = WordAt(call, 1);
  if (word[0] == '\0') return ReportInsufficient(call);
  if (EqualsNoCase(word, "packetsize")) return DccPacketSize(call);
  if (EqualsNoCase(word, "send")) return DccSend(call);
  const char* target = HasWord(call, 2) ? WordAt(call, 2) : nullptr;
  if (EqualsNoCase(word, "chat")) {
    StartDccChat(target, 0, call.fromEvent);
    return CR_CONTINUE;
  }
  if (EqualsNoCase(word, "fserve")) {
    // With gFserveWarning off the && stops before the dialog. This form takes no folder of its
    // own, so the dialog shows gFserveHome.
    if (gFserveWarning && AskFserveWarning(target != nullptr ? target : "", gFserveHome, gDccFserveWarningUp) <= 0) {
      return CR_ERROR;
    }
    StartDccChat(target, 2, call.fromEvent);
    return CR_CONTINUE;
  }
  return ReportInvalid(call);
}

CommandResult CmdFserve(const CommandCall& call) {
  if (!IsConnected(1) || gFserveWarningUp || !CheckLocalHost(0)) return CR_ERROR;
  const char* nick = WordAt(call, 1);
  if (nick[0] == '\0') return ReportInsufficient(call);
  if (call.fromEvent) {
    // Counts the fileserver sessions of other nicks, passing over idle ones. A session with the
    // same nick, compared without case, is refused at once whatever the count. With
    // gMaxFileservers at 2, two sessions of others turn a third nick away.
    int others = 0;
    for (const DccChatSession* session = gDccChats; session != nullptr; session = session->next) {
      if (!session->fileserver || session->state == DCHAT_IDLE) continue;
      if (EqualsNoCase(session->nick.c_str(), nick)) {
        RefuseRemote(call, std::string("*** FileServer request by ") + nick + " rejected due to existing session", nick,
                     "FileServer is currently busy, try again later.");
        return CR_ERROR;
      }
      ++others;
    }
    if (others >= gMaxFileservers) {
      RefuseRemote(call, std::string("*** FileServer request by ") + nick + " rejected due to busy state", nick,
                   "FileServer is currently busy, try again later.");
      return CR_ERROR;
    }
  }
  const int maxGets = ToInt(WordAt(call, 2));
  if (maxGets <= 0 || !HasWord(call, 3)) return ReportInsufficient(call);
  std::string home = WordAt(call, 3);
  for (char& c : home) {
    if (c == '\\') c = '/';
  }
  // Drops one closing slash, so "\srv\pub\" ends as "/srv/pub"; the size test keeps the root "/"
  // whole.
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  if (home.empty() || !IsFolder(home)) return ReportText("* /fserve: invalid directory");
  std::string welcome;
  if (HasWord(call, 4)) {
    welcome = WordAt(call, 4);
    // Checked before the dialog, so a bad path fails without asking the user first.
    if (!IsFile(welcome)) {
      ReportCommandError(nullptr, WordAt(call, 0), welcome.c_str(), CE_NO_SUCH_FILE);
      return CR_ERROR;
    }
  }
  if (gFserveWarning && AskFserveWarning(nick, home, gFserveWarningUp) <= 0) return CR_ERROR;
  // home and welcome are locals, so these pointers hold only until this function returns; anything
  // needed longer has to be copied.
  StartDccChat(nick, 1, call.fromEvent, home.c_str(), welcome.c_str(), maxGets);
  return CR_CONTINUE;
}

CommandResult CmdDccserver(const CommandCall& call) {
  int index = 1;
  // The first of c, s and f that the word holds, in that order: "-cs" switches chats only.
  auto kindOf = [](const char* word) -> int* {
    if (std::strchr(word, 'c') != nullptr) return &gDccServerChat;
    if (std::strchr(word, 's') != nullptr) return &gDccServerSend;
    if (std::strchr(word, 'f') != nullptr) return &gDccServerFserve;
    return nullptr;
  };
  // The minus word is looked for before the plus word, and both may be left out. "-c +s on 5000"
  // clears chats, sets sends and then finds "on" at index 3.
  if (WordAt(call, index)[0] == '-') {
    if (int* kind = kindOf(WordAt(call, index))) *kind = 0;
    ++index;
  }
  if (WordAt(call, index)[0] == '+') {
    if (int* kind = kindOf(WordAt(call, index))) *kind = 1;
    ++index;
  }
  const char* word = WordAt(call, index);
  if (EqualsNoCase(word, "on")) {
    int port = gDccServerPort;
    if (HasWord(call, index + 1)) {
      const char* portWord = WordAt(call, index + 1);
      // A port outside 1 to 65535 would be cut to another port when listening.
      const long value = IsNumber(portWord) ? std::strtol(portWord, nullptr, 10) : 0;
      if (value < 1 || value > kHighestPort) return ReportInvalid(call);
      port = static_cast<int>(value);
    }
    // Acts only on a change: "on" with the same port while already on closes and saves nothing.
    // Otherwise the old request is closed before the start message is posted, and the start itself
    // waits for the message loop.
    if (!gDccServerOn || port != gDccServerPort) {
      gDccServerOn = 1;
      gDccServerPort = port;
      CloseDccServerRequest(0);
      if (gMainWnd != nullptr) PostMessage(gMainWnd, WMU_DCCSERVER_START, 0, 0);
      SaveDccServerSettings();
    }
  } else if (EqualsNoCase(word, "off") && gDccServerOn) {
    gDccServerOn = 0;
    CloseDccServerRequest(0);
    SaveDccServerSettings();
  }
  if (call.show) {
    char text[64];
    if (gDccServerOn) {
      std::snprintf(text, sizeof text, "*** DCC Server is ON (%d)", gDccServerPort);
    } else {
      std::snprintf(text, sizeof text, "*** DCC Server is OFF");
    }
    PrintSeparated(WindowOf(call), text, gColourInfo2);
  }
  return CR_CONTINUE;
}

CommandResult CmdCreq(const CommandCall& call) {
  int index = 1;
  // The switch may stand alone; the mode word is then empty, matches none of the three and leaves
  // the mode as it was.
  if (EqualsNoCase(WordAt(call, index), "+m")) {
    gAutoChatMinimised = 1;
    ++index;
  } else if (EqualsNoCase(WordAt(call, index), "-m")) {
    gAutoChatMinimised = 0;
    ++index;
  }
  const char* mode = WordAt(call, index);
  if (EqualsNoCase(mode, "ask")) gDccChatRequestMode = 0;
  else if (EqualsNoCase(mode, "auto")) gDccChatRequestMode = 1;
  else if (EqualsNoCase(mode, "ignore")) gDccChatRequestMode = 2;
  if (call.show) {
    static const char* const kModes[] = {"pop up a dialog", "are auto-accepted", "are ignored"};
    // A mode outside 0 to 2 is shown as 0, which keeps the index inside the table.
    const int shown = gDccChatRequestMode >= 0 && gDccChatRequestMode <= 2 ? gDccChatRequestMode : 0;
    PrintSeparated(WindowOf(call), std::string("*** DCC Chat requests ") + kModes[shown], gColourInfo);
  }
  return CR_CONTINUE;
}

CommandResult CmdFinger(const CommandCall& call) {
  // A running query is ended and the words of this command are ignored, so a new query needs a
  // second /finger.
  if (gFingerActive) {
    EndFinger("");
    if (gFingerWnd != nullptr) PrintToWindow(gFingerWnd, "Finger Cancelled", gColourInfo);
    return CR_CONTINUE;
  }
  if (HasWord(call, 1)) {
    // Restoring is limited to a minimised or hidden window, because SW_RESTORE would also shrink a
    // maximised one.
    if (gFingerWnd != nullptr && (IsIconic(gFingerWnd) || !IsWindowVisible(gFingerWnd))) ShowWindow(gFingerWnd, SW_RESTORE);
    return StartFinger(WordAt(call, 1), call.fromEvent) ? CR_CONTINUE : CR_ERROR;
  }
  gDialogPlacement = 1;
  if (gMainWnd != nullptr) PostMessage(gMainWnd, WM_COMMAND, IDM_FINGER, 0);
  return CR_CONTINUE;
}
