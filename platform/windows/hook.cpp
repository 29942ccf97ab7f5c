// The keyboard hook that sees every key first, and the state of keys and mouse buttons.
#include "platform/internal.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace {
struct Hook {
  HHOOK handle;
  HOOKPROC proc;
};
std::vector<Hook> gHooks;  // newest first
// Handles are made-up numbers, not pointers: the counter is raised before use, so the first hook
// gets 0x30001, and no number is handed out twice while the counter runs up.
std::uintptr_t gNextHook = 0x30000;
// Bit 7: down; bit 0: toggled. gKeys follows the keys as they arrive; gSyncKeys as their messages are
// taken from the queue, which is what GetKeyState reports (inside the hook: as they arrive).
BYTE gKeys[256] = {};
BYTE gSyncKeys[256] = {};
// While set, GetKeyState and GetKeyboardState read gKeys instead of gSyncKeys.
bool gInHook = false;

void SetDownIn(BYTE* keys, UINT vk, bool down) {
  if (vk >= 256) return;
  // The toggle bit flips only when the key goes from up to down, so auto-repeat leaves it alone.
  // From 0x00 a press gives 0x81, a repeat stays 0x81, the release gives 0x01 and the next press
  // 0x80.
  if (down && (keys[vk] & 0x80) == 0) keys[vk] ^= 0x01;
  keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
}

void SetDown(UINT vk, bool down) { SetDownIn(gKeys, vk, down); }

void SetKeyIn(BYTE* keys, UINT vk, bool down, bool extended) {
  SetDownIn(keys, vk, down);
  // Shift marks the left key whatever the extended flag says; Control and Alt use the flag to pick
  // the side.
  if (vk == VK_SHIFT) SetDownIn(keys, VK_LSHIFT, down);
  if (vk == VK_CONTROL) SetDownIn(keys, extended ? VK_RCONTROL : VK_LCONTROL, down);
  if (vk == VK_MENU) SetDownIn(keys, extended ? VK_RMENU : VK_LMENU, down);
}
}  // namespace

HHOOK SetWindowsHookEx(int kind, HOOKPROC procedure, HINSTANCE, DWORD) {
  if (kind != WH_KEYBOARD || procedure == nullptr) return nullptr;
  HHOOK handle = reinterpret_cast<HHOOK>(++gNextHook);
  gHooks.insert(gHooks.begin(), Hook{handle, procedure});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto it = std::find_if(gHooks.begin(), gHooks.end(), [&](const Hook& h) { return h.handle == hook; });
  if (it == gHooks.end()) return FALSE;
  gHooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto it = std::find_if(gHooks.begin(), gHooks.end(), [&](const Hook& h) { return h.handle == hook; });
  // The step goes to the next older hook. An unknown handle or the end of the chain answers 0,
  // which lets the key through.
  if (it == gHooks.end() || ++it == gHooks.end()) return 0;
  // The procedure is copied out first, because it may add or remove hooks and so invalidate the
  // iterator.
  HOOKPROC next = it->proc;
  return next(code, wParam, lParam);
}

// Calls only the newest hook; older ones run when it passes the key on through CallNextHookEx.
// True means that a hook swallowed the key.
bool RunKeyboardHooks(UINT virtualKey, LPARAM flags) {
  if (gHooks.empty()) return false;
  HOOKPROC first = gHooks.front().proc;
  // The old value is put back afterwards, so a nested run does not end the outer one's hook state
  // early.
  bool saved = gInHook;
  gInHook = true;
  ++gDispatchDepth;
  LRESULT answer = first(HC_ACTION, virtualKey, flags);
  --gDispatchDepth;
  gInHook = saved;
  return answer != 0;
}

void TrackKeyState(UINT virtualKey, bool down, bool extended) {
  SetKeyIn(gKeys, virtualKey, down, extended);
  // Mouse buttons have no queued key message of their own.
  if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) SetDownIn(gSyncKeys, virtualKey, down);
}

void SyncKeyState(const MSG& message) {
  bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  if (!down && !up) return;
  bool extended = (HIWORD(message.lParam) & KF_EXTENDED) != 0;
  SetKeyIn(gSyncKeys, static_cast<UINT>(message.wParam), down, extended);
}

void TrackModifierState(unsigned qtModifiers) {
  auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(qtModifiers));
  // These calls change only the general entries of gKeys; the left and right entries and gSyncKeys
  // stay as they are.
  SetDown(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
  SetDown(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
  // The right Alt key (AltGr) keeps its own state; plain Alt follows the modifier.
  if ((gKeys[VK_RMENU] & 0x80) == 0) SetDown(VK_MENU, (modifiers & Qt::AltModifier) != 0);
}

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  BYTE state = gInHook ? gKeys[virtualKey] : gSyncKeys[virtualKey];
  // Bit 15 makes the result negative while the key is down, so callers can test for < 0. A state
  // of 0x81 becomes 0x8001.
  return static_cast<SHORT>(static_cast<std::uint16_t>(((state & 0x80) != 0 ? 0x8000u : 0u) | (state & 0x01u)));
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  // Reads the arrival table even outside a hook, and leaves out the toggle bit.
  return static_cast<SHORT>(static_cast<std::uint16_t>((gKeys[virtualKey] & 0x80) != 0 ? 0x8000u : 0u));
}

BOOL GetKeyboardState(BYTE* keys256) {
  if (keys256 == nullptr) return FALSE;
  std::memcpy(keys256, gInHook ? gKeys : gSyncKeys, sizeof gKeys);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* keys256) {
  if (keys256 == nullptr) return FALSE;
  std::memcpy(gKeys, keys256, sizeof gKeys);
  std::memcpy(gSyncKeys, keys256, sizeof gSyncKeys);
  return TRUE;
}
