// Pictures of windows as PNG files, for tests and bug reports.
#include "platform/snapshot.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/internal.h"

// Renders a window's widget into an image and either saves it as PNG or reads colours from it. The
// outer widget is preferred and the client is used when there is none, so coordinates count from
// the corner of whichever was grabbed. Every call makes a new grab.
BOOL SaveWindowPng(HWND window, const char* path) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || path == nullptr) return FALSE;
  QWidget* widget = record->outer != nullptr ? record->outer : record->client;
  if (widget == nullptr) return FALSE;
  return widget->grab().save(QString::fromUtf8(path), "PNG") ? TRUE : FALSE;
}

COLORREF GrabbedPixel(HWND window, int x, int y) {
  WindowRecord* record = FindWindowRecord(window);
  QWidget* widget = record == nullptr ? nullptr : record->outer != nullptr ? record->outer : record->client;
  if (widget == nullptr) return CLR_INVALID;
  const QImage image = widget->grab().toImage();
  if (!image.valid(x, y)) return CLR_INVALID;
  const QRgb pixel = image.pixel(x, y);
  return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// One grab serves the whole area, so its pixels belong to the same moment. They are stored row by
// row, with right and bottom excluded: left 2, top 1, right 5, bottom 3 gives 6 entries, and (3,
// 2) is at index 1 * 3 + 1 = 4. An empty area or unknown window gives an empty list.
std::vector<COLORREF> GrabbedPixels(HWND window, const RECT& area) {
  std::vector<COLORREF> pixels;
  WindowRecord* record = FindWindowRecord(window);
  QWidget* widget = record == nullptr ? nullptr : record->outer != nullptr ? record->outer : record->client;
  if (widget == nullptr || area.right <= area.left || area.bottom <= area.top) return pixels;
  const QImage image = widget->grab().toImage();
  pixels.reserve(static_cast<size_t>(area.right - area.left) * static_cast<size_t>(area.bottom - area.top));
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!image.valid(x, y)) {
        // A point outside the image still takes its place, so the indexes of later pixels do not
        // shift.
        pixels.push_back(CLR_INVALID);
        continue;
      }
      const QRgb pixel = image.pixel(x, y);
      pixels.push_back(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)));
    }
  }
  return pixels;
}
