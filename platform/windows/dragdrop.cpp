// Files dropped from the desktop's file manager (text/uri-list): WM_DROPFILES and the drop's queries.
#include "platform/internal.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <map>

namespace {

struct Drop {
  std::vector<std::string> paths;  // full local paths, as bytes
  POINT point;                     // client coordinates of the accepting window
  bool inClient;
};
std::map<HDROP, Drop> gDrops;
std::uintptr_t gNextDrop = 0x50000;

// The nearest window at or above the widget that accepts files.
WindowRecord* AcceptingWindow(QWidget* widget) {
  for (WindowRecord* r = RecordAtOrAbove(widget); r != nullptr; r = FindWindowRecord(r->parent)) {
    if ((r->exStyle & WS_EX_ACCEPTFILES) != 0) return r;
    if ((r->style & WS_CHILD) == 0 && !r->mdiChild) return nullptr;
  }
  return nullptr;
}

std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  return paths;
}

}  // namespace

bool TranslateDrop(QWidget* widget, QEvent* event) {
  auto* drag = static_cast<QDropEvent*>(event);  // enter and move events are drop events too
  WindowRecord* target = AcceptingWindow(widget);
  if (target == nullptr || target->client == nullptr) return false;
  std::vector<std::string> paths = LocalFiles(drag->mimeData());
  if (paths.empty()) return false;
  if (TopLevelOf(target) != nullptr && !TopLevelOf(target)->enabled) {  // a modal dialog is open
    drag->ignore();
    return true;
  }
  // The files stay where they are: a copy when the source allows it, else what it proposes.
  drag->setDropAction((drag->possibleActions() & Qt::CopyAction) ? Qt::CopyAction : drag->proposedAction());
  drag->accept();
  if (event->type() != QEvent::Drop) return true;
  QPoint global = widget->mapToGlobal(drag->position().toPoint());
  QPoint at = target->client->mapFromGlobal(global);
  gCursorPos = POINT{global.x(), global.y()};
  TrackModifierState(static_cast<unsigned>(drag->modifiers()));
  HDROP handle = reinterpret_cast<HDROP>(++gNextDrop);
  bool inClient = target->client->rect().contains(at);
  gDrops[handle] = Drop{std::move(paths), POINT{at.x(), at.y()}, inClient};
  PostMessage(target->handle, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0);
  return true;
}

void DragAcceptFiles(HWND window, BOOL accept) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  if (accept) record->exStyle |= WS_EX_ACCEPTFILES;
  else record->exStyle &= ~WS_EX_ACCEPTFILES;
  if (record->client != nullptr) record->client->setAcceptDrops(accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  auto it = gDrops.find(drop);
  if (it == gDrops.end()) return 0;
  const std::vector<std::string>& paths = it->second.paths;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(paths.size());
  if (index >= paths.size()) return 0;
  const std::string& path = paths[index];
  if (buffer == nullptr) return static_cast<UINT>(path.size());
  if (size == 0) return 0;
  if (path.size() >= size) return 0;  // a cut path would name another file
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<UINT>(path.size());
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  auto it = gDrops.find(drop);
  if (it == gDrops.end() || point == nullptr) return FALSE;
  *point = it->second.point;
  return it->second.inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { gDrops.erase(drop); }
