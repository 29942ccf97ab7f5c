// Sounds: event sounds, the wave and MIDI devices with their queue, peers' sound requests, and the
// sound and beep commands.
#pragma once

#include <string>

#include "script/interp.h"

enum EventSoundIndex : int {
  ES_QUERY = 0, ES_NOTICE = 1, ES_INVITE = 2, ES_DISCONNECT = 3, ES_SEND = 4, ES_HIGHLIGHT = 5, ES_FLASH = 6,
};
constexpr int kEventSoundCount = 7;
enum SoundPlayMode : int { SPM_NOW = 0, SPM_IF_IDLE = 1, SPM_QUEUE = 2, SPM_NEXT = 3 };
enum SoundLookupMode : int { SLM_LOCAL = 1, SLM_REQUEST = 2 };
constexpr int kSoundPathMax = 256;
constexpr int kEventSoundValueMax = 700;

// The full path of an existing sound file for a name (lower-cased first, as names are); 0 and "" when none.
int FindSoundFile(const char* name, std::string* path, int mode);
void SetEventSound(int index, const char* path);
void SaveEventSounds();

CommandResult CmdBeep(const CommandCall& call);    // /beep [count [delay]]
CommandResult CmdEbeeps(const CommandCall& call);  // /ebeeps [on|off]
CommandResult CmdSound(const CommandCall& call);   // /sound [on|off], /sound [target] file [text]
CommandResult CmdSplay(const CommandCall& call);   // /splay, /wavplay [-qwm] file | stop | off
