// Sound playback: string commands to named sound devices with completion notices, and the simple
// player, both through an outside player program started with an argument vector.
#include "platform/sound.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

#include <unistd.h>

namespace {

// Plays sounds by running an outside player program for each one. A command string is split into
// words; opening checks the file and records a named device in gDevices, and playing starts a
// process that the device points to until it ends or is stopped. When a sound ends by itself, the
// finished handler clears that pointer and, if asked, posts MM_MCINOTIFY with the device's id.
// Stopping a process cuts its handler off first, so a replaced or closed sound posts nothing.
// PlaySound shares the wave player list but keeps its single process in gSimplePlayer, apart from
// the devices.
std::vector<std::string> gWavePlayers = {"paplay", "aplay"};
std::vector<std::string> gMidiPlayers = {"timidity", "aplaymidi"};

struct SoundDevice {
  std::string alias;
  std::string path;
  bool midi = false;
  UINT id = 0;
  QProcess* process = nullptr;  // while playing
};

// Held by pointer so that a SoundDevice* from FindDevice stays good when the vector grows; closing
// the device ends its life.
std::vector<std::unique_ptr<SoundDevice>> gDevices;
UINT gNextDeviceId = 1;
QProcess* gSimplePlayer = nullptr;

// The casts matter: std::tolower is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

SoundDevice* FindDevice(const std::string& alias) {
  for (auto& d : gDevices)
    if (EqualNoCase(d->alias, alias)) return d.get();
  return nullptr;
}

// The first installed program of the list, empty when none.
std::string FindPlayer(const std::vector<std::string>& players) {
  for (const std::string& p : players) {
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(p));
    if (!found.isEmpty()) return found.toStdString();
    // An absolute path ends the search even if findExecutable did not accept it, so entries after
    // it are not tried.
    if (!p.empty() && p[0] == '/') return p;
  }
  return {};
}

// The words of a command; a double-quoted word may hold blanks.
std::vector<std::string> SplitCommand(const char* command) {
  std::vector<std::string> words;
  const char* c = command;
  while (*c != '\0') {
    while (*c == ' ') ++c;
    if (*c == '\0') break;
    std::string word;
    if (*c == '"') {
      for (++c; *c != '\0' && *c != '"'; ++c) word += *c;
      if (*c == '"') ++c;
    } else {
      for (; *c != '\0' && *c != ' '; ++c) word += *c;
    }
    words.push_back(word);
  }
  return words;
}

// A wave file begins "RIFF" .... "WAVE", a MIDI file "MThd".
bool HasMagic(const std::string& path, bool midi) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char head[12] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (midi) return got >= 4 && std::memcmp(head, "MThd", 4) == 0;
  // Bytes 4 to 7 lie between the two marks and are not compared, so all 12 bytes must have been
  // read; a MIDI file needs only its first 4.
  return got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

QProcess* StartPlayer(const std::string& player, const std::string& path) {
  auto* process = new QProcess;
  process->setProgram(QString::fromStdString(player));
  process->setArguments({QString::fromStdString(path)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // The player must not hold the program's sockets and files open (a closed server connection would
  // stay open until the sound ends).
  process->setChildProcessModifier([] {
    // This runs in the child between fork and exec, so the program's own descriptors stay open.
    // Numbers 0 to 2 are spared for the standard streams. A limit of 1024 closes 3 to 1023; an
    // unknown limit, or one of 65536 or more, stops at 65535.
    const long last = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (last > 0 && last < 65536 ? last : 65536); ++fd) close(fd);
  });
  process->start();
  if (!process->waitForStarted(2000)) {
    delete process;
    return nullptr;
  }
  return process;
}

// Stops a process without its finished notice.
void StopProcess(QProcess*& process) {
  if (process == nullptr) return;
  // Must come before the kill: waitForFinished can emit finished, and the handler set in Play
  // would then post a failure notice and clear the device's pointer.
  QObject::disconnect(process, nullptr, nullptr, nullptr);
  process->kill();
  process->waitForFinished(1000);
  process->deleteLater();
  // The pointer is taken by reference so that the caller's own field or global is cleared and a
  // second call does nothing.
  process = nullptr;
}

DWORD Open(const std::vector<std::string>& w) {
  // open "path" type waveaudio alias name
  if (w.size() != 6 || !EqualNoCase(w[2], "type") || !EqualNoCase(w[4], "alias")) return MCIERR_UNRECOGNIZED_COMMAND;
  const bool midi = EqualNoCase(w[3], "sequencer");
  if (!midi && !EqualNoCase(w[3], "waveaudio")) return MCIERR_INVALID_DEVICE_NAME;
  if (FindDevice(w[5]) != nullptr) return MCIERR_DEVICE_OPEN;
  // Opened once just to tell a missing file from one of the wrong kind, since HasMagic answers
  // false for both.
  std::FILE* f = std::fopen(w[1].c_str(), "rb");
  if (f == nullptr) return MCIERR_FILE_NOT_FOUND;
  std::fclose(f);
  if (!HasMagic(w[1], midi)) return MCIERR_INVALID_FILE;
  // The player is looked up here only so that a missing one is reported on opening; Play searches
  // again, because SetSoundPlayers may have changed the lists since.
  if (FindPlayer(midi ? gMidiPlayers : gWavePlayers).empty()) return MCIERR_CANNOT_LOAD_DRIVER;
  auto device = std::make_unique<SoundDevice>();
  device->alias = w[5];
  device->path = w[1];
  device->midi = midi;
  device->id = gNextDeviceId++;
  // After 65535 the count goes back to 1. 0 is left out because mciGetDeviceID returns it for an
  // unknown name.
  if (gNextDeviceId > 0xFFFF) gNextDeviceId = 1;
  gDevices.push_back(std::move(device));
  return 0;
}

DWORD Play(SoundDevice* device, bool notify, HWND window) {
  // Playing a device again cuts off its running sound, and the notice asked for by the earlier
  // play is never posted. This happens before the new player is known to start, so a failure
  // leaves the device silent.
  StopProcess(device->process);
  const std::string player = FindPlayer(device->midi ? gMidiPlayers : gWavePlayers);
  QProcess* process = player.empty() ? nullptr : StartPlayer(player, device->path);
  if (process == nullptr) return MCIERR_CANNOT_LOAD_DRIVER;
  device->process = process;
  const UINT id = device->id;
  // The handler captures the id and the process, not the device, and finds the device by comparing
  // process pointers. It therefore holds no pointer into gDevices.
  QObject::connect(process, &QProcess::finished, [process, id, notify, window](int code, QProcess::ExitStatus status) {
    for (auto& d : gDevices)
      if (d->process == process) d->process = nullptr;
    process->deleteLater();
    if (notify && window != nullptr) {
      // Only a normal exit with code 0 counts as success; a crash or any other exit code is
      // reported as a failure.
      const WPARAM result = (status == QProcess::NormalExit && code == 0) ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE;
      PostMessage(window, MM_MCINOTIFY, result, static_cast<LPARAM>(id));
    }
  });
  return 0;
}

}  // namespace

DWORD mciSendString(const char* command, char* returned, UINT returnedSize, HWND notify) {
  // The buffer is emptied on every call, and no command writes an answer into it.
  if (returned != nullptr && returnedSize > 0) returned[0] = '\0';
  if (command == nullptr) return MCIERR_UNRECOGNIZED_COMMAND;
  const std::vector<std::string> w = SplitCommand(command);
  if (w.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
  // Handled before the device lookup, because the second word of open is a path; in the other
  // commands it is an alias.
  if (EqualNoCase(w[0], "open")) return Open(w);
  if (w.size() < 2) return MCIERR_UNRECOGNIZED_COMMAND;
  SoundDevice* device = FindDevice(w[1]);
  if (device == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  // The word notify counts only directly after the alias; without it the window is ignored.
  if (EqualNoCase(w[0], "play")) return Play(device, w.size() > 2 && EqualNoCase(w[2], "notify"), notify);
  if (EqualNoCase(w[0], "close")) {
    // SoundDevice does not stop its process when destroyed, so this must come before the erase;
    // otherwise the sound would play on and could still post its notice.
    StopProcess(device->process);
    for (auto it = gDevices.begin(); it != gDevices.end(); ++it) {
      if (it->get() == device) {
        gDevices.erase(it);
        break;
      }
    }
    return 0;
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

BOOL mciGetErrorString(DWORD error, char* text, UINT size) {
  const char* message = nullptr;
  switch (error) {
    case MCIERR_UNRECOGNIZED_COMMAND: message = "The driver cannot recognize the specified command."; break;
    case MCIERR_DEVICE_OPEN: message = "The device name is already being used as an alias."; break;
    case MCIERR_INVALID_DEVICE_NAME: message = "The specified device is not open or is not recognized."; break;
    case MCIERR_CANNOT_LOAD_DRIVER: message = "No program to play this kind of sound is installed."; break;
    case MCIERR_FILE_NOT_FOUND: message = "The specified file cannot be found."; break;
    case MCIERR_INVALID_FILE: message = "The file is not of the kind the device plays."; break;
    default: break;
  }
  if (text != nullptr && size > 0) {
    text[0] = '\0';
    // snprintf cuts a long message to size - 1 bytes and ends it with a null. Code 0 and unknown
    // codes leave the text empty and give FALSE.
    if (message != nullptr) std::snprintf(text, size, "%s", message);
  }
  return message != nullptr;
}

UINT mciGetDeviceID(const char* alias) {
  SoundDevice* device = alias ? FindDevice(alias) : nullptr;
  return device ? device->id : 0;
}

BOOL PlaySound(const char* path, void*, DWORD flags) {
  // No finished handler is attached to the simple player, so an ended process stays in
  // gSimplePlayer until the next call. Without this step SND_NOSTOP would take it for a sound
  // still playing.
  if (gSimplePlayer != nullptr && gSimplePlayer->state() == QProcess::NotRunning) StopProcess(gSimplePlayer);
  if (path == nullptr) {
    StopProcess(gSimplePlayer);
    return TRUE;
  }
  if ((flags & SND_NOSTOP) && gSimplePlayer != nullptr) return FALSE;
  if (!HasMagic(path, false)) return FALSE;
  const std::string player = FindPlayer(gWavePlayers);
  if (player.empty()) return FALSE;
  // Stopped only after the new file and the player were found, so a bad path leaves the current
  // sound playing.
  StopProcess(gSimplePlayer);
  gSimplePlayer = StartPlayer(player, path);
  if (gSimplePlayer == nullptr) return FALSE;
  if (!(flags & SND_ASYNC)) {
    // Without SND_ASYNC the call blocks until the player exits, with no time limit.
    gSimplePlayer->waitForFinished(-1);
    StopProcess(gSimplePlayer);
  }
  return TRUE;
}

// Both lists are replaced together and must end with a null entry. A null list leaves that kind
// without players, and Open then answers MCIERR_CANNOT_LOAD_DRIVER for it.
void SetSoundPlayers(const char* const* wavePlayers, const char* const* midiPlayers) {
  gWavePlayers.clear();
  gMidiPlayers.clear();
  for (; wavePlayers != nullptr && *wavePlayers != nullptr; ++wavePlayers) gWavePlayers.emplace_back(*wavePlayers);
  for (; midiPlayers != nullptr && *midiPlayers != nullptr; ++midiPlayers) gMidiPlayers.emplace_back(*midiPlayers);
}
