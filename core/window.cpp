// Text window records: the window list, lookups by name and handle, the text area and the scroll range.
#include "core/window.h"

#include <new>

WindowInfo* gWindowList = nullptr;
WindowInfo* gMdiClientInfo = nullptr;
HWND gStatusWnd = nullptr;
HWND gChannelsListWnd = nullptr;
HWND gUrlListWnd = nullptr;
HWND gNotifyWnd = nullptr;
HWND gLinksWnd = nullptr;
HWND gFingerWnd = nullptr;
HWND gMessageWnd = nullptr;
HWND gActiveChild = nullptr;

// Names compare with only A-Z and a-z folded.
static bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

WindowInfo* NewWindowRecord(int append) {
  auto* record = new (std::nothrow) WindowInfo;
  if (record == nullptr) return nullptr;
  if (append) {
    if (gWindowList == nullptr) {
      gWindowList = record;
    } else {
      WindowInfo* tail = gWindowList;
      while (tail->next != nullptr) tail = tail->next;
      tail->next = record;
    }
  }
  return record;
}

static void UnlinkRecord(WindowInfo* record) {
  for (WindowInfo** link = &gWindowList; *link != nullptr; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      return;
    }
  }
}

void FreeWindowRecord(WindowInfo* record) {
  if (record == nullptr) return;
  UnlinkRecord(record);
  delete record;
}

int IsWindowRecord(const WindowInfo* record) {
  if (record == nullptr) return 0;
  for (const WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w == record) return 1;
  return 0;
}

WindowInfo* FindWindowByName(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w->hwnd != nullptr && !w->name.empty() && SameName(w->name, name)) return w;
  return nullptr;
}

WindowInfo* FindWindowByHandle(HWND window) {
  if (window == nullptr) return nullptr;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w->hwnd == window) return w;
  return nullptr;
}
