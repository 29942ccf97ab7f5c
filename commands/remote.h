// Remote files: the loaded users list, variables file and scripts, their compiled lines and chains.
#pragma once

#include "commands/commands.h"
#include "core/linelist.h"
#include "core/options.h"

#include <string>

constexpr int kScriptPathMax = 255;        // ScriptFile path
constexpr int kGroupNameMax = 90;          // an open group's name, its '#' included
constexpr int kLevelListMax = 256;         // a users-list level text

// The fields of a compiled ScriptLine, kept in the node's spare fields.
inline int& LinePreDisplay(ListNode* line) { return line->aux1; }
inline int& LineMenuId(ListNode* line) { return line->aux2; }
inline int& LineEnabled(ListNode* line) { return line->aux3; }
inline int& LineKeyPosition(ListNode* line) { return line->aux4; }
inline int& LineKey(ListNode* line) { return line->aux5; }
inline ListNode* NextInEventChain(const ListNode* line) { return static_cast<ListNode*>(line->link1); }
inline ListNode* NextInGroupChain(const ListNode* line) { return static_cast<ListNode*>(line->link2); }
inline ListNode* NextInSocketChain(const ListNode* line) { return static_cast<ListNode*>(line->link3); }
inline ListNode* NextInMenuChain(const ListNode* line) { return static_cast<ListNode*>(line->link4); }
inline ListNode* NextInPreDisplayChain(const ListNode* line) { return static_cast<ListNode*>(line->link5); }

// Classifies every line of a script and links its chains; callers rebuild the alias index afterwards.
// Returns the kinds of event lines found (1 << SLC_RAW, SLC_ON, SLC_CTCP), kept as eventLineKinds.
unsigned CompileScript(ListNode* first);
// Class of a '#' line (a copy, cut in place); opens or closes the group named in openGroup.
int ParseGroupLine(char* line, std::string& openGroup);
// Rewrites the six old OPEN/CLOSE event names of an on-line in place; wordOffset is the event word's
// offset in the line and levelEnd the offset of the ':' ending the level field.
void RewriteOldEventName(ListNode* line, int wordOffset, int levelEnd);
// Marks each variables-file line with the lower-cased letter after its first '%'.
void IndexVariableLines(ListNode* first);

// The remote-file list.
inline int& gRemoteEditedIndex = gRemoteEditorFile;  // the file current in the editor, [options] n1[8]
extern int gInitRunning;        // 1 while RunScriptInitEvents runs
extern int gInitNesting;        // initialization commands running now

ScriptFile* GetEditedRemoteFile();
int IsRemoteFile(const ScriptFile* record);
// Loads (or replaces in place) a remote file; null after an allocation failure. A loaded record with
// unsaved changes is written to disk first, so they are kept.
ScriptFile* LoadRemoteFile(const char* path, int type);
// Unlinks and frees the record; the record after it, else the one before, else null.
ScriptFile* UnloadRemoteFile(ScriptFile* record);
void ReloadEditedRemoteFiles();
// Writes the record (to newPath when given, which it takes once written); 1 written, 0 not (it stays
// modified, at its old path).
int SaveRemoteFile(const char* newPath, ScriptFile* record);
// Test hook: the dialog that asks before initialization lines run; 1 yes, 0 no.
extern int (*gAskInitWarning)();
