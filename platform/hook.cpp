// The keyboard hook that sees every key first, and the state of keys and mouse buttons.
#include "platform/internal.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace {
// Keeps a chain of keyboard hooks and a table of 256 key states, neither of which depends on the
// other. RunKeyboardHooks calls the newest hook alone; an older one runs when a newer procedure
// passes the key on through CallNextHookEx. The tracking functions write key changes through
// SetDown, and the state queries read that same table, so they answer as of the last tracked
// event.
struct Hook {
  HHOOK handle;
  HOOKPROC proc;
};
std::vector<Hook> gHooks;  // newest first
std::uintptr_t gNextHook = 0x30000;
BYTE gKeys[256] = {};      // bit 7: down; bit 0: toggled

void SetDown(UINT vk, bool down) {
  if (vk >= 256) return;
  // Going from up to down flips the toggle bit, a repeat does not: 0x00 becomes 0x81 on press,
  // stays 0x81 on repeat, then 0x01 on release and 0x80 on the next press.
  if (down && (gKeys[vk] & 0x80) == 0) gKeys[vk] ^= 0x01;
  gKeys[vk] = static_cast<BYTE>(down ? (gKeys[vk] | 0x80) : (gKeys[vk] & ~0x80));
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
  if (it == gHooks.end() || ++it == gHooks.end()) return 0;
  // Taken out before the call, since the procedure may add or remove hooks and so invalidate the
  // iterator.
  HOOKPROC next = it->proc;
  return next(code, wParam, lParam);
}

bool RunKeyboardHooks(UINT virtualKey, LPARAM flags) {
  if (gHooks.empty()) return false;
  HOOKPROC first = gHooks.front().proc;
  // Counts the hook as a running procedure, so widgets buried meanwhile are not deleted under it.
  ++gDispatchDepth;
  LRESULT answer = first(HC_ACTION, virtualKey, flags);
  --gDispatchDepth;
  return answer != 0;
}

void TrackKeyState(UINT virtualKey, bool down, bool extended) {
  SetDown(virtualKey, down);
  if (virtualKey == VK_SHIFT) SetDown(VK_LSHIFT, down);
  if (virtualKey == VK_CONTROL) SetDown(extended ? VK_RCONTROL : VK_LCONTROL, down);
  if (virtualKey == VK_MENU) SetDown(extended ? VK_RMENU : VK_LMENU, down);
}

void TrackModifierState(unsigned qtModifiers) {
  auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(qtModifiers));
  SetDown(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
  SetDown(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
  // The right Alt key (AltGr) keeps its own state; plain Alt follows the modifier.
  if ((gKeys[VK_RMENU] & 0x80) == 0) SetDown(VK_MENU, (modifiers & Qt::AltModifier) != 0);
}

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  BYTE state = gKeys[virtualKey];
  // A held, toggled key, 0x81, gives 0x8001, which is negative as a SHORT.
  return static_cast<SHORT>(static_cast<std::uint16_t>(((state & 0x80) != 0 ? 0x8000u : 0u) | (state & 0x01u)));
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  return static_cast<SHORT>(static_cast<std::uint16_t>((gKeys[virtualKey] & 0x80) != 0 ? 0x8000u : 0u));
}

BOOL GetKeyboardState(BYTE* keys256) {
  if (keys256 == nullptr) return FALSE;
  std::memcpy(keys256, gKeys, sizeof gKeys);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* keys256) {
  if (keys256 == nullptr) return FALSE;
  std::memcpy(gKeys, keys256, sizeof gKeys);
  return TRUE;
}
