// Sound playback: string commands to named sound devices with completion notices, and the simple
// player, both through an outside player program started with an argument vector.
#pragma once

#include "platform/types.h"

// Notice codes (the wParam of MM_MCINOTIFY; the lParam's low word is the device id).
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 1;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 2;
constexpr WPARAM MCI_NOTIFY_ABORTED = 4;
constexpr WPARAM MCI_NOTIFY_FAILURE = 8;

// Error codes of mciSendString (0 is success).
constexpr DWORD MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr DWORD MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr DWORD MCIERR_FILE_NOT_FOUND = 275;
constexpr DWORD MCIERR_DEVICE_OPEN = 263;
constexpr DWORD MCIERR_INVALID_DEVICE_NAME = 264;
constexpr DWORD MCIERR_INVALID_FILE = 296;
constexpr DWORD MCIERR_UNSUPPORTED_TYPE = 320;  // no error text: an unknown error

// Runs one command: "open \"path\" type waveaudio|sequencer alias NAME", "play NAME [notify]",
// "close NAME". With notify, the end of playing posts MM_MCINOTIFY to the window. 0 on success.
DWORD mciSendString(const char* command, char* returned, UINT returnedSize, HWND notify);
// The text of an error code; FALSE (and an empty text) for codes without one.
BOOL mciGetErrorString(DWORD error, char* text, UINT size);
// The id of an open device alias, 0 when none is open under it.
UINT mciGetDeviceID(const char* alias);

// Flags of PlaySound.
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_FILENAME = 0x00020000;
// Plays a wave file with the simple player; with SND_NOSTOP it refuses while a sound plays. Null stops.
BOOL PlaySound(const char* path, void* module, DWORD flags);

// The programs that play waves and MIDI files, tried in order (searched on PATH), each started as
// program + file. Tests give their own.
void SetSoundPlayers(const char* const* wavePlayers, const char* const* midiPlayers);
