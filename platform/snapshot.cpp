// Pictures of windows as PNG files, for tests and bug reports.
#include "platform/snapshot.h"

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
