// Sounds: event sounds, the wave and MIDI devices with their queue, peers' sound requests, and the
// sound and beep commands.
#include "commands/sounds.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "commands/commands.h"
#include "commands/echo.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "script/errors.h"
#include "script/texthelpers.h"

// Sounds in playing order. A node's text is the file and its value the state: 1 a waiting wave, 2
// a waiting MIDI file, 3 a playing wave, 4 a playing MIDI file. PlaySoundFile adds nodes and marks
// the one it starts; /splay stop removes them by kind.
ListNode* gSoundQueue = nullptr;
// One node for each event that has a sound: value is the event's index, text the path.
ListNode* gEventSounds = nullptr;
// Copies of the device numbers, 0 while a device is closed. RefreshDeviceIds has to run after each
// command that may open or close one.
UINT gWaveDeviceId = 0;
UINT gMidiDeviceId = 0;

namespace {

// The position is the event's index in gEventSounds, so changing the order would attach saved
// sounds to other events.
const char* const kEventSoundKeys[kEventSoundCount] = {"query", "notice", "invite", "disconnect",
                                                       "send", "highlight", "flash"};

// A folder or other special file does not count, and an empty path is refused before stat is
// asked.
bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void Lower(std::string& text) {
  for (char& c : text) c = FoldLower(c);
}

void RefreshDeviceIds() {
  gWaveDeviceId = mciGetDeviceID("wystwav");
  gMidiDeviceId = mciGetDeviceID("wystmid");
}

// Compares with case, so the caller has to pass the same spelling that was queued.
ListNode* FindQueued(const char* path) {
  for (ListNode* n = gSoundQueue; n != nullptr; n = n->next)
    if (std::strcmp(n->text, path) == 0) return n;
  return nullptr;
}

void DropQueued(const char* path) {
  if (ListNode* n = FindQueued(path)) gSoundQueue = ListRemove(gSoundQueue, n);
}

}  // namespace

void SendSoundCommand(const char* command) {
  mciSendString(command, nullptr, 0, nullptr);
  RefreshDeviceIds();
}

// Returns 1 when the sound plays, was queued, or was left out because its device is busy in
// SPM_IF_IDLE mode; 0 means it could not be played. A given scratch buffer must hold kSoundPathMax
// characters, since the error text is written there.
int PlaySoundFile(const char* file, char* scratch, int mode) {
  if (file == nullptr || file[0] == '\0') return 0;
  std::string path = file;
  Lower(path);  // the queue compares lower-cased names; the file is opened by its own case
  // The extension is looked for anywhere in the path and the wave test wins, so "a.wav.mid" is
  // treated as a wave.
  const bool wave = path.find(".wav") != std::string::npos;
  const bool midi = !wave && path.find(".mid") != std::string::npos;
  if (!wave && !midi) return 0;
  const char* alias = wave ? "wystwav" : "wystmid";
  const int waiting = wave ? 1 : 2, playing = wave ? 3 : 4;
  // Anything already queued comes first, even when it is of the other kind and this sound's own
  // device is idle.
  if (mode == SPM_QUEUE && gSoundQueue != nullptr) {
    gSoundQueue = ListAdd(gSoundQueue, file, LIST_APPEND, waiting);
    return 1;
  }
  if (mciGetDeviceID(alias) != 0) {
    if (mode == SPM_IF_IDLE) return 1;
    if (mode == SPM_QUEUE) {
      gSoundQueue = ListAdd(gSoundQueue, file, LIST_APPEND, waiting);
      return 1;
    }
    // The alias can be open only once, so a sound that must start now first closes the one that
    // holds it.
    SendSoundCommand(wave ? "close wystwav" : "close wystmid");
  }
  // A sound that starts at once is queued too, as playing, so that later queued sounds see a list
  // that is not empty and wait behind it.
  if (mode == SPM_QUEUE) gSoundQueue = ListAdd(gSoundQueue, file, LIST_APPEND, playing);
  if (mode == SPM_NEXT && gSoundQueue != nullptr) gSoundQueue->value = playing;
  char command[kSoundPathMax + 64];
  // The quotes keep a path with blanks together as one word of the command.
  std::snprintf(command, sizeof command, "open \"%s\" type %s alias %s", file, wave ? "waveaudio" : "sequencer",
                alias);
  DWORD error = mciSendString(command, nullptr, 0, nullptr);
  if (error == 0) {
    // notify has the end of the sound reported to the main window, which is why this call passes
    // gMainWnd and the open does not.
    std::snprintf(command, sizeof command, "play %s notify", alias);
    error = mciSendString(command, nullptr, 0, gMainWnd);
    // The device was opened although it cannot play. Left open it would look busy to the next
    // sound.
    if (error != 0) mciSendString(wave ? "close wystwav" : "close wystmid", nullptr, 0, nullptr);
  }
  RefreshDeviceIds();
  if (error == 0) return 1;
  char text[kSoundPathMax];
  const bool known = mciGetErrorString(error, scratch ? scratch : text, scratch ? kSoundPathMax : sizeof text);
  // A sound that failed must leave the queue, or its node would stay marked as playing and hold up
  // those behind it.
  if (mode == SPM_QUEUE || mode == SPM_NEXT) DropQueued(file);
  // The second attempt below uses PlaySound, which plays waves only, so a MIDI file ends here.
  if (!wave) return 0;
  if (!known) return 0;
  DWORD flags = SND_ASYNC | SND_NODEFAULT | SND_FILENAME;
  // In the two patient modes the fallback must not cut off a sound already playing; they also
  // report 1 whether or not it started.
  if (mode == SPM_IF_IDLE || mode == SPM_QUEUE) flags |= SND_NOSTOP;
  const BOOL played = PlaySound(file, nullptr, flags);
  return (mode == SPM_IF_IDLE || mode == SPM_QUEUE) ? 1 : (played ? 1 : 0);
}

// Returns 1 and fills path when the file exists, otherwise 0 with path empty. Waves are sought in
// gWaveDir and MIDI files in gMidiDir, each followed by the program folder.
int FindSoundFile(const char* name, std::string* path, int mode) {
  path->clear();
  std::string given = name ? name : "";
  for (char& c : given)
    if (c == '\\') c = '/';
  // Names keep their case on disk; the extension is judged lower-cased.
  const std::size_t slash = given.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : given.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? given : given.substr(slash + 1);
  if (base.find_first_of("*?") != std::string::npos || dir.find_first_of("*?") != std::string::npos) return 0;
  std::string ext;
  const std::size_t dot = base.rfind('.');
  // Splits at the last dot, so "a.b.wav" has the base "a.b". A name that is only an extension
  // leaves no base and is refused.
  if (dot != std::string::npos) {
    ext = base.substr(dot);
    base.resize(dot);
  }
  if (base.empty()) return 0;
  // "door" becomes "door.wav", while "door." keeps its single dot as the extension and fails the
  // test of kinds below.
  if (ext.empty()) ext = ".wav";
  std::string lowerExt = ext;
  Lower(lowerExt);
  const bool isWav = lowerExt.find(".wav") != std::string::npos, isMid = lowerExt.find(".mid") != std::string::npos,
             isMp3 = lowerExt.find(".mp3") != std::string::npos;
  if (!isWav && !isMid && !isMp3) return 0;
  // The search uses only this bare name; the folder of a relative path plays no part in it.
  const std::string file = base + ext;
  if (mode == SLM_LOCAL && !dir.empty() && dir[0] == '/') {
    if (FileExists(given)) *path = given;
    return path->empty() ? 0 : 1;
  }
  if (mode == SLM_REQUEST && !dir.empty()) return 0;  // peers name bare files only
  // Tries the folder itself first, then looks through it recursively for one match, and tests that
  // the result is a real file before accepting it.
  auto tryFolder = [&](const std::string& folder) {
    if (FileExists(folder + file)) {
      *path = folder + file;
      return true;
    }
    std::string start = folder, found;
    if (FindFileRecursive(start, file.c_str(), found, 1, nullptr, 0) > 0 && FileExists(found)) {
      *path = found;
      return true;
    }
    return false;
  };
  // An mp3 may be sent to a peer on request, and is then sought in both sound folders. A local
  // look-up finds one only by its full path or in the program folder.
  const bool mp3 = isMp3 && mode == SLM_REQUEST;
  if (isWav || mp3) {
    if (tryFolder(gWaveDir)) return 1;
    if (FileExists(gProgramDir + file)) *path = gProgramDir + file;
    if (!path->empty()) return 1;
    // A wave stops here. An mp3 goes on only when the MIDI folder is a different one, since the
    // same folder has just been searched.
    if (!(mp3 && gWaveDir != gMidiDir)) return 0;
  }
  if (isMid || mp3) {
    if (tryFolder(gMidiDir)) return 1;
    if (FileExists(gProgramDir + file)) *path = gProgramDir + file;
    return path->empty() ? 0 : 1;
  }
  if (mode == SLM_LOCAL && FileExists(gProgramDir + file)) *path = gProgramDir + file;
  return path->empty() ? 0 : 1;
}

// Returns the node's own text, which holds good only until the entry is replaced or the list
// loaded again; null means no entry. A given buffer needs kEventSoundValueMax + 1 characters and
// is emptied when nothing is found.
const char* GetEventSound(int index, char* buffer) {
  for (ListNode* n = gEventSounds; n != nullptr; n = n->next) {
    if (n->value != index) continue;
    if (buffer != nullptr) std::snprintf(buffer, kEventSoundValueMax + 1, "%s", n->text);
    return n->text;
  }
  if (buffer != nullptr) buffer[0] = '\0';
  return nullptr;
}

void SetEventSound(int index, const char* path) {
  for (ListNode* n = gEventSounds; n != nullptr; n = n->next) {
    if (n->value == index) {
      // Taking the old node out first keeps one entry for each index. The loop must stop here,
      // because n is no longer in the list.
      gEventSounds = ListRemove(gEventSounds, n);
      break;
    }
  }
  gEventSounds = ListAdd(gEventSounds, path ? path : "", LIST_APPEND, index);
}

void LoadEventSounds() {
  ListFree(gEventSounds);
  gEventSounds = nullptr;
  for (int i = 0; i < kEventSoundCount; ++i) {
    char value[kEventSoundValueMax + 1] = {};
    GetPrivateProfileString("Waves", kEventSoundKeys[i], "", value, sizeof value, gSettingsFile.c_str());
    if (value[0] == '\0') continue;
    std::string path = value;
    // Paths are held absolute in memory and made relative again by SaveEventSounds.
    MakeAbsolutePath(path);
    gEventSounds = ListAdd(gEventSounds, path.c_str(), LIST_APPEND, i);
  }
}

void SaveEventSounds() {
  WriteSetting("waves", nullptr, nullptr, nullptr);
  for (int i = 0; i < kEventSoundCount; ++i) {
    const char* path = GetEventSound(i, nullptr);
    if (path != nullptr) WriteSetting("waves", kEventSoundKeys[i], MakeRelativePath(path), nullptr);
  }
}

// Returns 0 when the text is no request to us, so the caller can treat it as ordinary text, and 1
// when it was one, even if nothing is sent. The form is "!nick file".
int HandleSoundRequest(HWND window, const char* nick, const char* text) {
  if (text == nullptr || text[0] != '!') return 0;
  std::string line = text + 1;
  const std::size_t blank = line.find(' ');
  // Needs a word, one blank and then the start of a name: "!Ann", "! bell" and a double blank
  // after the nick all fail.
  if (blank == std::string::npos || blank == 0 || blank + 1 >= line.size() || line[blank + 1] == ' ') return 0;
  const std::string word = line.substr(0, blank);
  std::string name = line.substr(blank + 1);
  // Only the first word after the nick counts, so "!Ann bell.wav now" asks for "bell.wav".
  name.resize(name.find(' ') == std::string::npos ? name.size() : name.find(' '));
  if (!EqualsNoCase(word.c_str(), NickInUse())) return 0;
  // A peer names a bare file: no folder, no "..", no control bytes.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return 1;
  if (name.find("..") != std::string::npos) return 1;
  std::string path;
  FindSoundFile(name.c_str(), &path, SLM_REQUEST);
  if (window == nullptr && gStatusWnd != nullptr) {
    std::string shown = name;  // shown lower-cased; the look-up keeps the case, as paths do here
    Lower(shown);
    if (name.rfind('.') == std::string::npos) shown += ".wav";
    PrintToWindow(gStatusWnd, "[" + std::string(nick) + " GET] " + shown, gColourCtcp);
  }
  if (path.empty() || !FileExists(path) || IsDccSendLimitReached()) return 1;
  int sending = 0;
  for (DccSendSession* s = gDccSends; s != nullptr; s = s->next) {
    if (!EqualsNoCase(s->nick.c_str(), nick)) continue;
    const std::string sentPath = s->folder + s->fileName;
    // The same file is already on its way to this nick, so the repeated request is dropped.
    if (sentPath == path) return 1;
    std::string lower = s->fileName;
    Lower(lower);
    if (lower.find(".wav") != std::string::npos || lower.find(".mid") != std::string::npos ||
        lower.find(".mp3") != std::string::npos) {
      // Only sound files count towards the limit: with four under way to the nick a fifth may
      // start, and with five the request is ignored.
      if (++sending == 5) return 1;
    }
  }
  StartDccSend(nick, path.c_str(), 1);  // an answered request: a remote send
  return 1;
}

CommandResult CmdBeep(const CommandCall& call) {
  int count = gBeepCount, delay = gBeepDelay;
  if (HasWord(call, 1)) {
    count = ClampedNumber(WordAt(call, 1), INT_MIN, INT_MAX);
    // A negative count gives one beep, while 0 is kept as it is.
    if (count < 0) count = 1;
    if (HasWord(call, 2)) delay = ClampedNumber(WordAt(call, 2), INT_MIN, INT_MAX);
  }
  if (delay < 1) delay = 1;
  // A new command replaces beeps still running. The old timer is stopped first, and gBeepTimer
  // becomes nonzero again only when the new one was really set.
  if (gBeepTimer != 0) KillTimer(gMainWnd, TIMER_BEEP);
  gBeepTimer = 0;
  gBeepsLeft = count;
  if (gMainWnd != nullptr && SetTimer(gMainWnd, TIMER_BEEP, static_cast<UINT>(delay), nullptr) != 0)
    gBeepTimer = TIMER_BEEP;
  return CR_CONTINUE;
}

CommandResult CmdEbeeps(const CommandCall& call) {
  // Any other word changes nothing, so the command can also be used to show the present setting.
  if (EqualsNoCase(WordAt(call, 1), "on")) gEventBeeps = 1;
  if (EqualsNoCase(WordAt(call, 1), "off")) gEventBeeps = 0;
  if (call.show)
    PrintSeparated(call.window, gEventBeeps ? "* Event beeps are ON" : "* Event beeps are OFF", gColourInfo);
  return CR_CONTINUE;
}

namespace {

// "name.ext" of a found path, for the messages and the CTCP text.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CommandResult CmdSound(const CommandCall& call) {

  const char* first = WordAt(call, 1);
  if (first[0] == '\0' || EqualsNoCase(first, "on") || EqualsNoCase(first, "off")) {
    if (EqualsNoCase(first, "on")) gAcceptSounds = 1;
    if (EqualsNoCase(first, "off")) gAcceptSounds = 0;
    PrintSeparated(call.window, gAcceptSounds ? "*** Sound requests ON" : "*** Sound requests OFF", gColourInfo);
    return CR_CONTINUE;
  }
  HWND window = call.window;
  DccChatSession* chat = nullptr;
  if (first[0] == '=') {
    if (first[1] == '\0') return ReportInsufficient(call);
    // Inside an event the chat that caused it is preferred, because another chat in the list may
    // have the same nick.
    if (call.fromEvent && gEventDccChat != nullptr && EqualsNoCase(gEventDccChat->nick.c_str(), first + 1))
      chat = gEventDccChat;
    for (DccChatSession* c = gDccChats; chat == nullptr && c != nullptr; c = c->next)
      if (c->state == DCHAT_CONNECTED && EqualsNoCase(c->nick.c_str(), first + 1)) chat = c;
    // A nick with a chat that is not connected gets a different message from one with no chat at
    // all.
    if (chat == nullptr) {
      for (DccChatSession* c = gDccChats; c != nullptr; c = c->next)
        if (EqualsNoCase(c->nick.c_str(), first + 1)) return ReportText("* /sound: DCC Chat is not active");
      return ReportText("* /sound: no such nick in DCC Chat");
    }
    window = chat->window;
  }
  WindowInfo* own = FindWindowByHandle(window);
  std::string target;
  int fileIndex = 2;
  bool targetIsWindow = false;
  // A first word with a dot that is neither a channel nor "=nick" is the file, and the sound goes
  // to the window the command came from. "/sound bell.wav" takes this way, "/sound Ann bell.wav"
  // does not.
  if (first[0] != '=' && !IsChannelName(first) && std::strchr(first, '.') != nullptr) {
    fileIndex = 1;
    targetIsWindow = true;
    if (window == gStatusWnd) return ReportText("* /sound: you're not on a channel");
    if (window == gMessageWnd) return ReportText("* /sound: must use /msg in this window");
    target = own ? own->name : "";
  } else {
    target = first;
  }
  if (!HasWord(call, fileIndex)) return ReportInsufficient(call);
  std::string path;
  if (!FindSoundFile(WordAt(call, fileIndex), &path, SLM_LOCAL))
    return ReportText("* /" + std::string(call.words[0]) + ": no such file '" + WordAt(call, fileIndex) + "'");
  const std::string file = FileNameOf(path);
  char scratch[kSoundPathMax];
  // The sound is played here before anything is sent, so a file that cannot be played is not
  // announced to the others.
  if (!PlaySoundFile(path.c_str(), scratch, SPM_NOW)) return ReportText("* /sound: unable to play '" + file + "'");
  std::string text;
  if (HasWord(call, fileIndex + 1)) text = " " + JoinWordsFrom(call, fileIndex + 1);
  // The text keeps its leading blank for joining to the file name; a blank alone counts as no
  // text.
  if (text.size() <= 1) text.clear();
  const std::string ctcp = "\x01SOUND " + file + text + "\x01";
  // A chat window's text travels over its DCC connection, so only the other branch needs the
  // server.
  if ((chat != nullptr || targetIsWindow) && own != nullptr && IsChatWindow(own)) {
    DccChatSession* session = chat;
    // When the window was used as the target, chat is still null and the session is found by its
    // window.
    for (DccChatSession* c = gDccChats; session == nullptr && c != nullptr; c = c->next)
      if (c->window == window) session = c;
    if (session != nullptr) SendDccChatText(session, (ctcp + "\n").c_str());
  } else {
    if (!IsConnected(1)) return CR_ERROR;
    SendServerLine("PRIVMSG " + target + " :" + ctcp + "\n", call.fromEvent);
  }
  if (call.show) {
    if (text.empty())
      PrintOwnLine(window, targetIsWindow ? "[SOUND]" : "-> [" + target + "] SOUND", gColourCtcp, 2, false);
    else
      PrintOwnLine(window, targetIsWindow ? "* " + std::string(NickInUse()) + text : "-> *" + target + "*" + text,
                   OwnActionColour(), 2, false);
  }
  return CR_CONTINUE;
}

CommandResult CmdSplay(const CommandCall& call) {
  int index = 1;
  int mode = SPM_NOW;
  // -w and -m choose which kind to stop; they have no effect on playing a file.
  bool waves = false, midis = false;
  if (WordAt(call, 1)[0] == '-') {
    for (const char* c = WordAt(call, 1) + 1; *c != '\0'; ++c) {
      if (FoldLower(*c) == 'q') mode = SPM_QUEUE;
      if (FoldLower(*c) == 'w') waves = true;
      if (FoldLower(*c) == 'm') midis = true;
    }
    ++index;
  }
  if (!HasWord(call, index)) return ReportInvalid(call);
  const char* word = WordAt(call, index);
  char scratch[kSoundPathMax];
  if (EqualsNoCase(word, "stop") || EqualsNoCase(word, "off")) {
    if (!waves && !midis) waves = midis = true;
    for (ListNode* n = gSoundQueue; n != nullptr;) {
      // Read before ListRemove, which may take n away.
      ListNode* next = n->next;
      const bool wave = n->value == 1 || n->value == 3;
      if ((wave && waves) || (!wave && midis)) gSoundQueue = ListRemove(gSoundQueue, n);
      n = next;
    }
    if (waves) SendSoundCommand("close wystwav");
    if (midis) SendSoundCommand("close wystmid");
    // After "/splay -w stop" a queued MIDI file may have become the first. It is started only with
    // a waiting value of 1 or 2; a value of 4 means it is already playing and goes on undisturbed.
    if (gSoundQueue != nullptr && gSoundQueue->value <= 2) PlaySoundFile(gSoundQueue->text, scratch, SPM_NEXT);
    return CR_CONTINUE;
  }
  char name[kSoundPathMax + 1];
  // Takes a quoted name, so a file with blanks in its name can be given.
  if (TakeQuotedArg(call.words, index, name, sizeof name, 0) < 0) return ReportInvalid(call);
  std::string path;
  if (!FindSoundFile(name, &path, SLM_LOCAL)) {
    // A missing file is only a message here, and the command still returns CR_CONTINUE.
    PrintToWindow(call.window, std::string("* /splay: no such file '") + name + "'", gColourInfo);
    return CR_CONTINUE;
  }
  if (!PlaySoundFile(path.c_str(), scratch, mode))
    PrintToWindow(call.window, std::string("* /splay: unable to play '") + name + "'", gColourInfo);
  return CR_CONTINUE;
}
