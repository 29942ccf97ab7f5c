// The list box: byte texts with item data, sorted or not, single or extended selection, owner drawing.
#include "platform/controls/control_internal.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/blockstarts.h"

namespace {

struct ListEntry {
  QByteArray text;  // the item's bytes
  qulonglong data = 0;
};

constexpr std::size_t kBlockMax = 256;

// The items in blocks of at most kBlockMax, so that an insert or a removal anywhere moves the entries
// of one block and a few sums of the block sizes: a list filled in any order grows linearly. A
// block holds pointers, so that making room in it moves a few hundred bytes.
class EntryStore {
 public:
  EntryStore() = default;
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;
  ~EntryStore() { clear(); }
  int size() const { return total_; }
  ListEntry& at(int row) {
    auto [block, offset] = locate(row);
    return *blocks_[block][offset];
  }
  void insert(int row, ListEntry entry) {
    if (blocks_.empty()) {
      blocks_.emplace_back();
      starts_.rebuild(blocks_);
    }
    std::size_t block;
    std::size_t offset;
    if (row == total_) {
      block = blocks_.size() - 1;
      offset = blocks_[block].size();
    } else {
      std::tie(block, offset) = locate(row);
    }
    std::vector<ListEntry*>& entries = blocks_[block];
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(offset), new ListEntry(std::move(entry)));
    ++total_;
    if (entries.size() > kBlockMax) {
      std::vector<ListEntry*> upper(entries.begin() + kBlockMax / 2, entries.end());
      entries.resize(kBlockMax / 2);
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
      return starts_.rebuild(blocks_);
    }
    starts_.add(block, 1);
  }
  void erase(int row) {
    auto [block, offset] = locate(row);
    std::vector<ListEntry*>& entries = blocks_[block];
    delete entries[offset];
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(offset));
    --total_;
    if (entries.empty()) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
      return starts_.rebuild(blocks_);
    }
    starts_.add(block, -1);
  }
  void clear() {
    for (std::vector<ListEntry*>& entries : blocks_)
      for (ListEntry* entry : entries) delete entry;
    blocks_.clear();
    starts_.clear();
    total_ = 0;
  }

 private:
  std::pair<std::size_t, std::size_t> locate(int row) const { return starts_.locate(row); }

  std::vector<std::vector<ListEntry*>> blocks_;  // each entry owned here
  BlockStarts starts_;
  int total_ = 0;
};

// The list box's items as the view sees them: the display text is decoded only for the items painted.
class ListModel : public QAbstractListModel {
 public:
  explicit ListModel(QObject* parent) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : entries_.size(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= entries_.size()) return QVariant();
    const QByteArray& text = entries_.at(index.row()).text;
    return DecodeText(text.constData(), static_cast<int>(text.size()));
  }
  int count() const { return entries_.size(); }
  ListEntry& entry(int row) { return entries_.at(row); }
  void insertEntry(int row, ListEntry entry) {
    beginInsertRows(QModelIndex(), row, row);
    entries_.insert(row, std::move(entry));
    endInsertRows();
  }
  // An item the view and its selection model are not told of until announceQuietRows: telling them of
  // each row costs more than storing it.
  void insertQuietly(int row, ListEntry entry) {
    entries_.insert(row, std::move(entry));
    quietRows_.push_back(row);
  }
  bool quiet() const { return !quietRows_.empty(); }
  // The row that an item the view knows at row has now.
  int shiftedByQuietRows(int row) const {
    for (int inserted : quietRows_)
      if (row >= inserted) ++row;
    return row;
  }
  // The quiet items told as one change of the layout: every index the view and its selection model keep
  // (the caret, the item under the mouse) moves to where its item is now.
  void announceQuietRows() {
    if (quietRows_.empty()) return;
    if (quietRows_.size() == 1) {
      // One item (a nick's change): told as an insert, which costs the view less than a new layout.
      int row = quietRows_.front();
      beginInsertRows(QModelIndex(), row, row);
      quietRows_.clear();
      endInsertRows();
      return;
    }
    emit layoutAboutToBeChanged();
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex& index : kept) moved.append(index.isValid() ? this->index(shiftedByQuietRows(index.row())) : index);
    changePersistentIndexList(kept, moved);
    quietRows_.clear();
    emit layoutChanged();
  }
  void removeEntry(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    entries_.erase(row);
    endRemoveRows();
  }
  void clearEntries() {
    beginResetModel();
    entries_.clear();
    quietRows_.clear();
    endResetModel();
  }
  void setEntryData(int row, qulonglong data) {
    entries_.at(row).data = data;
    if (quiet()) return;  // the view repaints what it shows when it is told of the quiet rows
    QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
  }

 private:
  mutable EntryStore entries_;
  std::vector<int> quietRows_;  // the row of each quiet insert, in order, as it was at that insert
};

struct ListState {
  int anchor = -1;
  int itemHeight = 0;  // 0 until measured
  int extent = 0;      // horizontal extent in pixels
  std::vector<int> tabStops;  // dialog units of the list's dialog; empty: every 32
};

ListState* stateOf(WindowRecord* record) { return static_cast<ListState*>(record->controlData); }
class ListBoxView;
ListBoxView* viewOf(WindowRecord* record);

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

bool multiple(QAbstractItemView* view) {
  return view->selectionMode() == QAbstractItemView::ExtendedSelection ||
         view->selectionMode() == QAbstractItemView::MultiSelection;
}

std::set<int> selectedRows(QAbstractItemView* view) {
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

// The view over the model: every item has the list box's item height, so an item's place follows from its
// row and the top index, and a paint or a layout looks at the visible items only (a fill grows linearly).
// The vertical bar counts items, the horizontal one pixels of the horizontal extent.
class ListBoxView final : public QAbstractItemView {
 public:
  // The model is made in the body: events (its ChildAdded) reach event() before it is there.
  explicit ListBoxView(QWidget* parent) : QAbstractItemView(parent) {
    model_ = new ListModel(this);
    setModel(model_);
  }
  ListModel* entries() const { return model_; }
  int count() const { return model_->count(); }
  int currentRow() const {
    if (model_->quiet()) return quietCaret_;
    return currentIndex().isValid() ? currentIndex().row() : -1;
  }
  // Whether an item can be added without telling the view now: nothing is selected that the insert would
  // split, no drag is under way, and the top index follows from the count alone.
  bool mayInsertQuietly(bool topFollowsCount) const {
    if (model_->quiet()) return true;
    return topFollowsCount && state() == NoState && !selectionModel()->hasSelection();
  }
  // Many items added between two turns of the toolkit (a channel's nick list) are told to the view as one
  // change, before it next paints, takes input or lays out, or the list box is asked for what it keeps
  // there (the selection).
  void insertQuietly(int row, ListEntry entry) {
    if (!model_->quiet()) quietCaret_ = currentRow();
    model_->insertQuietly(row, std::move(entry));
    if (quietCaret_ >= row) ++quietCaret_;
    scheduleDelayedItemsLayout();
    if (row <= lastVisibleRow()) viewport()->update();
  }
  void setCaretQuietly(int row) { quietCaret_ = row; }
  void showChangedRow(int row) {
    if (row >= top() && row <= lastVisibleRow()) viewport()->update();
  }
  void announceQuietRows() {
    if (model_ == nullptr || !model_->quiet()) return;
    int caret = quietCaret_;
    model_->announceQuietRows();
    if (currentRow() != caret && caret >= 0) {
      // The caret was set or moved while the view was not told; the toolkit's scroll to it is not kept,
      // since the list box scrolled when it was set.
      int top = verticalScrollBar()->value();
      selectionModel()->setCurrentIndex(indexOf(caret), QItemSelectionModel::NoUpdate);
      verticalScrollBar()->setValue(top);
    }
  }
  QModelIndex indexOf(int row) const { return model_->index(row); }
  void relayout() {
    executeDelayedItemsLayout();
    updateGeometries();
  }

  QRect visualRect(const QModelIndex& index) const override {
    if (!index.isValid() || index.row() >= count()) return QRect();
    int height = rowHeight();
    return QRect(-horizontalOffset(), (index.row() - top()) * height, itemWidth(), height);
  }
  QModelIndex indexAt(const QPoint& point) const override {
    int x = point.x() + horizontalOffset();
    if (point.y() < 0 || x < 0 || x >= itemWidth()) return QModelIndex();
    int row = top() + point.y() / rowHeight();
    return row < count() ? indexOf(row) : QModelIndex();
  }
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    QRect rect = visualRect(index);
    if (!rect.isValid()) return;
    if (hint == EnsureVisible && viewport()->rect().contains(rect)) {
      viewport()->update(rect);
      return;
    }
    int row = index.row();
    int fit = std::max(1, wholeRowsThatFit());
    bool above = rect.top() < 0;
    bool below = rect.bottom() > viewport()->rect().bottom();
    int value = top();
    if (hint == PositionAtTop || (hint == EnsureVisible && above)) value = row;
    else if (hint == PositionAtBottom || (hint == EnsureVisible && below)) value = row - fit + 1;
    else if (hint == PositionAtCenter) value = row - (fit - 1) / 2;
    verticalScrollBar()->setValue(std::max(0, value));
  }
  void doItemsLayout() override {
    QAbstractItemView::doItemsLayout();
    viewport()->update();
  }

 protected:
  int rowHeight() const;
  int top() const { return verticalScrollBar()->value(); }
  int wholeRowsThatFit() const { return viewport()->height() / rowHeight(); }
  // Items are as wide as the view, or as the horizontal extent when that is wider.
  int itemWidth() const { return std::max(extentWidth(), viewport()->width()); }
  int extentWidth() const;

  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
    int total = count();
    if (total == 0) return QModelIndex();
    int row = currentRow();
    if (row < 0) return indexOf(0);
    int height = rowHeight();
    switch (action) {
      case MoveUp:
      case MovePrevious: row = std::max(0, row - 1); break;
      case MoveDown:
      case MoveNext: row = std::min(total - 1, row + 1); break;
      case MoveHome: row = 0; break;
      case MoveEnd: row = total - 1; break;
      case MovePageUp: {
        int y = row * height - viewport()->height() + 1;
        row = y < height ? 0 : std::clamp((y + height / 2) / height, 0, total - 1);
        break;
      }
      case MovePageDown: {
        int y = row * height + viewport()->height() - 1;
        row = y > (total - 1) * height ? total - 1 : std::clamp((y + height / 2) / height, 0, total - 1);
        break;
      }
      case MoveLeft:
      case MoveRight: break;  // one column: nothing beside the item
    }
    return indexOf(row);
  }
  int horizontalOffset() const override { return horizontalScrollBar()->value(); }
  int verticalOffset() const override { return top() * rowHeight(); }
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override {
    QItemSelection selection;
    QRect area = rect.normalized();
    int height = rowHeight();
    int first = top() + std::max(0, area.top()) / height;
    int last = std::min(count() - 1, top() + std::max(0, area.bottom()) / height);
    int left = area.left() + horizontalOffset(), right = area.right() + horizontalOffset();
    if (area.bottom() >= 0 && first <= last && right >= 0 && left < itemWidth()) {
      if (area.width() == 1 && area.height() == 1) first = last;
      selection.select(indexOf(first), indexOf(last));
    }
    selectionModel()->select(selection, command);
  }
  QRegion visualRegionForSelection(const QItemSelection& selection) const override {
    QRegion region;
    int height = rowHeight();
    int visibleFirst = top(), visibleLast = top() + viewport()->height() / height + 1;
    for (const QItemSelectionRange& range : selection) {
      int first = std::max(range.top(), visibleFirst), last = std::min(range.bottom(), visibleLast);
      if (first <= last)
        region += QRect(-horizontalOffset(), (first - top()) * height, itemWidth(), (last - first + 1) * height);
    }
    return region;
  }
  void updateGeometries() override {
    int total = count();
    int fit = std::max(1, wholeRowsThatFit());
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(fit);
    verticalScrollBar()->setRange(0, total > 0 ? std::max(0, total - fit) : 0);
    int width = total > 0 ? extentWidth() : 0;
    horizontalScrollBar()->setSingleStep(std::max(1, rowHeight()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    QAbstractItemView::updateGeometries();
  }
  void scrollContentsBy(int, int) override { viewport()->update(); }
  bool event(QEvent* event) override {
    announceQuietRows();
    return QAbstractItemView::event(event);
  }
  bool viewportEvent(QEvent* event) override {
    announceQuietRows();
    return QAbstractItemView::viewportEvent(event);
  }
  // Items added or taken away below the view change only the bar, laid out on the next turn.
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    scheduleDelayedItemsLayout();
    if (start <= lastVisibleRow()) viewport()->update();
    QAbstractItemView::rowsInserted(parent, start, end);
  }
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
    scheduleDelayedItemsLayout();
    if (start <= lastVisibleRow()) viewport()->update();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  }
  int lastVisibleRow() const { return top() + viewport()->height() / rowHeight(); }
  void paintItems() {
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int height = rowHeight();
    int first = top();
    int last = std::min(count() - 1, first + viewport()->height() / height + 1);
    QModelIndex current = currentIndex();
    bool focused = hasFocus() || viewport()->hasFocus();
    QStyle::State base = option.state & ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    for (int row = first; row <= last; ++row) {
      QModelIndex index = indexOf(row);
      option.rect = visualRect(index);
      option.state = base;
      if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
      if (focused && index == current) option.state |= QStyle::State_HasFocus;
      itemDelegateForIndex(index)->paint(&painter, option, index);
    }
  }

  // A user action that changed the selection or the caret tells the parent (with LBS_NOTIFY).
  template <typename F>
  void watched(F&& base) {
    std::set<int> before = selectedRows(this);
    int caret = currentRow();
    base();
    if (selectedRows(this) != before || currentRow() != caret) selectionChangedByUser();
  }
  ListModel* model_ = nullptr;
  int quietCaret_ = -1;  // the caret while the view is not told of quiet rows
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
      QModelIndex index = indexAt(event->position().toPoint());
      WindowRecord* record = RecordAtOrAbove(this);
      if (index.isValid() && record != nullptr && record->controlData != nullptr) stateOf(record)->anchor = index.row();
    }
    watched([&] { QAbstractItemView::mousePressEvent(event); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    watched([&] { QAbstractItemView::mouseMoveEvent(event); });
  }
  void keyPressEvent(QKeyEvent* event) override {
    watched([&] { QAbstractItemView::keyPressEvent(event); });
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QAbstractItemView::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid()) notify(LBN_DBLCLK);
  }
  void focusInEvent(QFocusEvent* event) override {
    QAbstractItemView::focusInEvent(event);
    NotifyParent(HandleOfWidget(this), LBN_SETFOCUS);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QAbstractItemView::focusOutEvent(event);
    NotifyParent(HandleOfWidget(this), LBN_KILLFOCUS);
  }
  void paintEvent(QPaintEvent*) override {
    QPalette palette = this->palette();
    if (AskControlColours(HandleOfWidget(this), WM_CTLCOLORLISTBOX, &palette) && palette != this->palette()) {
      setPalette(palette);
      viewport()->setPalette(palette);
    }
    paintItems();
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

// The exact type, since nothing derives from the view: a cast that walks the class tree costs a few of the
// messages that a nick list sends for each nick as much as their work.
ListBoxView* viewOf(WindowRecord* record) {
  QWidget* outer = record->outer;
  return outer != nullptr && typeid(*outer) == typeid(ListBoxView) ? static_cast<ListBoxView*>(outer) : nullptr;
}

const QByteArray& bytesOfItem(ListBoxView* view, int row) { return view->entries()->entry(row).text; }

// Finds the first item after start (wrapping round) whose text begins with (or, exact, equals) the key.
int findItem(ListBoxView* view, int start, const char* key, bool exact) {
  int count = view->count();
  if (count == 0 || key == nullptr) return LB_ERR;
  QByteArray wanted(key);
  int first = start < 0 || start >= count ? 0 : start + 1;
  for (int k = 0; k < count; ++k) {
    int row = (first + k) % count;
    const QByteArray& text = bytesOfItem(view, row);
    if (exact ? compareFolded(text, wanted) == 0 : compareFolded(text.left(wanted.size()), wanted) == 0) return row;
  }
  return LB_ERR;
}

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

int ListBoxView::rowHeight() const { return std::max(1, itemHeightOf(HandleOfWidget(this))); }

int ListBoxView::extentWidth() const {
  WindowRecord* record = FindWindowRecord(HandleOfWidget(this));
  return record != nullptr && record->controlData != nullptr ? stateOf(record)->extent : 0;
}

// Whether the top index follows from the count and the item height alone: no horizontal bar can come or
// go with the next layout and change the height left for the items.
bool topFollowsModel(QAbstractItemView* view, const ListState* state) {
  return view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || state->extent == 0;
}

int rowsThatFit(QAbstractItemView* view, HWND window) {
  int height = itemHeightOf(window);
  return height > 0 ? view->viewport()->height() / height : 0;
}

// The highest top index the bar allows: the last item at the bottom of the view, or 0 when all fit.
int lastTop(ListBoxView* view, HWND window) { return std::max(0, view->count() - rowsThatFit(view, window)); }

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
    view->scrollTo(view->indexOf(row));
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

// Text with its tabs moved to the tab stops, which are in dialog units of the list's dialog.
void drawTabbedText(QPainter* painter, const QRect& rect, const QString& text, WindowRecord* record, bool tabs) {
  const ListState* state = stateOf(record);
  QFontMetrics metrics(painter->font());
  auto pixels = [&](int units) { return DialogUnitsToPixelsX(record->parent, units); };
  int x = rect.left() + 2;
  int baseline = rect.top() + metrics.ascent();
  const QStringList pieces = tabs ? text.split(QLatin1Char('\t')) : QStringList{text};
  std::size_t stop = 0;
  for (int i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      int offset = x - rect.left() - 2;
      int next = 0;
      if (state->tabStops.size() > 1) {
        while (stop < state->tabStops.size() && pixels(state->tabStops[stop]) <= offset) ++stop;
        next = stop < state->tabStops.size() ? pixels(state->tabStops[stop]) : offset + metrics.horizontalAdvance(QLatin1Char(' '));
      } else {
        int every = std::max(1, pixels(state->tabStops.empty() ? 32 : state->tabStops[0]));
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
                  static_cast<std::uintptr_t>(static_cast<const ListBoxView*>(option.widget)->entries()->entry(index.row()).data),
                  palette);
    return;
  }
  painter->save();
  painter->fillRect(option.rect, selected ? ColourOf(GetSysColor(COLOR_HIGHLIGHT)) : palette.color(QPalette::Base));
  painter->setPen(selected ? ColourOf(GetSysColor(COLOR_HIGHLIGHTTEXT)) : palette.color(QPalette::Text));
  painter->setFont(ControlFont(window));
  drawTabbedText(painter, option.rect, index.data(Qt::DisplayRole).toString(), record,
                 (record->style & LBS_USETABSTOPS) != 0);
  painter->restore();
}

// The item that an added text takes: the end, or in a sorted list the place after its equals.
int sortedPlace(ListBoxView* view, const QByteArray& text) {
  int low = 0, high = view->count();
  while (low < high) {
    int middle = (low + high) / 2;
    if (compareFolded(bytesOfItem(view, middle), text) <= 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

int insertItem(WindowRecord* record, int row, LPARAM lParam) {
  ListBoxView* view = viewOf(record);
  bool strings = (record->style & LBS_HASSTRINGS) || !(record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
  QByteArray text = strings && lParam != 0 ? QByteArray(reinterpret_cast<const char*>(lParam)) : QByteArray();
  if (row < 0) row = view->count();
  if (row > view->count()) return LB_ERR;
  ListEntry entry{text, strings ? 0 : static_cast<qulonglong>(lParam)};
  if (view->mayInsertQuietly(topFollowsModel(view, stateOf(record)))) view->insertQuietly(row, std::move(entry));
  else view->entries()->insertEntry(row, std::move(entry));
  return row;
}

// The messages answered from the items, the caret and the top index alone, which may come while the view
// is not yet told of quiet rows; every other message tells it first.
bool answeredWhileQuiet(UINT message) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_GETCOUNT:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
    case LB_GETTOPINDEX:
    case LB_SETTOPINDEX:
    case LB_GETCARETINDEX:
    case LB_SETCARETINDEX:
    case LB_GETANCHORINDEX:
    case LB_GETITEMHEIGHT:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case WM_SETREDRAW:
    case WM_GETFONT: return true;
    default: return false;
  }
}

void selectOnly(ListBoxView* view, int row) {
  view->clearSelection();
  if (row < 0 || row >= view->count()) return;
  view->selectionModel()->setCurrentIndex(view->indexOf(row), QItemSelectionModel::ClearAndSelect);
  view->scrollTo(view->indexOf(row));
}

void setSelected(QAbstractItemView* view, int row, bool on) {
  QItemSelectionModel::SelectionFlags flag = on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
  view->selectionModel()->select(view->model()->index(row, 0), flag);
}

LRESULT listMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!answeredWhileQuiet(message)) {
    WindowRecord* record = FindWindowRecord(window);
    if (ListBoxView* view = record != nullptr ? viewOf(record) : nullptr) view->announceQuietRows();
  }
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) {
    if (message == WM_SETFONT) {
      WindowRecord* record = FindWindowRecord(window);
      if (record != nullptr && record->controlData != nullptr && !(record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
        stateOf(record)->itemHeight = 0;
      if (ListBoxView* view = record != nullptr ? viewOf(record) : nullptr) view->doItemsLayout();
    }
    return result;
  }
  WindowRecord* record = FindWindowRecord(window);
  ListBoxView* view = record != nullptr ? viewOf(record) : nullptr;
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
      view->entries()->removeEntry(row);
      if (state->anchor >= view->count()) state->anchor = -1;
      return view->count();
    case LB_RESETCONTENT:
      view->entries()->clearEntries();
      state->anchor = -1;
      return 0;
    case LB_GETCOUNT: return count;
    case LB_GETTEXT: {
      if (!inRange) return LB_ERR;
      const QByteArray& text = bytesOfItem(view, row);
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr) return LB_ERR;
      std::copy(text.begin(), text.end(), buffer);  // the caller's buffer holds LB_GETTEXTLEN + 1 bytes
      buffer[text.size()] = '\0';
      return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: return inRange ? static_cast<LRESULT>(bytesOfItem(view, row).size()) : LB_ERR;
    case LB_GETITEMDATA: return inRange ? static_cast<LRESULT>(view->entries()->entry(row).data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!inRange) return LB_ERR;
      view->entries()->setEntryData(row, static_cast<qulonglong>(lParam));
      if (view->entries()->quiet()) view->showChangedRow(row);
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
    case LB_GETSEL: return inRange ? (view->selectionModel()->isSelected(view->indexOf(row)) ? 1 : 0) : LB_ERR;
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
      if (view->entries()->quiet()) view->setCaretQuietly(row);
      else view->selectionModel()->setCurrentIndex(view->indexOf(row), QItemSelectionModel::NoUpdate);
      scrollIntoView(view, state, window, row);
      return 0;
    case LB_GETCARETINDEX: return view->currentRow() >= 0 ? view->currentRow() : 0;
    case LB_SETANCHORINDEX:
      if (!inRange) return LB_ERR;
      state->anchor = row;
      return 0;
    case LB_GETANCHORINDEX: return state->anchor;
    case LB_GETTOPINDEX: return topIndex(view, state, window);
    case LB_SETTOPINDEX:
      if (!inRange && count > 0) return LB_ERR;
      setTopIndex(view, state, window, row);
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
      QRect r = view->visualRect(view->indexOf(row));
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
