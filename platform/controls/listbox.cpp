// The list box: byte texts with item data, sorted or not, single or extended selection, owner drawing.
#include "platform/controls/control_internal.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr int kTextRole = Qt::UserRole;      // QByteArray: the item's bytes
constexpr int kDataRole = Qt::UserRole + 1;  // qulonglong: the item data

struct ListState {
  int anchor = -1;
  int itemHeight = 0;  // 0 until measured
  int extent = 0;      // horizontal extent in pixels
  std::vector<int> tabStops;  // dialog units; empty: every 32
};

ListState* stateOf(WindowRecord* record) { return static_cast<ListState*>(record->controlData); }
QListWidget* viewOf(WindowRecord* record) { return dynamic_cast<QListWidget*>(record->outer); }

int foldByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Case-insensitive comparison of byte texts (ASCII letters folded).
int compareFolded(const QByteArray& a, const QByteArray& b) {
  int n = static_cast<int>(std::min(a.size(), b.size()));
  for (int i = 0; i < n; ++i) {
    int d = foldByte(static_cast<unsigned char>(a[i])) - foldByte(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

QByteArray bytesOfItem(QListWidget* view, int row) { return view->item(row)->data(kTextRole).toByteArray(); }

// Finds the first item after start (wrapping round) whose text begins with (or, exact, equals) the key.
int findItem(QListWidget* view, int start, const char* key, bool exact) {
  int count = view->count();
  if (count == 0 || key == nullptr) return LB_ERR;
  QByteArray wanted(key);
  int first = start < 0 || start >= count ? 0 : start + 1;
  for (int k = 0; k < count; ++k) {
    int row = (first + k) % count;
    QByteArray text = bytesOfItem(view, row);
    if (exact ? compareFolded(text, wanted) == 0 : compareFolded(text.left(wanted.size()), wanted) == 0) return row;
  }
  return LB_ERR;
}

bool multiple(QListWidget* view) {
  return view->selectionMode() == QAbstractItemView::ExtendedSelection ||
         view->selectionMode() == QAbstractItemView::MultiSelection;
}

std::set<int> selectedRows(QListWidget* view) {
  std::set<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) rows.insert(index.row());
  return rows;
}

int itemHeightOf(HWND window);

// The parent draws an item (WM_DRAWITEM) on a DC over an image of the item, which is then shown.
void drawOwnerItem(QPainter* painter, WindowRecord* record, const QRect& rect, UINT item, UINT action, UINT state,
                   std::uintptr_t data, const QPalette& palette) {
  QImage image(rect.size(), QImage::Format_RGB32);
  if (image.isNull() || record->parent == nullptr) return;
  image.fill(palette.color(QPalette::Base));
  HDC dc = CreateItemDC(&image, rect.topLeft(), record->font);
  QColor text = palette.color(QPalette::Text), base = palette.color(QPalette::Base);
  SetTextColor(dc, RGB(text.red(), text.green(), text.blue()));
  SetBkColor(dc, RGB(base.red(), base.green(), base.blue()));
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTBOX;
  draw.CtlID = static_cast<UINT>(record->id);
  draw.itemID = item;
  draw.itemAction = action;
  draw.itemState = state;
  draw.hwndItem = record->handle;
  draw.hDC = dc;
  draw.rcItem = RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
  draw.itemData = data;
  SendMessage(record->parent, WM_DRAWITEM, static_cast<WPARAM>(record->id), reinterpret_cast<LPARAM>(&draw));
  DeleteDC(dc);
  painter->drawImage(rect.topLeft(), image);
}

class ListDelegate : public QAbstractItemDelegate {
 public:
  explicit ListDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ListBoxView : public QListWidget {
 public:
  explicit ListBoxView(QWidget* parent) : QListWidget(parent) {}
  void relayout() {
    executeDelayedItemsLayout();
    updateGeometries();
  }

 protected:
  // A user action that changed the selection or the caret tells the parent (with LBS_NOTIFY).
  template <typename F>
  void watched(F&& base) {
    std::set<int> before = selectedRows(this);
    int caret = currentRow();
    base();
    if (selectedRows(this) != before || currentRow() != caret) selectionChangedByUser();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
      QModelIndex index = indexAt(event->position().toPoint());
      WindowRecord* record = RecordAtOrAbove(this);
      if (index.isValid() && record != nullptr && record->controlData != nullptr) stateOf(record)->anchor = index.row();
    }
    watched([&] { QListWidget::mousePressEvent(event); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    watched([&] { QListWidget::mouseMoveEvent(event); });
  }
  void keyPressEvent(QKeyEvent* event) override {
    watched([&] { QListWidget::keyPressEvent(event); });
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QListWidget::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid()) notify(LBN_DBLCLK);
  }
  void focusInEvent(QFocusEvent* event) override {
    QListWidget::focusInEvent(event);
    NotifyParent(HandleOfWidget(this), LBN_SETFOCUS);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListWidget::focusOutEvent(event);
    NotifyParent(HandleOfWidget(this), LBN_KILLFOCUS);
  }
  void paintEvent(QPaintEvent* event) override {
    QPalette palette = this->palette();
    if (AskControlColours(HandleOfWidget(this), WM_CTLCOLORLISTBOX, &palette) && palette != this->palette()) {
      setPalette(palette);
      viewport()->setPalette(palette);
    }
    QListWidget::paintEvent(event);
    // An empty owner-drawn list with the focus shows only the focus of item -1.
    WindowRecord* record = RecordAtOrAbove(this);
    if (count() == 0 && hasFocus() && record != nullptr && record->controlData != nullptr &&
        (record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) {
      QPainter painter(viewport());
      drawOwnerItem(&painter, record, QRect(0, 0, viewport()->width(), itemHeightOf(record->handle)),
                    static_cast<UINT>(-1), ODA_FOCUS, ODS_FOCUS, 0, viewport()->palette());
    }
  }

 private:
  void selectionChangedByUser() { notify(LBN_SELCHANGE); }
  void notify(int code) {
    WindowRecord* record = RecordAtOrAbove(this);
    if (record != nullptr && (record->style & LBS_NOTIFY)) NotifyParent(record->handle, code);
  }
};

int itemHeightOf(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->controlData == nullptr) return 16;
  ListState* state = stateOf(record);
  if (state->itemHeight > 0) return state->itemHeight;
  QFontMetrics metrics(ControlFont(window));
  state->itemHeight = metrics.height();
  if ((record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && record->parent != nullptr) {
    // Asked once, the first time the height is needed.
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, static_cast<UINT>(record->id), 0, 0, static_cast<UINT>(state->itemHeight), 0};
    SendMessage(record->parent, WM_MEASUREITEM, static_cast<WPARAM>(record->id), reinterpret_cast<LPARAM>(&measure));
    record = FindWindowRecord(window);
    if (record == nullptr || record->controlData == nullptr) return 16;
    state->itemHeight = std::max<int>(1, static_cast<int>(measure.itemHeight));
  }
  return state->itemHeight;
}

// Whether the top index follows from the count and the item height alone: no horizontal bar can come or
// go with the next layout and change the height left for the items.
bool topFollowsModel(QListWidget* view, const ListState* state) {
  return view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || state->extent == 0;
}

int rowsThatFit(QListWidget* view, HWND window) {
  int height = itemHeightOf(window);
  return height > 0 ? view->viewport()->height() / height : 0;
}

// The highest top index the bar allows: the last item at the bottom of the view, or 0 when all fit.
int lastTop(QListWidget* view, HWND window) { return std::max(0, view->count() - rowsThatFit(view, window)); }

// The top index without laying the view out (inserted and removed items are laid out on the next turn).
int topIndex(ListBoxView* view, ListState* state, HWND window) {
  if (!topFollowsModel(view, state)) {
    view->relayout();
    return view->verticalScrollBar()->value();
  }
  int top = view->verticalScrollBar()->value();
  return std::clamp(top, 0, lastTop(view, window));
}

void setTopIndex(ListBoxView* view, ListState* state, HWND window, int row) {
  if (!topFollowsModel(view, state)) {
    view->relayout();
    view->verticalScrollBar()->setValue(row);
    return;
  }
  int top = std::clamp(row, 0, lastTop(view, window));
  view->verticalScrollBar()->setValue(top);
  if (view->verticalScrollBar()->value() == top) return;
  // The bar's range has not grown with the items added yet.
  view->relayout();
  view->verticalScrollBar()->setValue(top);
}

// Scrolls as little as needed for the item to be wholly in view.
void scrollIntoView(ListBoxView* view, ListState* state, HWND window, int row) {
  if (!topFollowsModel(view, state)) {
    view->scrollToItem(view->item(row));
    return;
  }
  int top = topIndex(view, state, window);
  int fit = std::max(1, rowsThatFit(view, window));
  if (row < top) setTopIndex(view, state, window, row);
  else if (row >= top + fit) setTopIndex(view, state, window, row - fit + 1);
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  HWND window = HandleOfWidget(option.widget);
  WindowRecord* record = FindWindowRecord(window);
  int extent = record != nullptr && record->controlData != nullptr ? stateOf(record)->extent : 0;
  return QSize(extent, itemHeightOf(window));
}

// Text with its tabs moved to the tab stops (dialog units: a quarter of the average character width).
void drawTabbedText(QPainter* painter, const QRect& rect, const QString& text, const ListState* state, bool tabs) {
  QFontMetrics metrics(painter->font());
  int unit = std::max(1, metrics.averageCharWidth());
  int x = rect.left() + 2;
  int baseline = rect.top() + metrics.ascent();
  const QStringList pieces = tabs ? text.split(QLatin1Char('\t')) : QStringList{text};
  std::size_t stop = 0;
  for (int i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      int offset = x - rect.left() - 2;
      int next = 0;
      if (state->tabStops.size() > 1) {
        while (stop < state->tabStops.size() && state->tabStops[stop] * unit / 4 <= offset) ++stop;
        next = stop < state->tabStops.size() ? state->tabStops[stop] * unit / 4 : offset + metrics.horizontalAdvance(QLatin1Char(' '));
      } else {
        int every = std::max(1, (state->tabStops.empty() ? 32 : state->tabStops[0]) * unit / 4);
        next = (offset / every + 1) * every;
      }
      x = rect.left() + 2 + next;
    }
    painter->drawText(QPoint(x, baseline), pieces[i]);
    x += metrics.horizontalAdvance(pieces[i]);
  }
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  HWND window = HandleOfWidget(option.widget);
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->controlData == nullptr) return;
  bool selected = (option.state & QStyle::State_Selected) != 0;
  bool focused = (option.state & QStyle::State_HasFocus) != 0;
  const QPalette& palette = option.widget->palette();
  if (record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
    drawOwnerItem(painter, record, option.rect, static_cast<UINT>(index.row()), ODA_DRAWENTIRE,
                  (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0),
                  static_cast<std::uintptr_t>(index.data(kDataRole).toULongLong()), palette);
    return;
  }
  painter->save();
  painter->fillRect(option.rect, selected ? ColourOf(GetSysColor(COLOR_HIGHLIGHT)) : palette.color(QPalette::Base));
  painter->setPen(selected ? ColourOf(GetSysColor(COLOR_HIGHLIGHTTEXT)) : palette.color(QPalette::Text));
  painter->setFont(ControlFont(window));
  drawTabbedText(painter, option.rect, index.data(Qt::DisplayRole).toString(), stateOf(record),
                 (record->style & LBS_USETABSTOPS) != 0);
  painter->restore();
}

// The item that an added text takes: the end, or in a sorted list the place after its equals.
int sortedPlace(QListWidget* view, const QByteArray& text) {
  int low = 0, high = view->count();
  while (low < high) {
    int middle = (low + high) / 2;
    if (compareFolded(bytesOfItem(view, middle), text) <= 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

int insertItem(WindowRecord* record, int row, LPARAM lParam) {
  QListWidget* view = viewOf(record);
  bool strings = (record->style & LBS_HASSTRINGS) || !(record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
  QByteArray text = strings && lParam != 0 ? QByteArray(reinterpret_cast<const char*>(lParam)) : QByteArray();
  if (row < 0) row = view->count();
  if (row > view->count()) return LB_ERR;
  auto* item = new QListWidgetItem;
  item->setData(kTextRole, text);
  item->setData(Qt::DisplayRole, DecodeText(text.constData(), static_cast<int>(text.size())));
  item->setData(kDataRole, QVariant::fromValue<qulonglong>(strings ? 0 : static_cast<qulonglong>(lParam)));
  view->insertItem(row, item);
  return row;
}

void selectOnly(QListWidget* view, int row) {
  view->clearSelection();
  if (row < 0 || row >= view->count()) return;
  view->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  view->scrollToItem(view->item(row));
}

void setSelected(QListWidget* view, int row, bool on) {
  QItemSelectionModel::SelectionFlags flag = on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
  view->selectionModel()->select(view->model()->index(row, 0), flag);
}

LRESULT listMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) {
    if (message == WM_SETFONT) {
      WindowRecord* record = FindWindowRecord(window);
      if (record != nullptr && record->controlData != nullptr && !(record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
        stateOf(record)->itemHeight = 0;
      if (QListWidget* view = record != nullptr ? viewOf(record) : nullptr) view->doItemsLayout();
    }
    return result;
  }
  WindowRecord* record = FindWindowRecord(window);
  QListWidget* view = record != nullptr ? viewOf(record) : nullptr;
  if (view == nullptr || record->controlData == nullptr) return DefWindowProc(window, message, wParam, lParam);
  ListState* state = stateOf(record);
  int count = view->count();
  int row = static_cast<int>(static_cast<LONG>(wParam));
  bool inRange = row >= 0 && row < count;
  switch (message) {
    case LB_ADDSTRING: {
      int place = count;
      if ((record->style & LBS_SORT) && lParam != 0) place = sortedPlace(view, QByteArray(reinterpret_cast<const char*>(lParam)));
      return insertItem(record, place, lParam);
    }
    case LB_INSERTSTRING: return insertItem(record, row, lParam);
    case LB_DELETESTRING:
      if (!inRange) return LB_ERR;
      delete view->takeItem(row);
      if (state->anchor >= view->count()) state->anchor = -1;
      return view->count();
    case LB_RESETCONTENT:
      view->clear();
      state->anchor = -1;
      return 0;
    case LB_GETCOUNT: return count;
    case LB_GETTEXT: {
      if (!inRange) return LB_ERR;
      QByteArray text = bytesOfItem(view, row);
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr) return LB_ERR;
      std::copy(text.begin(), text.end(), buffer);  // the caller's buffer holds LB_GETTEXTLEN + 1 bytes
      buffer[text.size()] = '\0';
      return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: return inRange ? static_cast<LRESULT>(bytesOfItem(view, row).size()) : LB_ERR;
    case LB_GETITEMDATA: return inRange ? static_cast<LRESULT>(view->item(row)->data(kDataRole).toULongLong()) : LB_ERR;
    case LB_SETITEMDATA:
      if (!inRange) return LB_ERR;
      view->item(row)->setData(kDataRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
      return 0;
    case LB_SETCURSEL:
      if (multiple(view)) return LB_ERR;
      selectOnly(view, inRange ? row : -1);
      return inRange ? row : LB_ERR;
    case LB_GETCURSEL: {
      if (multiple(view)) return view->currentRow() >= 0 ? view->currentRow() : LB_ERR;
      std::set<int> rows = selectedRows(view);
      return rows.empty() ? LB_ERR : *rows.begin();
    }
    case LB_SETSEL: {
      int target = static_cast<int>(static_cast<LONG>(lParam));
      if (!multiple(view)) return LB_ERR;
      if (target == -1) {
        if (wParam) view->selectAll();
        else view->clearSelection();
        return 0;
      }
      if (target < 0 || target >= count) return LB_ERR;
      setSelected(view, target, wParam != 0);
      state->anchor = target;
      return 0;
    }
    case LB_GETSEL: return inRange ? (view->item(row)->isSelected() ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
      if (!multiple(view)) return LB_ERR;
      return static_cast<LRESULT>(selectedRows(view).size());
    case LB_GETSELITEMS: {
      if (!multiple(view)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      for (int selected : selectedRows(view)) {
        if (n >= row) break;
        out[n++] = selected;
      }
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!multiple(view)) return LB_ERR;
      int first = message == LB_SELITEMRANGE ? LOWORD(lParam) : row;
      int last = message == LB_SELITEMRANGE ? HIWORD(lParam) : static_cast<int>(static_cast<LONG>(lParam));
      bool on = message == LB_SELITEMRANGE ? wParam != 0 : first <= last;
      if (first > last) std::swap(first, last);
      for (int i = std::max(0, first); i <= std::min(last, count - 1); ++i) setSelected(view, i, on);
      return 0;
    }
    case LB_SETCARETINDEX:
      if (!inRange) return LB_ERR;
      view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::NoUpdate);
      scrollIntoView(static_cast<ListBoxView*>(view), state, window, row);
      return 0;
    case LB_GETCARETINDEX: return view->currentRow() >= 0 ? view->currentRow() : 0;
    case LB_SETANCHORINDEX:
      if (!inRange) return LB_ERR;
      state->anchor = row;
      return 0;
    case LB_GETANCHORINDEX: return state->anchor;
    case LB_GETTOPINDEX: return topIndex(static_cast<ListBoxView*>(view), state, window);
    case LB_SETTOPINDEX:
      if (!inRange && count > 0) return LB_ERR;
      setTopIndex(static_cast<ListBoxView*>(view), state, window, row);
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: return findItem(view, row, reinterpret_cast<const char*>(lParam), message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int found = findItem(view, row, reinterpret_cast<const char*>(lParam), false);
      if (found != LB_ERR && !multiple(view)) selectOnly(view, found);
      return found;
    }
    case LB_SETTABSTOPS: {
      state->tabStops.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      for (WPARAM i = 0; stops != nullptr && i < wParam; ++i) state->tabStops.push_back(stops[i]);
      view->viewport()->update();
      return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
      state->extent = static_cast<int>(wParam);
      view->doItemsLayout();
      return 0;
    case LB_GETHORIZONTALEXTENT: return state->extent;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      state->itemHeight = LOWORD(lParam);
      view->doItemsLayout();
      return 0;
    case LB_GETITEMHEIGHT: return itemHeightOf(window);
    case LB_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!inRange || rect == nullptr) return LB_ERR;
      QRect r = view->visualItemRect(view->item(row));
      *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      QModelIndex index = view->indexAt(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      if (index.isValid()) return MAKELRESULT(index.row(), 0);
      return MAKELRESULT(std::max(0, count - 1), 1);
    }
    case WM_NCDESTROY:
      delete state;
      record->controlData = nullptr;
      return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++gControlCallDepth;
  LRESULT result = listMessage(window, message, wParam, lParam);
  --gControlCallDepth;
  return result;
}

QWidget* MakeListBoxWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  DWORD style = record->style;
  record->controlData = new ListState;
  auto* view = new ListBoxView(parent);
  view->setItemDelegate(new ListDelegate(view));
  view->setUniformItemSizes(true);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (style & LBS_DISABLENOSCROLL) view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (!(style & WS_BORDER) && !(record->exStyle & WS_EX_CLIENTEDGE)) view->setFrameShape(QFrame::NoFrame);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  if (style & LBS_NOSEL) view->setSelectionMode(QAbstractItemView::NoSelection);
  else if (style & LBS_EXTENDEDSEL) view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  else if (style & LBS_MULTIPLESEL) view->setSelectionMode(QAbstractItemView::MultiSelection);
  else view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setFont(ControlFont(record->handle));
  return view;
}
