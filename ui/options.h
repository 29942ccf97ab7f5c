// The options dialog's pieces that tests and the list pages reach.
#pragma once

#include "platform/window.h"

enum OptionsPage : int {
  OP_IRC_SWITCHES = 0,
  OP_PERFORM = 1,
  OP_CONTROL = 2,
  OP_CLICKS = 3,
  OP_EVENT_BEEPS = 4,
  OP_FLOOD = 5,
  OP_SOUNDS = 6,
  OP_CATCHER = 7,
  OP_DRAG_DROP = 8,
  OP_LOGGING = 9,
  OP_SERVERS = 10,
  OP_EXTRAS = 11,
};

void BuildOptionsTabs(HWND dialog, int init);
// List pages: with a radio id (or event index) store the list shown and show the chosen one; -1 only
// shows; SwitchEventSound with 7 only stores.
void SwitchControlList(HWND dialog, int radioId);
void SwitchDragDropList(HWND dialog, int radioId);
void SwitchEventSound(HWND dialog, int event);
void ReadPerformPage(HWND dialog);
void FillLogFileList(HWND dialog);
void UpdateLogFileButtons(HWND dialog, int notification);
void FreeOptionsLists();
