// Stand-ins for commands, events and popups until their own code is built: each does nothing harmful
// and notes its call for the tests.
#include "commands/commands.h"
#include "core/options.h"
#include "core/util.h"
#include "script/script.h"

ListNode* gSoundQueue = nullptr;
ListNode* gDdeQueue = nullptr;
ListNode* gEventSounds = nullptr;
ListNode* gFileHandles = nullptr;
int gDdeIdleCount = 0;

int HandleSoundRequest(HWND, const char*, const char*) { return 0; }

void LoadEventSounds() { NoteFakeCall("LoadEventSounds"); }
void SaveDdeSettings() { NoteFakeCall("SaveDdeSettings"); }
const char* GetEventSound(int, char*) { return nullptr; }

void BuildUrlListPopup() {}

int PlaySoundFile(const char* file, char*, int) {
  NoteFakeCall("PlaySoundFile", file);
  return 0;
}
int InitDde() {
  NoteFakeCall("InitDde");
  return 1;
}
void ShutdownDde() { NoteFakeCall("ShutdownDde"); }
void ProcessDdeQueue() { NoteFakeCall("ProcessDdeQueue"); }
void CloseDdeConversation() { NoteFakeCall("CloseDdeConversation"); }

UINT gWaveDeviceId = 0;
UINT gMidiDeviceId = 0;
void SendSoundCommand(const char* command) { NoteFakeCall("SendSoundCommand", command); }

void ClearPictureWindow(WindowInfo*, int) {}
void PaintPictureWindow(WindowInfo*) { NoteFakeCall("PaintPictureWindow"); }
void GrowPictureBitmap(WindowInfo*) {}
void FreeBitmapCache(int) { NoteFakeCall("FreeBitmapCache"); }
// stand-in until the real one lands
void ClearEventText() { NoteFakeCall("ClearEventText"); }
