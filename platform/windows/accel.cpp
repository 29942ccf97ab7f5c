// Accelerator tables: keys that become WM_COMMAND before the focused window sees them.
#include "platform/internal.h"

#include <map>

namespace {
// Keeps accelerator tables behind numeric handles and turns a matching key message into
// WM_COMMAND. Registering a resource stores only its pointer and count; loading it by name copies
// the entries into a new table. TranslateAccelerator then tries that table's entries against each
// message it is given.
constexpr std::uintptr_t kAccelBase = 0x50000;
// Slots are never erased, so handles are not reused: after 0x50000 is destroyed, the next table
// still gets 0x50001.
auto* const gTables = new std::vector<std::vector<ACCEL>*>();  // index = handle - kAccelBase; null once destroyed
std::map<std::string, std::pair<const ACCEL*, int>> gAccelResources;

std::vector<ACCEL>* Find(HACCEL table) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(table);
  if (value < kAccelBase || value - kAccelBase >= gTables->size()) return nullptr;
  return (*gTables)[value - kAccelBase];
}

// A virtual-key entry needs Shift, Control and Alt to equal its flags exactly, so a plain VK_F5
// entry ignores Shift+F5. Alt comes from the message kind, not the key state.
bool Matches(const ACCEL& entry, const MSG& message) {
  bool keyMessage = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  bool charMessage = message.message == WM_CHAR || message.message == WM_SYSCHAR;
  bool alt = message.message == WM_SYSKEYDOWN || message.message == WM_SYSCHAR;
  if ((entry.fVirt & FVIRTKEY) != 0) {
    if (!keyMessage || entry.key != message.wParam) return false;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    return ((entry.fVirt & FSHIFT) != 0) == shift && ((entry.fVirt & FCONTROL) != 0) == control &&
           ((entry.fVirt & FALT) != 0) == alt;
  }
  // Character entries compare Alt but not Shift or Control.
  return charMessage && entry.key == message.wParam && ((entry.fVirt & FALT) != 0) == alt;
}
}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (entries == nullptr || count <= 0) return nullptr;
  gTables->push_back(new std::vector<ACCEL>(entries, entries + count));
  return reinterpret_cast<HACCEL>(kAccelBase + gTables->size() - 1);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::vector<ACCEL>* entries = Find(table);
  if (entries == nullptr) return FALSE;
  (*gTables)[reinterpret_cast<std::uintptr_t>(table) - kAccelBase] = nullptr;
  delete entries;
  return TRUE;
}

void RegisterAcceleratorResource(LPCSTR name, const ACCEL* entries, int count) {
  gAccelResources[ResourceKey(name)] = {entries, count};
}

// Each successful call makes a separate table, which needs its own DestroyAcceleratorTable.
HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  auto it = gAccelResources.find(ResourceKey(name));
  return it == gAccelResources.end() ? nullptr : CreateAcceleratorTable(it->second.first, it->second.second);
}

int TranslateAccelerator(HWND window, HACCEL table, MSG* message) {
  std::vector<ACCEL>* entries = Find(table);
  if (entries == nullptr || message == nullptr || !IsWindow(window)) return 0;
  for (const ACCEL& entry : *entries) {
    if (!Matches(entry, *message)) continue;
    // The first match wins, and the result is 1 whatever the handler answers.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}
