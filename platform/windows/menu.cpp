// Menus: menu bars, popups, system menus, items by position or command, and popups tracked at a point.
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>

namespace {
// A menu handle is this base plus an index into gMenus: the first menu made is 0x40000, the second
// 0x40001. A null handle lies below the base, so Find rejects it.
constexpr std::uintptr_t kMenuBase = 0x40000;

// MF_POPUP in flags decides which field counts: popup entries hold a handle and id 0, the others a
// command id and a null popup.
struct MenuItem {
  UINT flags;          // MF_ bits, without MF_BYPOSITION
  UINT id;
  HMENU popup;
  std::string text;
};

struct MenuRecord {
  bool bar = false;
  std::vector<MenuItem> items;
};

auto* const gMenus = new std::vector<MenuRecord*>();  // index = handle - kMenuBase; null once destroyed; never freed
// Holds the template pointer and count, not a copy, so a registered array must outlive every
// LoadMenu that names it.
std::map<std::string, std::pair<const MenuTemplateItem*, int>> gMenuResources;
// When set, it answers TrackPopupMenu in place of an on-screen QMenu.
MenuChooser gMenuChooser = nullptr;

// Returns null for handles out of range and for destroyed menus. The record is freed by
// DestroyMenu, so look it up again after sending a message, whose handler may destroy the menu.
MenuRecord* Find(HMENU menu) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(menu);
  if (value < kMenuBase || value - kMenuBase >= gMenus->size()) return nullptr;
  return (*gMenus)[value - kMenuBase];
}

// Slots are only ever appended, so the handle of a destroyed menu never comes to name a newer one.
HMENU NewMenu(bool bar) {
  auto* record = new MenuRecord;
  record->bar = bar;
  gMenus->push_back(record);
  return reinterpret_cast<HMENU>(kMenuBase + gMenus->size() - 1);
}

// The item an operation names: by position in menu, or by command anywhere below menu.
bool Locate(HMENU menu, UINT item, UINT flags, MenuRecord** owner, size_t* index) {
  // The outputs are written only on success. With a command, owner may be the record of a nested
  // popup, so callers must change owner and not the menu they passed.
  MenuRecord* record = Find(menu);
  if (record == nullptr) return false;
  if ((flags & MF_BYPOSITION) != 0) {
    if (item >= record->items.size()) return false;
    *owner = record;
    *index = item;
    return true;
  }
  // Plain entries at this level are tried before any popup, so a command present at both levels
  // resolves here. Separators are skipped because they usually carry id 0 and would answer to
  // command 0.
  for (size_t i = 0; i < record->items.size(); ++i) {
    const MenuItem& entry = record->items[i];
    if ((entry.flags & MF_POPUP) == 0 && (entry.flags & MF_SEPARATOR) == 0 && entry.id == item) {
      *owner = record;
      *index = i;
      return true;
    }
  }
  for (const MenuItem& entry : record->items)
    if ((entry.flags & MF_POPUP) != 0 && Locate(entry.popup, item, flags, owner, index)) return true;
  // A popup may also be named by its own handle as the command.
  for (size_t i = 0; i < record->items.size(); ++i)
    if ((record->items[i].flags & MF_POPUP) != 0 && reinterpret_cast<UINT_PTR>(record->items[i].popup) == item) {
      *owner = record;
      *index = i;
      return true;
    }
  return false;
}

// MF_POPUP selects whether idOrPopup is read as a handle or as a command.
MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuItem item;
  // These two bits steer a lookup or end a template level; stored, they would show up in what
  // GetMenuState returns.
  item.flags = flags & ~(MF_BYPOSITION | MF_END);
  item.id = (flags & MF_POPUP) != 0 ? 0 : static_cast<UINT>(idOrPopup);
  item.popup = (flags & MF_POPUP) != 0 ? reinterpret_cast<HMENU>(idOrPopup) : nullptr;
  // With MF_BITMAP or MF_OWNERDRAW the text argument need not point to a string, so it must not be
  // read as one.
  if ((flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) == 0 && text != nullptr) item.text = text;
  return item;
}

// Reads a tree flattened in depth-first order. The index is shared by reference, so a nested call
// moves its caller past the popup's entries. For File (popup), Open, Exit (end), Help (end), the
// inner call takes entries 1 and 2, and the outer one resumes at 3.
void Parse(HMENU into, const MenuTemplateItem* items, int count, int& i) {
  while (i < count) {
    const MenuTemplateItem& item = items[i++];
    // On a popup entry MF_END closes the level that holds the popup, not the popup itself, so it
    // is acted on only after the nested entries are read.
    bool last = (item.flags & MF_END) != 0;
    UINT flags = item.flags & ~MF_END;
    if ((flags & MF_POPUP) != 0) {
      HMENU popup = CreatePopupMenu();
      Parse(popup, items, count, i);
      AppendMenu(into, flags, reinterpret_cast<UINT_PTR>(popup), item.text);
    } else {
      AppendMenu(into, flags, item.id, item.text);
    }
    if (last) return;
  }
}

// Builds a fresh menu on each call. The SC_ ids reach the window as WM_SYSCOMMAND when FillMenu
// runs with system set.
HMENU DefaultSystemMenu(bool mdiChild) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, SC_CLOSE, mdiChild ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
  if (mdiChild) {
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  }
  return menu;
}

// Null when no QMenu is being tracked. Otherwise it points at a local of TrackPopupMenu, which
// must put the old value back before returning.
UINT* gTrackedChoice = nullptr;  // the running TrackPopupMenu's answer
}  // namespace

void SetMenuChooser(MenuChooser chooser) { gMenuChooser = chooser; }

HMENU CreateMenu() { return NewMenu(true); }
HMENU CreatePopupMenu() { return NewMenu(false); }
BOOL IsMenu(HMENU menu) { return Find(menu) != nullptr; }

// Popups still attached are destroyed too; take one out with RemoveMenu first to keep it.
BOOL DestroyMenu(HMENU menu) {
  MenuRecord* record = Find(menu);
  if (record == nullptr) return FALSE;
  (*gMenus)[reinterpret_cast<std::uintptr_t>(menu) - kMenuBase] = nullptr;
  // The slot is already null here, so a popup that leads back to this menu finds nothing and the
  // recursion stops instead of deleting the record twice.
  for (const MenuItem& item : record->items)
    if ((item.flags & MF_POPUP) != 0) DestroyMenu(item.popup);
  delete record;
  return TRUE;
}

void RegisterMenuResource(LPCSTR name, const MenuTemplateItem* items, int count) {
  gMenuResources[ResourceKey(name)] = {items, count};
}

// Reading stops at the first top-level entry with MF_END, even if count is larger.
HMENU LoadMenuIndirect(const MenuTemplateItem* items, int count) {
  if (items == nullptr || count <= 0) return nullptr;
  HMENU menu = CreateMenu();
  int i = 0;
  Parse(menu, items, count, i);
  return menu;
}

// Every call builds a new menu, so checking or graying an item in one loaded copy leaves the
// others alone.
HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  auto it = gMenuResources.find(ResourceKey(name));
  return it == gMenuResources.end() ? nullptr : LoadMenuIndirect(it->second.first, it->second.second);
}

// A popup must already exist when it is attached. From then on, destroying this menu destroys the
// popup as well.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuRecord* record = Find(menu);
  if (record == nullptr || ((flags & MF_POPUP) != 0 && Find(reinterpret_cast<HMENU>(idOrPopup)) == nullptr)) return FALSE;
  record->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}

// The new item goes in front of the one named: position 1 of three items pushes the old 1 and 2 to
// 2 and 3. A command found in a nested popup puts the new item in that popup.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuRecord* record = Find(menu);
  if (record == nullptr || ((flags & MF_POPUP) != 0 && Find(reinterpret_cast<HMENU>(idOrPopup)) == nullptr)) return FALSE;
  MenuRecord* owner = record;
  size_t index = record->items.size();  // a position past the end appends
  if ((flags & MF_BYPOSITION) != 0) {
    if (position != static_cast<UINT>(-1) && position < record->items.size()) index = position;
  } else if (!Locate(menu, position, flags, &owner, &index)) {
    // An unknown command is not an error: the item is appended to the menu that was passed.
    owner = record;
    index = record->items.size();
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags, idOrPopup, text));
  return TRUE;
}

// The flags both choose the lookup and become the item's new state, so a check or gray bit left
// out here is lost.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  MenuItem replacement = MakeItem(flags, idOrPopup, text);
  MenuItem& item = owner->items[index];
  // The old popup would lose its parent, so it is destroyed, unless the caller passes the same
  // handle back to change only text or flags.
  if ((item.flags & MF_POPUP) != 0 && item.popup != replacement.popup) DestroyMenu(item.popup);
  item = replacement;
  return TRUE;
}

static BOOL Take(HMENU menu, UINT position, UINT flags, bool destroy) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  // Copied because erase ends the element's life while its popup handle is still needed below.
  MenuItem item = owner->items[index];
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (destroy && (item.flags & MF_POPUP) != 0) DestroyMenu(item.popup);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, true); }
// The detached popup stays alive, and the caller must attach it elsewhere or destroy it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, false); }

HMENU GetSubMenu(HMENU menu, int position) {
  MenuRecord* record = Find(menu);
  if (record == nullptr || position < 0 || static_cast<size_t>(position) >= record->items.size()) return nullptr;
  const MenuItem& item = record->items[static_cast<size_t>(position)];
  return (item.flags & MF_POPUP) != 0 ? item.popup : nullptr;
}

// An empty menu gives 0, while -1 means the handle names no menu.
int GetMenuItemCount(HMENU menu) {
  MenuRecord* record = Find(menu);
  return record != nullptr ? static_cast<int>(record->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuRecord* record = Find(menu);
  if (record == nullptr || position < 0 || static_cast<size_t>(position) >= record->items.size()) return static_cast<UINT>(-1);
  const MenuItem& item = record->items[static_cast<size_t>(position)];
  return (item.flags & MF_POPUP) != 0 ? static_cast<UINT>(-1) : item.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return 0;
  const std::string& text = owner->items[index].text;
  // Without a usable buffer the full length is returned, not counting the terminator, so a caller
  // can size one.
  if (buffer == nullptr || size <= 0) return static_cast<int>(text.size());
  // The size includes the terminator: "&Open" into a buffer of 4 stores "&Op" and returns 3.
  int n = std::min<int>(size - 1, static_cast<int>(text.size()));
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return static_cast<DWORD>(-1);
  MenuItem& entry = owner->items[index];
  DWORD previous = entry.flags & MF_CHECKED;
  // Only the check bit is taken from flags, so the lookup bits passed along do not reach the item.
  entry.flags = (entry.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return -1;
  MenuItem& entry = owner->items[index];
  BOOL previous = static_cast<BOOL>(entry.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so flags with neither enable the item. For a top-level bar
  // item this shows only after RebuildMenuBar; popups pick it up when they next open.
  entry.flags = (entry.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuRecord* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return static_cast<UINT>(-1);
  const MenuItem& entry = owner->items[index];
  if ((entry.flags & MF_POPUP) != 0) {
    // A destroyed popup counts as -1, which is raised to 0 to keep it from filling the high bits.
    // A live popup with five items gives 0x500 plus its low flag byte.
    int count = GetMenuItemCount(entry.popup);
    return (static_cast<UINT>(std::max(0, count)) << 8) | (entry.flags & 0xFF);
  }
  return entry.flags;
}

// The previous menu is not destroyed and stays with the caller. A null menu takes the bar away.
BOOL SetMenu(HWND window, HMENU menu) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || (record->style & WS_CHILD) != 0 || (menu != nullptr && Find(menu) == nullptr)) return FALSE;
  record->menu = menu;
  RebuildMenuBar(record);
  return TRUE;
}

HMENU GetMenu(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && (record->style & WS_CHILD) == 0 && Find(record->menu) != nullptr ? record->menu : nullptr;
}

BOOL DrawMenuBar(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  RebuildMenuBar(record);
  return TRUE;
}

// The menu is made on first request. Reverting only drops it and returns null; the next plain call
// builds the default again.
HMENU GetSystemMenu(HWND window, BOOL revert) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return nullptr;
  if (revert) {
    if (record->systemMenu != nullptr) DestroyMenu(record->systemMenu);
    record->systemMenu = nullptr;
    return nullptr;
  }
  // Asking Find, not just testing for null, also replaces a system menu that was destroyed through
  // its handle.
  if (Find(record->systemMenu) == nullptr) record->systemMenu = DefaultSystemMenu(record->mdiChild);
  return record->systemMenu;
}

// A menu detached earlier with SetMenu survives the window, since only the one still attached is
// destroyed.
void ForgetWindowMenus(WindowRecord* window) {
  if (window->systemMenu != nullptr) DestroyMenu(window->systemMenu);
  window->systemMenu = nullptr;
  // A window's menu bar is destroyed with it.
  if ((window->style & WS_CHILD) == 0 && window->menu != nullptr) DestroyMenu(window->menu);
  window->menu = nullptr;
}

// ---- The toolkit's side ----

static QString ItemText(const MenuItem& item) { return DecodeText(item.text.data(), static_cast<int>(item.text.size())); }

// Copies one level of items into the toolkit menu. It is cleared first because the same QMenu is
// filled again each time it opens.
static void FillMenu(QMenu* target, HMENU menu, HWND owner, bool system) {
  target->clear();
  MenuRecord* record = Find(menu);
  if (record == nullptr) return;
  for (size_t i = 0; i < record->items.size(); ++i) {
    const MenuItem& item = record->items[i];
    if ((item.flags & MF_SEPARATOR) != 0) {
      target->addSeparator();
      continue;
    }
    if ((item.flags & MF_POPUP) != 0) {
      QMenu* sub = target->addMenu(ItemText(item));
      sub->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
      // The handler keeps the handle and position instead of a reference to the item, which could
      // dangle once the items change.
      HMENU popup = item.popup;
      UINT position = static_cast<UINT>(i);
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, owner, system, position] {
        // Sent, not posted, so the owner can alter the popup before FillMenu copies it.
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, system));
        FillMenu(sub, popup, owner, system);
      });
      continue;
    }
    QAction* action = target->addAction(ItemText(item));
    action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    if ((item.flags & MF_CHECKED) != 0) {
      // Qt ignores setChecked on an action that is not checkable, so this comes first.
      action->setCheckable(true);
      action->setChecked(true);
    }
    UINT id = item.id;
    QObject::connect(action, &QAction::triggered, target, [id, owner, system] {
      // While a popup is tracked the choice is only stored; TrackPopupMenu then returns or posts
      // it, and posting here too would deliver the command twice.
      if (gTrackedChoice != nullptr) {
        *gTrackedChoice = id;
        return;
      }
      PostMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
    });
  }
}

// A parent that is itself a QMenu is filled in place; otherwise a new QMenu is made as its child.
QMenu* BuildMenuForToolkit(HMENU menu, HWND owner, bool system, QWidget* parent) {
  auto* target = qobject_cast<QMenu*>(parent);
  if (target == nullptr) target = new QMenu(parent);
  FillMenu(target, menu, owner, system);
  return target;
}

// Top-level items are copied here only, so changes to them need DrawMenuBar to appear. The popups
// fill themselves on opening.
void RebuildMenuBar(WindowRecord* window) {
  bool hasMenu = Find(window->menu) != nullptr;
  QMenuBar* bar = FrameMenuBar(window, hasMenu);
  if (bar == nullptr) return;
  bar->clear();
  HWND owner = window->handle;
  if (hasMenu) {
    MenuRecord* record = Find(window->menu);
    for (size_t i = 0; i < record->items.size(); ++i) {
      const MenuItem& item = record->items[i];
      // Skipped separators still advance i, so the position sent with WM_INITMENUPOPUP matches the
      // menu's own numbering.
      if ((item.flags & MF_SEPARATOR) != 0) continue;
      if ((item.flags & MF_POPUP) == 0) {
        QAction* action = bar->addAction(ItemText(item));
        UINT id = item.id;
        QObject::connect(action, &QAction::triggered, bar, [id, owner] { PostMessage(owner, WM_COMMAND, id, 0); });
        continue;
      }
      QMenu* menu = bar->addMenu(ItemText(item));
      menu->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
      HMENU popup = item.popup;
      HMENU barMenu = window->menu;
      UINT position = static_cast<UINT>(i);
      QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, popup, barMenu, owner, position] {
        // Both messages must finish before FillMenu, so that items the owner updates in response
        // are the ones shown.
        SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(barMenu), 0);
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
        FillMenu(menu, popup, owner, false);
      });
      QObject::connect(menu, &QMenu::aboutToHide, menu, [owner] { PostMessage(owner, WM_EXITMENULOOP, FALSE, 0); });
    }
  }
  bar->setVisible(hasMenu);
  LayoutFrame(window);
  NotifyGeometry(window, true);
}

// Alt with a letter opens the menu bar popup whose name has that mnemonic; true when one opened.
bool OpenMenuByMnemonic(WindowRecord* window, char letter) {
  QMenuBar* bar = FrameMenuBar(window, false);
  if (bar == nullptr || !bar->isVisible() || letter == 0) return false;
  // Going through unsigned char keeps a byte such as 0xE9 from being sign-extended: it becomes
  // U+00E9.
  QChar wanted = QChar(static_cast<char16_t>(static_cast<unsigned char>(letter))).toLower();
  for (QAction* action : bar->actions()) {
    QString text = action->text();
    // A doubled ampersand is a literal one and is stepped over: in "R&&D &Tools" the search passes
    // index 1, resumes at 3 and finds the mnemonic T after index 5.
    for (qsizetype at = text.indexOf('&'); at >= 0 && at + 1 < text.size(); at = text.indexOf('&', at + 2)) {
      if (text[at + 1] == '&') continue;
      // The first real mnemonic settles it for this action; on a mismatch or a disabled action the
      // search goes on to the next.
      if (text[at + 1].toLower() != wanted || !action->isEnabled()) break;
      bar->setActiveAction(action);
      return true;
    }
  }
  return false;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (Find(menu) == nullptr || !IsWindow(owner)) return FALSE;
  UINT choice = 0;
  bool notify = (flags & TPM_NONOTIFY) == 0;
  if (notify) {
    SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  if (gMenuChooser != nullptr) {
    // Looked up again because the owner's handlers for the messages above may have destroyed the
    // menu; choice then stays 0.
    if (Find(menu) != nullptr) choice = gMenuChooser(menu, owner);
  } else if (Find(menu) != nullptr) {
    QMenu popup;
    // A message dispatched below may track another popup, so the outer one's pointer is saved and
    // restored around this run.
    UINT* savedChoice = gTrackedChoice;
    gTrackedChoice = &choice;
    FillMenu(&popup, menu, owner, false);
    // The style must be applied before sizeHint, or the alignment would use the wrong size.
    popup.ensurePolished();
    QSize size = popup.sizeHint();
    QPoint at(x, y);
    // With x 300 and a width of 120, right alignment puts the left edge at 180 and centering at
    // 240.
    if ((flags & TPM_RIGHTALIGN) != 0) at.rx() -= size.width();
    if ((flags & TPM_CENTERALIGN) != 0) at.rx() -= size.width() / 2;
    if ((flags & TPM_BOTTOMALIGN) != 0) at.ry() -= size.height();
    if ((flags & TPM_VCENTERALIGN) != 0) at.ry() -= size.height() / 2;
    // Unlike exec, popup returns at once, so the loop below keeps this call waiting until the menu
    // closes.
    popup.popup(at);
    // The same loop runs while the popup is open: timers and socket notices go on.
    while (popup.isVisible()) {
      MSG message{};
      if (!PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        PumpToolkitEvents(50);
        continue;
      }
      if (message.message == WM_QUIT) {
        // This loop has taken the quit message off the queue, so it is posted again for the outer
        // message loop to end on.
        PostQuitMessage(static_cast<int>(message.wParam));
        popup.close();
        break;
      }
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
    gTrackedChoice = savedChoice;
  }
  // The owner may have been destroyed while messages were dispatched, hence the fresh check.
  if (notify && IsWindow(owner)) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  // The command is returned instead of posted, and 0 means nothing was chosen.
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(choice);
  if (choice != 0 && IsWindow(owner)) PostMessage(owner, WM_COMMAND, choice, 0);
  return TRUE;
}
