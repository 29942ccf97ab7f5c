// Pictures of windows as PNG files, for tests and bug reports.
#include "platform/snapshot.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/internal.h"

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
