// What a list box shows, read from its painted pixels: where the runs of text of a row begin, and the
// width of a text (or an average character) in the list's font.
#pragma once

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/internal.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <vector>

// The x of the first ink column of each run of text in a row, in the list's client coordinates; runs are
// parted by at least minGap columns without ink (blanks inside a run are narrower).
inline std::vector<int> ListRowTextStarts(HWND list, int row, int minGap) {
  std::vector<int> starts;
  RECT item{};
  WindowRecord* record = FindWindowRecord(list);
  auto* area = record != nullptr ? dynamic_cast<QAbstractScrollArea*>(record->outer) : nullptr;
  if (area == nullptr || SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
    return starts;
  const QImage image = area->viewport()->grab().toImage();
  const QRgb base = image.pixel(0, item.top);
  auto ink = [&](int x) {
    for (int y = item.top; y < item.bottom && y < image.height(); ++y) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(base)) + std::abs(qGreen(p) - qGreen(base)) + std::abs(qBlue(p) - qBlue(base)) > 150) return true;
    }
    return false;
  };
  int blank = minGap;
  for (int x = 0; x < image.width(); ++x) {
    if (!ink(x)) {
      ++blank;
      continue;
    }
    if (blank >= minGap) starts.push_back(x);
    blank = 0;
  }
  return starts;
}

// The width in pixels of a text in the list's font; with no text, the font's average character width.
inline int ListTextWidth(HWND list, const char* text) {
  HDC dc = GetDC(list);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  TEXTMETRIC metrics{};
  if (text != nullptr) GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
  else if (GetTextMetrics(dc, &metrics)) size.cx = metrics.tmAveCharWidth;
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(list, dc);
  return size.cx;
}
