// Stand-ins for commands, events and popups until their own code is built: each does nothing harmful
// and notes its call for the tests.
#include "commands/commands.h"
#include "core/options.h"
#include "core/util.h"
#include "script/script.h"

ListNode* gBinaryVariables = nullptr;
int gFilteredCount = 0;
PlayRequest* gPlayQueue = nullptr;
ScriptTimer* gScriptTimers = nullptr;
ListNode* gSoundQueue = nullptr;
ListNode* gPerformList = nullptr;
ListNode* gDdeQueue = nullptr;
ListNode* gCollectedMenuLines = nullptr;
ListNode* gEventSounds = nullptr;
ListNode* gFileHandles = nullptr;
int gDdeIdleCount = 0;
HMENU gPopupMenu = nullptr;
HMENU gMenubarPopup = nullptr;
int gPopupKind = PK_NONE;
ScriptFile* gPopupFiles = nullptr;

// Fires CONNECT as the perform runner does first; the perform lines themselves are not run yet.
void RunPerformOnConnect() {
  NoteFakeCall("RunPerformOnConnect");
  if (gEventsOn) {
    gHalted = 0;
    FireEvent("CONNECT", EP_ON);
  }
}
int RunFunctionKey(const char* name) {
  NoteFakeCall("RunFunctionKey", name);
  return 0;
}

void LoadPerformList() { NoteFakeCall("LoadPerformList"); }
void LoadPopupFiles() { NoteFakeCall("LoadPopupFiles"); }
void SavePopupFileList(int) { NoteFakeCall("SavePopupFileList"); }
void FreePopupFiles() { NoteFakeCall("FreePopupFiles"); }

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

void TickTimers(UINT id, char*) { NoteFakeCall("TickTimers", std::to_string(id).c_str()); }
void DropTimers(int) { NoteFakeCall("DropTimers"); }
void PlayNextLine(char*) { NoteFakeCall("PlayNextLine"); }
void EndPlayRequest(int, char*) { NoteFakeCall("EndPlayRequest"); }

void OnSockAccept(WPARAM, LPARAM) { NoteFakeCall("OnSockAccept"); }
void OnSockConnect(WPARAM, LPARAM) { NoteFakeCall("OnSockConnect"); }
void OnSockRead(WPARAM, LPARAM) { NoteFakeCall("OnSockRead"); }
void OnSockWrite(WPARAM, LPARAM) { NoteFakeCall("OnSockWrite"); }
int IsScriptSocket(const ScriptSocket*) { return 0; }
void FreeScriptSocket(ScriptSocket*) {}
void CloseAllScriptSockets() { NoteFakeCall("CloseAllScriptSockets"); }
ScriptSocket* gScriptSockets = nullptr;
int ConnectScriptSocket(ScriptSocket* record) {
  NoteFakeCall("ConnectScriptSocket", record->address.c_str());
  return 0;
}


void DrawCodedText(HDC, const RECT*, const char*) {}
// stand-in until the real one lands
void ClearEventText() { NoteFakeCall("ClearEventText"); }
