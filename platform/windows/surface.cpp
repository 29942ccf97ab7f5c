// The widgets behind windows of our own classes, their backing images and the regions to paint.
#include "platform/gdi.h"
#include "platform/internal.h"

#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// The client area of a window of our own class: it only shows the window's backing image.
class ClientWidget : public QWidget {
 public:
  ClientWidget(HWND handle, QWidget* parent) : QWidget(parent), handle_(handle) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);  // a click does not move the focus; SetFocus still does
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    WindowRecord* record = FindWindowRecord(handle_);
    // A part of a window that kept no image shows again: the image is made and the window repaints it.
    if (record != nullptr && record->imageDropped) SyncBackingImage(record);
    if (record == nullptr || record->image.isNull()) {
      painter.fillRect(event->rect(), palette().window());
      return;
    }
    for (const QRect& rect : event->region()) {
      QRect inside = rect & record->image.rect();
      if (!inside.isEmpty()) painter.drawImage(inside, record->image, inside);
      // The corner between a window's own two scroll bars lies outside the image.
      for (const QRect& part : QRegion(rect).subtracted(QRegion(inside))) painter.fillRect(part, palette().window());
    }
  }

 private:
  HWND handle_;
};

// A top-level window: an optional menu bar above the client area.
class FrameWidget : public QWidget {
 public:
  explicit FrameWidget(HWND handle) : QWidget(nullptr), handle_(handle) {}

  void Layout() {
    WindowRecord* record = FindWindowRecord(handle_);
    if (record == nullptr || record->client == nullptr) return;
    int top = 0;
    if (menuBar_ != nullptr && menuBar_->isVisibleTo(this)) {
      top = menuBar_->heightForWidth(width());
      if (top <= 0) top = menuBar_->sizeHint().height();
      menuBar_->setGeometry(0, 0, width(), top);
    }
    record->client->setGeometry(0, top, width(), std::max(0, height() - top));
  }

  QMenuBar* MenuBar(bool make) {
    if (menuBar_ == nullptr && make) {
      menuBar_ = new QMenuBar(this);
      menuBar_->setNativeMenuBar(false);
    }
    return menuBar_;
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Layout(); }

 private:
  HWND handle_;
  QMenuBar* menuBar_ = nullptr;
};

std::vector<HWND> gPaintList;  // windows whose invalid region may be non-empty
// Queued windows found hidden or minimised, set aside until a window's show state changes next: the hidden
// pages of a dialog would otherwise be walked at every peek for a paint.
std::vector<HWND> gHiddenPaintList;
unsigned gShowStateChanges = 0;
unsigned gHiddenSetAsideAt = 0;

// The part of a widget that its paint fills whole, in its own coordinates: all of it when it paints
// every pixel (the client areas of our windows, widgets that fill their background), else what its
// shown children fill, to the given depth (a scroll area fills itself through its viewport).
QRegion opaquePart(const QWidget* widget, int depth) {
  if (widget->testAttribute(Qt::WA_OpaquePaintEvent) || widget->autoFillBackground()) return QRegion(widget->rect());
  QRegion part;
  if (depth == 0) return part;
  for (const QObject* object : widget->children()) {
    if (!object->isWidgetType()) continue;
    const auto* child = static_cast<const QWidget*>(object);
    if (child->isWindow() || child->isHidden()) continue;
    part += opaquePart(child, depth - 1).translated(child->pos());
  }
  return part & QRegion(widget->rect());
}

// Whether no pixel of the window's client area shows: child windows that paint all of theirs cover it.
bool coveredByChildren(const WindowRecord* window, const QSize& size) {
  if (size.isEmpty()) return false;
  QRegion left(QRect(QPoint(0, 0), size));
  for (const QObject* object : window->client->children()) {
    if (!object->isWidgetType()) continue;
    const auto* child = static_cast<const QWidget*>(object);
    if (child->isWindow() || child->isHidden()) continue;
    left -= opaquePart(child, 2).translated(child->pos());
    if (left.isEmpty()) return true;
  }
  return false;
}

}  // namespace

QWidget* NewClientWidget(WindowRecord* window, QWidget* parent) { return new ClientWidget(window->handle, parent); }

QWidget* NewTopLevelFrame(WindowRecord* window) {
  auto* frame = new FrameWidget(window->handle);
  window->client = new ClientWidget(window->handle, frame);
  return frame;
}

// The menu bar widget of a top-level window; made when make is set.
QMenuBar* FrameMenuBar(WindowRecord* window, bool make) {
  auto* frame = dynamic_cast<FrameWidget*>(window->outer);
  return frame != nullptr ? frame->MenuBar(make) : nullptr;
}

void LayoutFrame(WindowRecord* window) {
  if (auto* frame = dynamic_cast<FrameWidget*>(window->outer)) frame->Layout();
}

QSize ClientAreaSize(const WindowRecord* window) {
  if (window->client == nullptr) return QSize(0, 0);
  return (window->client->size() - OwnScrollBarRoom(window)).expandedTo(QSize(0, 0));
}

void SyncBackingImage(WindowRecord* window) {
  if (window->client == nullptr || window->cls == nullptr || window->cls->factory != nullptr) return;
  QSize size = ClientAreaSize(window);
  if (window->image.size() == size && !window->imageDropped) return;
  // What lies under child windows never shows: a window they cover whole keeps no pixels, as the
  // screen keeps none of it, and is painted anew when a part of it shows again.
  if (coveredByChildren(window, size)) {
    window->image = QImage();
    window->imageDropped = true;
    return;
  }
  QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
  if (image.isNull()) {
    window->image = QImage();
    return;
  }
  image.fill(Qt::white);
  if (!window->image.isNull()) {
    QPainter painter(&image);
    painter.drawImage(0, 0, window->image);
  }
  window->image = image;
  if (window->imageDropped) {
    window->imageDropped = false;
    InvalidateRecord(window, nullptr, true);
  }
}

void SizeBackingImage(WindowRecord* window) {
  // While paints are held (the start) a window made or resized keeps no image: it is marked dropped, so
  // that its first GetDC, BeginPaint or paint event makes it (SyncBackingImage) at the size it has then,
  // instead of one for every size the start's layout passes through.
  if (PaintsHeld() && window->client != nullptr && window->cls != nullptr && window->cls->factory == nullptr) {
    window->image = QImage();
    window->imageDropped = true;
    return;
  }
  SyncBackingImage(window);
}

void DropCoveredImage(WindowRecord* window) {
  if (window->client == nullptr || window->image.isNull() || !coveredByChildren(window, ClientAreaSize(window))) return;
  window->image = QImage();
  window->imageDropped = true;
}

QRect PaintArea(const WindowRecord* window) {
  return window->imageDropped ? QRect(QPoint(0, 0), ClientAreaSize(window)) : window->image.rect();
}

void InvalidateRecord(WindowRecord* window, const QRegion* region, bool erase) {
  if (window == nullptr || window->client == nullptr) return;
  QRect all(QPoint(0, 0), ClientAreaSize(window));
  QRegion add = region != nullptr ? region->intersected(all) : QRegion(all);
  if (add.isEmpty()) return;
  window->invalid += add;
  if (erase) window->erase = true;
  if (!window->paintQueued) {
    window->paintQueued = true;
    gPaintList.push_back(window->handle);
  }
}

void ForgetPaint(WindowRecord* window) {
  window->invalid = QRegion();
  window->erase = false;
  if (!window->paintQueued) return;
  window->paintQueued = false;
  gPaintList.erase(std::remove(gPaintList.begin(), gPaintList.end(), window->handle), gPaintList.end());
  gHiddenPaintList.erase(std::remove(gHiddenPaintList.begin(), gHiddenPaintList.end(), window->handle),
                         gHiddenPaintList.end());
}

void NoteShowStateChange() { ++gShowStateChanges; }

HWND NextWindowToPaint(HWND filter) {
  if (!gHiddenPaintList.empty() && gHiddenSetAsideAt != gShowStateChanges) {
    gPaintList.insert(gPaintList.end(), gHiddenPaintList.begin(), gHiddenPaintList.end());
    gHiddenPaintList.clear();
  }
  for (size_t i = 0; i < gPaintList.size();) {
    HWND handle = gPaintList[i];
    WindowRecord* record = FindWindowRecord(handle);
    if (record == nullptr || record->invalid.isEmpty()) {
      if (record != nullptr) record->paintQueued = false;
      gPaintList.erase(gPaintList.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (filter != nullptr && filter != handle) {
      ++i;
      continue;
    }
    // Hidden and minimised windows keep their region until they are shown again.
    if (!IsWindowVisible(handle) || record->show == SHOW_MINIMIZED) {
      gHiddenPaintList.push_back(handle);
      gHiddenSetAsideAt = gShowStateChanges;
      gPaintList.erase(gPaintList.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    return handle;
  }
  return nullptr;
}
