// Popups: the popup files, the menus built from them and from the scripts' menu sections, and the
// popup on show.
#pragma once

#include "commands/commands.h"
#include "core/linelist.h"
#include "core/options.h"
#include "platform/types.h"

constexpr int kPopupFileKinds = 5;        // the types named in [pfiles]
constexpr int kPopupLineMax = 650;        // a definition line is cut here when read
constexpr int kFirstPopupItemId = 1224;   // built items take ids from here upward
constexpr int kPopupParametersMax = 650;  // the selected nicks given to a nick-list item

inline int& gPopupEditedType = gPopupEditorType;  // the type the script editor shows, [options] n0[23]

// Popup files.
ScriptFile* FindPopupFile(int type);
Linklist GetPopupLines(int type);
ScriptFile* GetEditedPopupFile();
void UnloadPopupFile(int type);
void ReloadEditedPopupFiles();

// Menu building.
// Ends the title in place and returns the command; null when the line makes no item.
char* SplitPopupItem(char* text);
void ClearMenuItemIds();
// Builds a menu from the popup file lines starting at first, as a fresh build (ids from 1224).
HMENU BuildPopupFromLines(Linklist first);
ListNode* CollectMenuMouseEvent(ScriptFile* file, ListNode* line, int kind, int* result);
ListNode* FindScriptMenuItem(int id, ScriptFile** file);

// The popup on show.
extern HMENU gSendToMenu;
int RunPopupItem(HWND window, int type, int id);
// Carries out an id of a fixed popup kind; called by HandlePopupCommand.
void HandleFixedPopupCommand(HWND window, int kind, int id);
// Carries out an item of the URL list window's popup on the window's selected rows.
void UrlListCommand(int id);

// Menu bar.
int OpenHelpOrTextFile(const char* name, const char* keyword);
// Help files named after command words; 1 when one was opened.
int OpenCommandHelpFile(const char* word, const char* firstArgument);
