// Background pictures: loading, the six styles rendered into each window's cache, the [background]
// settings, the bar pictures and the palette of the picture in front.
#include "core/background.h"

#include <cstring>

#include "commands/commands.h"
#include "core/bmpfile.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/frame.h"
#include "core/menucmd.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/profile.h"
#include "ui/ui.h"

// The address of each of these three objects is its identity: the code below compares pointers to
// pick the settings key, the height limit and the tiling rule, so a copy would be taken for the
// tool buttons.
BarPicture gToolbarPicture;
BarPicture gSwitchbarPicture;
BarPicture gToolButtonsPicture;

namespace {

constexpr int kMaxTopWindows = 100;
constexpr int kBarPathSize = 255;

// The workspace is told apart by its record's address, not by its type or name, so the null test
// keeps a missing record from matching a null gMdiClientInfo.
bool IsMdiRecord(const WindowInfo* record) { return record != nullptr && record == gMdiClientInfo; }

// The record of a text window, or the workspace's own record for the MDI client.
WindowInfo* RecordOf(HWND window) {
  if (window != nullptr && gMdiClientInfo != nullptr && window == gMdiClientInfo->hwnd) return gMdiClientInfo;
  return FindWindowByHandle(window);
}

// The [background] key of a window; empty for windows that keep no picture setting.
std::string BackgroundKey(const WindowInfo* record) {
  if (IsMdiRecord(record)) return "@mdi";
  switch (record->type) {
    case WT_STATUS: return "status";
    case WT_FINGER: return "wfinger";
    case WT_CHANNEL: return record->name;
    // The message window has one fixed key whatever its name, while other queries are stored under
    // their own name, as channels are.
    case WT_QUERY: return record->subType == WST_MESSAGES ? "wmessage" : record->name;
    default: return "";
  }
}

std::string ReadBackgroundEntry(const char* key) {
  char buffer[kBackgroundEntrySize] = {};
  GetPrivateProfileString("background", key, "", buffer, sizeof buffer, gSettingsFile.c_str());
  return buffer;
}

const char* BarKey(const BarPicture* bar) {
  if (bar == &gToolbarPicture) return "toolbar";
  if (bar == &gSwitchbarPicture) return "switchbar";
  return "toolbuttons";
}

template <typename Handle>
void DeleteIfSet(Handle object) {
  if (object != nullptr) DeleteObject(object);
}

void FillArea(HDC dc, int width, int height, COLORREF colour) {
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

// Grows a w x h box by (ratio, 1) steps while it fits both ways, then shrinks it while it passes either.
void FitInSteps(double* width, double* height, double ratio, int boxWidth, int boxHeight) {
  // At most one loop does real work, apart from a last step that overshoots. A 200 x 100 picture
  // with ratio 2 in a 400 x 300 box grows by 100 steps to 400 x 200 and stops as the width is
  // reached. A step from 399 to 401 would be taken back by the second loop.
  while (*width < boxWidth && *height < boxHeight) {
    *width += ratio;
    *height += 1;
  }
  // Never below one pixel either way, whatever the shape.
  while ((*width > boxWidth || *height > boxHeight) && *width - ratio >= 1 && *height - 1 >= 1) {
    *width -= ratio;
    *height -= 1;
  }
}

void RedrawWindow(HWND window, BOOL erase) {
  // InvalidateRect only marks the area; UpdateWindow makes the window paint now rather than when
  // its queue runs dry.
  InvalidateRect(window, nullptr, erase);
  UpdateWindow(window);
}

}  // namespace

// W and H are the window's area, w and h the picture's size. The result is where the picture goes
// and how large, and may start at negative coordinates. A picture of height 0 gets ratio 1 to
// avoid a division by zero.
PictureRect PlaceBackground(int style, int W, int H, int w, int h) {
  const double ratio = h != 0 ? static_cast<double>(w) / h : 1.0;
  switch (style) {
    case BG_FILL: return {0, 0, W, H};
    case BG_NORMAL:
    case BG_TILE: return {0, 0, w, h};
    // The fitted picture keeps its shape and is centred, so bars may remain on two sides: 400 x
    // 200 in a 400 x 300 window lands at 0, 50.
    case BG_STRETCH: {
      double width = w, height = h;
      FitInSteps(&width, &height, ratio, W, H);
      const int iw = static_cast<int>(width), ih = static_cast<int>(height);
      return {(W - iw) / 2, (H - ih) / 2, iw, ih};
    }
    // A photo sits in the top right corner. It is shrunk to kPhotoHeight when taller, but a
    // smaller one keeps its size. One at least as wide as the window starts at x 0, so its left
    // part stays in view.
    case BG_PHOTO: {
      const int targetWidth = static_cast<int>(ratio * kPhotoHeight);
      double width = w, height = h;
      if (w > targetWidth || h > kPhotoHeight) FitInSteps(&width, &height, ratio, targetWidth, kPhotoHeight);
      const int iw = static_cast<int>(width), ih = static_cast<int>(height);
      return {iw < W ? W - iw : 0, 0, iw, ih};
    }
    // Centring also covers a picture larger than the window: 500 wide in 400 starts at -50, which
    // shows its middle.
    default: return {(W - w) / 2, (H - h) / 2, w, h};
  }
}

// Brings the ticks in the window's system menu in line with bgStyle. Call it after each change of
// the style. The workspace is left out.
void CheckBackgroundStyle(WindowInfo* record) {
  if (record == nullptr || IsMdiRecord(record) || record->hwnd == nullptr) return;
  HMENU menu = GetSystemMenu(record->hwnd, FALSE);
  if (menu == nullptr) return;
  // The menu ids must follow the order of the BG_ styles without gaps, since each id is computed
  // from the style number.
  for (int style = BG_CENTER; style <= BG_PHOTO; ++style)
    CheckMenuItem(menu, IDM_WIN_BG_CENTER + style, MF_BYCOMMAND | (style == record->bgStyle ? MF_CHECKED : MF_UNCHECKED));
}

// Drops the picture, its palette and the rendered cache but leaves bgPath and bgStyle to the
// caller. The handles are cleared so that a second call does nothing.
void FreeBackgroundObjects(WindowInfo* record) {
  DeleteIfSet(record->bgPicture);
  DeleteIfSet(record->bgPalette);
  DeleteIfSet(record->bgCache);
  record->bgPicture = nullptr;
  record->bgPalette = nullptr;
  record->bgCache = nullptr;
  record->bgCacheWidth = record->bgCacheHeight = 0;
}

// Mode 0 may keep the present cache when it still serves; other modes draw it anew, which is
// needed after a change of picture or style. Returns 0 when there is no picture or a GDI object
// cannot be made, and the old cache then stays in place.
int RenderBackground(WindowInfo* record, int mode) {
  if (record == nullptr || record->hwnd == nullptr) return 0;
  RECT area{};
  if (IsMdiRecord(record)) {
    GetClientRect(record->hwnd, &area);
  } else {
    GetTextArea(record->hwnd, &area, 1);
  }
  if (record->bgPicture == nullptr) return 0;
  if (mode == 0) {
    if (record->bgCache != nullptr && record->bgCacheWidth == area.right && record->bgCacheHeight == area.bottom) return 1;
    BOOL maximised = FALSE;
    HWND top = gMdiClient != nullptr
                   ? reinterpret_cast<HWND>(SendMessage(gMdiClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)))
                   : nullptr;
    // MDI shows one maximised child over the others, so drawing a cache for a covered window is
    // put off. The 1 returned here does not promise a cache of the current size.
    if (maximised && top != nullptr) {
      if (top != record->hwnd) return 1;
      // These two styles draw from the top left corner without scaling, so a cache larger than the
      // area still shows the right pixels. The other styles depend on the exact size.
      if (record->bgCache != nullptr && record->bgCacheWidth >= area.right && record->bgCacheHeight >= area.bottom &&
          (record->bgStyle == BG_NORMAL || record->bgStyle == BG_TILE))
        return 1;
    }
  }
  // A minimised window can have an empty area, and a bitmap needs at least one pixel each way. The
  // record keeps the real area below, as that is what the size test compares.
  const int W = area.right > 0 ? area.right : 1, H = area.bottom > 0 ? area.bottom : 1;
  HDC screen = GetDC(record->hwnd);
  if (screen == nullptr) return 0;
  HDC target = CreateCompatibleDC(screen);
  HDC source = CreateCompatibleDC(screen);
  HBITMAP cache = target != nullptr && source != nullptr ? CreateCompatibleBitmap(screen, W, H) : nullptr;
  // Nothing in the record has been touched yet, so giving up here needs only the DCs released.
  if (cache == nullptr) {
    if (target != nullptr) DeleteDC(target);
    if (source != nullptr) DeleteDC(source);
    ReleaseDC(record->hwnd, screen);
    return 0;
  }
  // The bitmaps the DCs came with are kept so they can be put back before the DCs are deleted.
  // This also frees the cache and the picture to be selected elsewhere or deleted later.
  HBITMAP targetOld = SelectObject(target, cache);
  HBITMAP sourceOld = SelectObject(source, record->bgPicture);
  BITMAP picture{};
  GetObject(record->bgPicture, sizeof picture, &picture);
  const int w = picture.bmWidth, h = picture.bmHeight;
  const COLORREF fill = IsMdiRecord(record) ? GetSysColor(COLOR_APPWORKSPACE) : ColourOf(gColourBackground);
  const int style = record->bgStyle;
  // Fill and tile cover the whole surface by themselves. The other styles can leave gaps, and a
  // new bitmap's contents are undefined, so the ground is painted first.
  if (style != BG_FILL && style != BG_TILE) FillArea(target, W, H, fill);
  const PictureRect place = PlaceBackground(style, W, H, w, h);
  SetStretchBltMode(target, COLORONCOLOR);
  if (style == BG_TILE) {
    // The tests on h and w keep the loops from running forever on a picture without size. Tiles
    // that pass the right or bottom edge are clipped by the target bitmap.
    for (int y = 0; y < H && h > 0; y += h)
      for (int x = 0; x < W && w > 0; x += w) BitBlt(target, x, y, w, h, source, 0, 0, SRCCOPY);
  } else if (place.width == w && place.height == h) {
    BitBlt(target, place.x, place.y, w, h, source, 0, 0, SRCCOPY);
  } else if (place.width > 0 && place.height > 0) {
    StretchBlt(target, place.x, place.y, place.width, place.height, source, 0, 0, w, h, SRCCOPY);
  }
  SelectObject(source, sourceOld);
  SelectObject(target, targetOld);
  DeleteDC(source);
  DeleteDC(target);
  ReleaseDC(record->hwnd, screen);
  // The old cache goes only now that its successor is complete.
  DeleteIfSet(record->bgCache);
  record->bgCache = cache;
  record->bgCacheWidth = area.right;
  record->bgCacheHeight = area.bottom;
  return 1;
}

// Loads a file into the record and draws it. A caller that wants the old picture back after a
// failure must put its handles aside first, as ChooseBackgroundPicture does.
int SetBackgroundPicture(HWND window, const char* path) {
  WindowInfo* record = RecordOf(window);
  if (record == nullptr) return 0;
  LoadBmpFile(path, window, &record->bgPicture, &record->bgPalette);
  if (record->bgPicture == nullptr) return 0;
  record->bgPath = path;
  CheckBackgroundStyle(record);
  // Mode 1 is needed because a cache of the right size may still show the previous picture.
  RenderBackground(record, 1);
  return 1;
}

// Stores the setting as path, comma, style number, such as pics\sky.bmp,2. With write 0 or no
// path, a null value is passed for the key instead. Windows without a key are left alone.
void SaveBackgroundSetting(WindowInfo* record, int write) {
  const std::string key = BackgroundKey(record);
  if (key.empty()) return;
  if (write == 0 || record->bgPath.empty()) {
    WriteSetting("background", key.c_str(), nullptr, nullptr);
    return;
  }
  const std::string entry = std::string(MakeRelativePath(record->bgPath.c_str())) + "," + std::to_string(record->bgStyle);
  WriteSetting("background", key.c_str(), entry.c_str(), nullptr);
}

// Reads a window's setting. Mode 0 takes over the style alone, and mode 1 also loads the picture.
// Returns the style in those modes, and 0 for other modes, for window types that keep no setting
// and for a missing entry.
int LoadBackgroundSetting(WindowInfo* record, int mode) {
  const BYTE t = record->type;
  if (t != WT_STATUS && t != WT_CHANNEL && t != WT_QUERY && t != WT_FINGER) return 0;
  const std::string entry = ReadBackgroundEntry(BackgroundKey(record).c_str());
  if (entry.empty()) {
    CheckBackgroundStyle(record);
    return 0;
  }
  std::string path = entry;
  // The last comma splits the entry because the path may contain commas itself: a,b.bmp,2 gives
  // the path a,b.bmp and style 2. Without a comma the whole entry is the path and the record keeps
  // its style.
  const std::size_t comma = entry.rfind(',');
  if (comma != std::string::npos) {
    const int style = ToInt(entry.c_str() + comma + 1);
    record->bgStyle = style >= BG_CENTER && style <= BG_PHOTO ? style : BG_CENTER;
    path.resize(comma);
  }
  CheckBackgroundStyle(record);
  if (mode == 0) return record->bgStyle;
  if (mode != 1) return 0;
  MakeAbsolutePath(path);
  SetBackgroundPicture(record->hwnd, path.c_str());
  return record->bgStyle;
}

void InitMdiBackground() {
  // The record is made once and reused on later calls, so the workspace's identity stays the same
  // pointer.
  if (gMdiClientInfo == nullptr) gMdiClientInfo = NewWindowRecord(0);
  WindowInfo* record = gMdiClientInfo;
  record->name = "@mdi";
  record->hwnd = gMdiClient;
  record->type = WT_CUSTOM;
  record->bgStyle = BG_NORMAL;
  // The entry is parsed here because LoadBackgroundSetting turns away WT_CUSTOM, the type given to
  // this record. The style limit is also the workspace's own, kMdiBackgroundStyles.
  const std::string entry = ReadBackgroundEntry("@mdi");
  if (!entry.empty()) {
    std::string path = entry;
    const std::size_t comma = entry.rfind(',');
    if (comma != std::string::npos) {
      const int style = ToInt(entry.c_str() + comma + 1);
      record->bgStyle = style >= BG_CENTER && style < kMdiBackgroundStyles ? style : BG_CENTER;
      path.resize(comma);
    }
    MakeAbsolutePath(path);
    if (SetBackgroundPicture(gMdiClient, path.c_str())) {
      PaintPictureWindow(record);
      UpdateWindow(gMdiClient);
      return;
    }
  }
  // Reached when there is no entry or its picture did not load: the record is left without picture
  // and path.
  FreeBackgroundObjects(record);
  record->bgPath.clear();
}

void ChooseBackgroundPicture(HWND window) {
  WindowInfo* record = RecordOf(window);
  if (record == nullptr) return;
  // The dialog opens on the current picture if there is one, otherwise on the bitmaps of the last
  // used folder.
  const std::string start = !record->bgPath.empty() ? record->bgPath : gPicsDir + "*.bmp";
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", start.c_str());
  if (RunFileDialog(window, FDM_OPEN, "Wyst Select Background", IsMdiRecord(record) ? 30 : 7) == 0) return;
  // After the dialog the two buffers hold folder and file name, which are joined as they stand,
  // with no separator added.
  gPicsDir = gFileBuf;
  const std::string path = std::string(gFileBuf) + gFileBuf2;
  // The old objects are put aside so that a file that does not load keeps the old picture.
  HBITMAP oldPicture = record->bgPicture, oldCache = record->bgCache;
  HPALETTE oldPalette = record->bgPalette;
  const int oldWidth = record->bgCacheWidth, oldHeight = record->bgCacheHeight;
  const std::string oldPath = record->bgPath;
  // With the handles cleared, loading and rendering start from an empty record and cannot touch
  // the objects put aside. Either branch below must then dispose of them or put them all back,
  // cache size included.
  record->bgPicture = nullptr;
  record->bgCache = nullptr;
  record->bgPalette = nullptr;
  record->bgCacheWidth = record->bgCacheHeight = 0;
  if (SetBackgroundPicture(window, path.c_str())) {
    DeleteIfSet(oldPicture);
    DeleteIfSet(oldCache);
    DeleteIfSet(oldPalette);
    SaveBackgroundSetting(record, 1);
  } else {
    record->bgPicture = oldPicture;
    record->bgCache = oldCache;
    record->bgPalette = oldPalette;
    record->bgCacheWidth = oldWidth;
    record->bgCacheHeight = oldHeight;
    record->bgPath = oldPath;
    MessageBeep(0);
  }
  RedrawWindow(window, FALSE);
  if (IsMdiRecord(record)) PaintPictureWindow(record);
  RealizeTopPalette(window, record->bgPalette);
}

void RemoveBackgroundPicture(HWND window) {
  WindowInfo* record = RecordOf(window);
  if (record == nullptr) return;
  // The path is cleared before the setting is saved at the end, and the style is set before the
  // menu ticks are refreshed.
  record->bgPath.clear();
  const bool photo = record->type == WT_QUERY && (record->subType == WST_QUERY || record->subType == WST_CHAT);
  record->bgStyle = photo ? BG_PHOTO : BG_NORMAL;
  FreeBackgroundObjects(record);
  CheckBackgroundStyle(record);
  RedrawWindow(window, TRUE);
  // This window no longer has a palette to offer, so the null arguments start a search for the
  // next picture in front.
  RealizeTopPalette(nullptr, nullptr);
  SaveBackgroundSetting(record, 0);
}

void SetBackgroundStyle(HWND window, int style) {
  WindowInfo* record = RecordOf(window);
  if (record == nullptr) return;
  const int styles = IsMdiRecord(record) ? kMdiBackgroundStyles : BG_PHOTO + 1;
  record->bgStyle = style >= 0 && style < styles ? style : BG_CENTER;
  CheckBackgroundStyle(record);
  // A style chosen without a picture is kept in the record but not stored, since an entry needs a
  // path.
  if (!record->bgPath.empty()) SaveBackgroundSetting(record, 1);
  // The cache's size has not changed, so mode 0 could keep the one drawn in the old style.
  RenderBackground(record, 1);
  RedrawWindow(window, FALSE);
}

// Replaces the bar's bitmap with one that covers the bar by repeating the picture. The width and
// height fields keep the size of a single tile, so a later call can tile again from the top left
// corner of the enlarged bitmap.
int TileBarPicture(BarPicture* bar, int width, int height) {
  if (bar->bitmap == nullptr) return 0;
  int targetWidth = bar->width, targetHeight = bar->height;
  // Toolbar and switchbar bitmaps grow to the bar's size. A 50 x 20 tile on a 120 x 30 bar is
  // drawn at x 0, 50 and 100 and at y 0 and 20. The button picture keeps its own size, apart from
  // the height limit set on loading.
  if (bar != &gToolButtonsPicture) {
    targetWidth = std::max(targetWidth, width);
    targetHeight = std::max(targetHeight, height);
  }
  BITMAP info{};
  GetObject(bar->bitmap, sizeof info, &info);
  if (info.bmWidth == targetWidth && info.bmHeight == targetHeight) return 1;
  HDC screen = GetDC(bar->window);
  HDC source = screen != nullptr ? CreateCompatibleDC(screen) : nullptr;
  HDC target = source != nullptr ? CreateCompatibleDC(screen) : nullptr;
  // The size test also protects the loops below, which step by the tile's width and height.
  HBITMAP tiled = target != nullptr && bar->width > 0 && bar->height > 0
                      ? CreateCompatibleBitmap(screen, targetWidth, targetHeight)
                      : nullptr;
  if (tiled != nullptr) {
    HBITMAP sourceOld = SelectObject(source, bar->bitmap);
    HBITMAP targetOld = SelectObject(target, tiled);
    for (int y = 0; y < targetHeight; y += bar->height)
      for (int x = 0; x < targetWidth; x += bar->width) BitBlt(target, x, y, bar->width, bar->height, source, 0, 0, SRCCOPY);
    SelectObject(source, sourceOld);
    SelectObject(target, targetOld);
  }
  if (target != nullptr) DeleteDC(target);
  if (source != nullptr) DeleteDC(source);
  if (screen != nullptr) ReleaseDC(bar->window, screen);
  // A bar whose tiled bitmap cannot be made loses its picture, but the stored setting is not
  // touched here.
  if (tiled == nullptr) {
    DeleteIfSet(bar->bitmap);
    DeleteIfSet(bar->palette);
    bar->bitmap = nullptr;
    bar->palette = nullptr;
    bar->path.clear();
    MessageBeep(0);
    return 0;
  }
  DeleteObject(bar->bitmap);
  bar->bitmap = tiled;
  return 1;
}

int SetBarPicture(BarPicture* bar, const char* path, int save) {
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  // Loading into local handles first means that a bad file leaves the bar's present picture as it
  // was.
  LoadBmpFile(path, bar->window, &bitmap, &palette);
  if (bitmap == nullptr) return 0;
  DeleteIfSet(bar->bitmap);
  DeleteIfSet(bar->palette);
  bar->path.assign(path, std::min<std::size_t>(std::strlen(path), kBarPathSize));
  bar->bitmap = bitmap;
  bar->palette = palette;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  bar->width = info.bmWidth;
  bar->height = info.bmHeight;
  if (bar->width <= 0 || bar->height <= 0) return 0;
  // The height limit holds for the toolbar and its buttons. A cut height makes TileBarPicture
  // rebuild the bitmap, as its real height then differs.
  if (bar != &gSwitchbarPicture) bar->height = std::min(bar->height, kBarPictureMaxHeight);
  if (save) WriteSetting("background", BarKey(bar), MakeRelativePath(path), nullptr);
  // The picture and the setting are already in place here, although 0 is returned for a bar
  // without a window.
  if (bar->window == nullptr) return 0;
  RECT client{};
  GetClientRect(bar->window, &client);
  TileBarPicture(bar, client.right, client.bottom);
  // A button picture can change the button sizes; when the measuring says so, the whole frame is
  // laid out again. Otherwise save also decides whether the bar is repainted now.
  if (bar == &gToolButtonsPicture && MeasureToolbarButtons()) {
    InvalidateRect(bar->window, nullptr, TRUE);
    LayoutFrame();
  } else if (save) {
    InvalidateRect(bar->window, nullptr, TRUE);
  } else {
    return 1;
  }
  UpdateWindow(bar->window);
  RealizeTopPalette(nullptr, nullptr);
  return 1;
}

// The flag 2 asks for a repaint even if there was no picture. Removing a bitmap sets it to 2, and
// only then is the stored entry cleared.
void ClearBarPicture(BarPicture* bar, int flag) {
  DeleteIfSet(bar->palette);
  bar->palette = nullptr;
  bar->path.clear();
  if (bar->bitmap != nullptr) {
    DeleteObject(bar->bitmap);
    bar->bitmap = nullptr;
    WriteSetting("background", BarKey(bar), nullptr, nullptr);
    flag = 2;
  }
  if (bar->window == nullptr) return;
  if (bar == &gToolButtonsPicture && MeasureToolbarButtons()) {
    InvalidateRect(bar->window, nullptr, TRUE);
    LayoutFrame();
  } else if (flag == 2) {
    InvalidateRect(bar->window, nullptr, TRUE);
  } else {
    return;
  }
  UpdateWindow(bar->window);
  RealizeTopPalette(nullptr, nullptr);
}

// Picks whose palette is realised. For a null window or an MDI child the search starts with the
// children, topmost first, so a child asking for its palette can lose to another one in front of
// it.
void RealizeTopPalette(HWND window, HPALETTE palette) {
  if (window == nullptr || (gMdiClient != nullptr && GetParent(window) == gMdiClient)) {
    HWND child = gMdiClient != nullptr ? GetWindow(gMdiClient, GW_CHILD) : nullptr;
    // GW_CHILD gives the top of the Z order and GW_HWNDNEXT goes down from there. Windows that are
    // minimised, hidden or without a drawn picture are passed over, and the search ends after
    // kMaxTopWindows.
    for (int i = 0; child != nullptr && i < kMaxTopWindows; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
      WindowInfo* record = RecordOf(child);
      if (record != nullptr && record->bgCache != nullptr && record->bgPalette != nullptr && !IsIconic(child) &&
          IsWindowVisible(child)) {
        RealizeWindowPalette(child, record->bgPalette);
        return;
      }
    }
  }
  // With no window named and no child found, the workspace comes next and then the bars, in the
  // order listed.
  if (window == nullptr) {
    if (gMdiClientInfo != nullptr && gMdiClientInfo->hwnd != nullptr && gMdiClientInfo->bgCache != nullptr &&
        gMdiClientInfo->bgPalette != nullptr) {
      RealizeWindowPalette(gMdiClientInfo->hwnd, gMdiClientInfo->bgPalette);
      return;
    }
    for (BarPicture* bar : {&gToolButtonsPicture, &gToolbarPicture, &gSwitchbarPicture}) {
      if (bar->window != nullptr && bar->bitmap != nullptr && bar->palette != nullptr) {
        RealizeWindowPalette(bar->window, bar->palette);
        return;
      }
    }
    return;
  }
  // Reached for a window outside the workspace, or for a child when the search found none: the
  // caller's own palette is used.
  RealizeWindowPalette(window, palette);
}

void FreeBackgrounds() {
  if (gMdiClientInfo != nullptr) {
    FreeBackgroundObjects(gMdiClientInfo);
    FreeWindowRecord(gMdiClientInfo);
    // Cleared because RecordOf and RealizeTopPalette test this pointer and would otherwise use the
    // freed record.
    gMdiClientInfo = nullptr;
  }
  // Handles are deleted before the assignment, which resets the whole structure, its window handle
  // included.
  for (BarPicture* bar : {&gToolbarPicture, &gSwitchbarPicture, &gToolButtonsPicture}) {
    DeleteIfSet(bar->bitmap);
    DeleteIfSet(bar->palette);
    *bar = BarPicture{};
  }
}
