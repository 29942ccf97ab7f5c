// Stand-ins for commands, events and popups until their own code is built: each does nothing harmful
// and notes its call for the tests.
#include "commands/commands.h"
#include "core/options.h"
#include "core/util.h"
#include "script/script.h"

int gFilteredCount = 0;
PlayRequest* gPlayQueue = nullptr;
ListNode* gSoundQueue = nullptr;
ListNode* gDdeQueue = nullptr;
ListNode* gCollectedMenuLines = nullptr;
ListNode* gEventSounds = nullptr;
ListNode* gFileHandles = nullptr;
int gDdeIdleCount = 0;
HMENU gPopupMenu = nullptr;
HMENU gMenubarPopup = nullptr;
int gPopupKind = PK_NONE;
ScriptFile* gPopupFiles = nullptr;

int RunFunctionKey(const char* name) {
  NoteFakeCall("RunFunctionKey", name);
  return 0;
}
int HandleSoundRequest(HWND, const char*, const char*) { return 0; }

void LoadEventSounds() { NoteFakeCall("LoadEventSounds"); }
void LoadPopupFiles() { NoteFakeCall("LoadPopupFiles"); }
void SavePopupFileList(int) { NoteFakeCall("SavePopupFileList"); }
ScriptFile* LoadPopupFile(const char* path, int) {
  NoteFakeCall("LoadPopupFile", path);
  return nullptr;
}
int SavePopupFile(const char* path, int) {
  NoteFakeCall("SavePopupFile", path);
  return 1;
}
void FreePopupFiles() { NoteFakeCall("FreePopupFiles"); }
void SaveDdeSettings() { NoteFakeCall("SaveDdeSettings"); }
const char* GetEventSound(int, char*) { return nullptr; }

int HandlePopupCommand(HWND, int) { return 0; }
int ActivateWindowMenuItem(int) { return 0; }
int OpenHelpMenuItem(WPARAM) { return 0; }
void UpdateHelpMenu() { NoteFakeCall("UpdateHelpMenu"); }
void UpdateWindowMenu() { NoteFakeCall("UpdateWindowMenu"); }
void RebuildMenubarPopup(int, int) { NoteFakeCall("RebuildMenubarPopup"); }
void ClosePopupMenus() { NoteFakeCall("ClosePopupMenus"); }
int AppendScriptMenus(HMENU, const char*, int) { return 0; }
void SetConnectMenuText(const char* text) { NoteFakeCall("SetConnectMenuText", text); }
void ShowBackgroundPopup(LPARAM) { NoteFakeCall("ShowBackgroundPopup"); }
int ShowPopupMenu(HWND, int, LPARAM) { return 0; }
void ShowToolbarPopup(LPARAM) { NoteFakeCall("ShowToolbarPopup"); }
void ShowServerPopup() { NoteFakeCall("ShowServerPopup"); }
void ShowSwitchbarPopup(LPARAM) { NoteFakeCall("ShowSwitchbarPopup"); }
void BuildStatusPopup() {}
void BuildChannelPopup() {}
void BuildQueryPopup() {}
void BuildNicklistPopup() {}
void BuildChannelsListPopup() {}
void BuildFingerPopup() {}
void BuildUrlListPopup() {}
void BuildNotifyPopup() {}
void BuildLinksPopup() {}
void BuildCustomWindowPopup(WindowInfo*) {}

void PlayNextLine(char*) { NoteFakeCall("PlayNextLine"); }
void EndPlayRequest(int, char*) { NoteFakeCall("EndPlayRequest"); }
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
void DrawCodedText(HDC, const RECT*, const char*) {}
// stand-in until the real one lands
void ClearEventText() { NoteFakeCall("ClearEventText"); }
