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


void BuildUrlListPopup() {}

