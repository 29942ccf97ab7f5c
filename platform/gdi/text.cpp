// Text output: byte texts decoded (UTF-8, else CP-1252 per byte), drawn opaque or transparent, clipped.
#include "platform/gdi/gdi_internal.h"

#include <QFontMetrics>
#include <QStringList>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// CP-1252 bytes 0x80-0x9F; the five unassigned bytes keep their own code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of a valid UTF-8 sequence at text (2 to 4), or 0 when the bytes there are not one.
int utf8Length(const unsigned char* s, int count, char32_t* code) {
  unsigned char lead = s[0];
  int length;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (count < length) return 0;
  for (int i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (s[i] & 0x3F);
  }
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  *code = value;
  return length;
}

constexpr size_t kMaxCellsPerFont = 16384;  // about 7 MB of cells of a small font before the cache starts over

// Characters that are drawn the same alone as among others: printable, no surrogates, no soft hyphen.
bool drawnAlone(char16_t code) {
  return code >= 0x20 && code < kAdvanceCacheSize && code != 0x7F && code != 0xAD && !(code >= 0x80 && code < 0xA0);
}

// Draws text alone on the ground, the way the painter draws it among others, and keeps the pixels of its
// cells; tells how far its ink leaves them.
FontCell drawnCells(GdiObject* font, const QString& text, int width, QRgb ink, QRgb ground) {
  const TEXTMETRIC& tm = font->metrics;
  const int height = tm.tmHeight, pad = std::max(8, height);
  QImage image(width + 2 * pad, height + 2 * pad, QImage::Format_RGB32);
  image.fill(ground);
  QPainter painter(&image);
  painter.setFont(font->font);
  painter.setPen(QColor::fromRgb(ink));
  painter.drawText(QPoint(pad, pad + tm.tmAscent), text);
  painter.end();
  FontCell cell;
  const QRgb plain = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    bool inside = y >= pad && y < pad + height;
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == plain || (inside && x >= pad && x < pad + width)) continue;
      if (!inside || x == 0 || x == image.width() - 1) cell.tall = true;
      else if (x < pad) cell.spillLeft = std::max(cell.spillLeft, pad - x);
      else cell.spillRight = std::max(cell.spillRight, x - pad - width + 1);
    }
  }
  cell.width = width;
  // Pixels of the ground are not kept: the cells are copied onto ground already filled.
  int left = width, right = 0, top = height, bottom = 0;
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(pad + y)) + pad;
    for (int x = 0; x < width; ++x) {
      if (line[x] == ground) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (left >= right) return cell;
  cell.inkLeft = left;
  cell.inkTop = top;
  cell.inkWidth = right - left;
  cell.inkHeight = bottom - top;
  cell.pixels.resize(static_cast<size_t>(cell.inkWidth) * static_cast<size_t>(cell.inkHeight));
  for (int y = top; y < bottom; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(pad + y)) + pad;
    std::copy(line + left, line + right, cell.pixels.begin() + static_cast<std::ptrdiff_t>(y - top) * cell.inkWidth);
  }
  return cell;
}

const FontCell& cellOf(GdiObject* font, char16_t code, QRgb ink, QRgb ground) {
  FontShared* shared = font->shared;
  uint64_t key = (uint64_t{code} << 48) | (uint64_t{ink & 0xFFFFFF} << 24) | (ground & 0xFFFFFF);
  auto found = shared->cells.find(key);
  if (found != shared->cells.end()) return found->second;
  if (shared->cells.size() >= kMaxCellsPerFont) shared->cells.clear();
  short& advance = shared->advances[code];
  if (advance < 0) advance = static_cast<short>(QFontMetrics(font->font).horizontalAdvance(QChar(code)));
  return shared->cells[key] = drawnCells(font, QString(QChar(code)), advance, ink, ground);
}

// The cells of characters whose ink overlaps, drawn together: every pixel as the painter blends it.
const FontCell& blockOf(GdiObject* font, const QChar* text, int count, int width, QRgb ink, QRgb ground) {
  FontShared* shared = font->shared;
  std::u16string key = {char16_t(ink >> 16), char16_t(ink), char16_t(ground >> 16), char16_t(ground)};
  for (int i = 0; i < count; ++i) key += text[i].unicode();
  auto found = shared->blocks.find(key);
  if (found != shared->blocks.end()) return found->second;
  if (shared->blocks.size() >= kMaxCellsPerFont) shared->blocks.clear();
  return shared->blocks[key] = drawnCells(font, QString(text, count), width, ink, ground);
}

// Copies the columns from `from` of `width` of a drawn cell or block to left, top, inside area, which
// holds the ground: only the cell's kept box is copied.
void copyCell(const FontCell& cell, int from, int width, QRgb* bits, qsizetype stride, int left, int top, const QRect& area) {
  const int boxLeft = left - from + cell.inkLeft, boxTop = top + cell.inkTop;
  const int x0 = std::max({left, boxLeft, area.left()});
  const int x1 = std::min({left + width, boxLeft + cell.inkWidth, area.right() + 1});
  const int y0 = std::max(boxTop, area.top()), y1 = std::min(boxTop + cell.inkHeight, area.bottom() + 1);
  if (x0 >= x1 || y0 >= y1) return;
  const QRgb* source = cell.pixels.data() + static_cast<std::ptrdiff_t>(y0 - boxTop) * cell.inkWidth + (x0 - boxLeft);
  QRgb* to = bits + y0 * stride + x0;
  const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(QRgb);
  for (int row = y0; row < y1; ++row, source += cell.inkWidth, to += stride) std::memcpy(to, source, bytes);
}

// Opaque clipped text in a plain font, when the visible part of the box is one rectangle: the box is
// filled and the cells copied, pixel for pixel what the painter draws, without shaping the text again.
// False, with nothing drawn, when it cannot be done so.
bool drawCells(DcRecord* dc, int x, int y, const QRect& box, const QString& text) {
  GdiObject* font = DcFont(dc);
  const LOGFONT& lf = font->logFont;
  if (lf.lfUnderline || lf.lfStrikeOut || lf.lfItalic || font->shared == nullptr) return false;
  QImage* image = DcSurface(dc);
  if (image == nullptr || image->isNull() || image->format() != QImage::Format_RGB32) return false;
  QRegion visible = DcVisibleRegion(dc) & QRegion(box.translated(dc->origin));
  if (visible.rectCount() > 1) return false;
  const QRgb ground = RgbOf(dc->bkColour) | 0xFF000000, ink = RgbOf(dc->textColour) | 0xFF000000;
  static std::vector<const FontCell*> cells;
  cells.clear();
  int total = 0;
  for (QChar c : text) {
    if (!drawnAlone(c.unicode())) return false;
    const FontCell& cell = cellOf(font, c.unicode(), ink, ground);
    if (cell.tall) return false;
    cells.push_back(&cell);
    total += cell.width;
  }
  // Ink that leaves the text at either end shows only when the box reaches beyond the text.
  const int n = static_cast<int>(cells.size());
  if ((cells[0]->spillLeft > 0 && box.left() < x) || (cells[n - 1]->spillRight > 0 && box.right() >= x + total))
    return false;
  for (int i = 0; i < n; ++i) {
    if ((i > 0 && cells[i]->spillLeft > cells[i - 1]->width) ||
        (i + 1 < n && cells[i]->spillRight > cells[i + 1]->width))
      return false;
  }
  if (visible.isEmpty()) return true;
  const QRect area = visible.boundingRect();
  const qsizetype stride = image->bytesPerLine() / 4;
  QRgb* bits = reinterpret_cast<QRgb*>(image->bits());
  for (int row = area.top(); row <= area.bottom(); ++row)
    std::fill(bits + row * stride + area.left(), bits + row * stride + area.right() + 1, ground);
  const int top = y + dc->origin.y();
  int left = x + dc->origin.x();
  // Ink crosses from one cell into the next at an open boundary. A cell with an open boundary is taken
  // from its characters drawn together with the neighbour (or both neighbours) across it.
  auto open = [&](int k) { return cells[k]->spillRight > 0 || cells[k + 1]->spillLeft > 0; };
  for (int k = 0; k < n; ++k) {
    const int width = cells[k]->width;
    const bool before = k > 0 && open(k - 1), after = k + 1 < n && open(k);
    if (!before && !after) {
      copyCell(*cells[k], 0, width, bits, stride, left, top, area);
    } else {
      const int first = before ? k - 1 : k, last = after ? k + 1 : k;
      int total = 0;
      for (int i = first; i <= last; ++i) total += cells[i]->width;
      const int from = before ? cells[k - 1]->width : 0;
      copyCell(blockOf(font, text.constData() + first, last - first + 1, total, ink, ground), from, width, bits, stride,
               left, top, area);
    }
    left += width;
  }
  return true;
}

// Draws decoded text with its top-left corner at (x, y) in DC coordinates: background, then glyphs.
void drawText(DcRecord* dc, int x, int y, UINT options, const RECT* rect, const QString& text, const int* dx,
              const char* bytes, int count) {
  GdiObject* font = DcFont(dc);
  const TEXTMETRIC& tm = font->metrics;
  int width = 0;
  if (dx != nullptr) {
    for (int i = 0; i < count; ++i) width += dx[i];
  } else {
    width = TextWidth(font, text);
  }
  UINT align = dc->align;
  if (align & TA_UPDATECP) {
    x = dc->pos.x;
    y = dc->pos.y;
  }
  if ((align & TA_CENTER) == TA_CENTER) x -= width / 2;
  else if (align & TA_RIGHT) x -= width;
  if ((align & TA_BASELINE) == TA_BASELINE) y -= tm.tmAscent;
  else if (align & TA_BOTTOM) y -= tm.tmHeight;
  if (align & TA_UPDATECP) dc->pos.x += ((align & TA_CENTER) == TA_CENTER) ? 0 : (align & TA_RIGHT) ? -width : width;

  QRect box = rect != nullptr ? RectOf(*rect) : QRect();
  if (rect != nullptr && (options & ETO_OPAQUE) && (options & ETO_CLIPPED) && dx == nullptr && !text.isEmpty() &&
      align == 0 && drawCells(dc, x, y, box, text)) {
    DcChanged(dc, box.translated(dc->origin));
    return;
  }
  QPainter painter;
  if (!DcBeginPainter(dc, painter)) return;
  if (rect != nullptr && (options & ETO_OPAQUE)) painter.fillRect(box, ColourOf(dc->bkColour));
  if (rect != nullptr && (options & ETO_CLIPPED)) painter.setClipRect(box, Qt::IntersectClip);
  if (!text.isEmpty()) {
    if (dc->bkMode == OPAQUE) painter.fillRect(QRect(x, y, width, tm.tmHeight), ColourOf(dc->bkColour));
    painter.setFont(font->font);
    painter.setPen(ColourOf(dc->textColour));
    if (dx == nullptr) {
      painter.drawText(QPoint(x, y + tm.tmAscent), text);
    } else {
      // One character at a time at the given advances; a character's advance is that of all its bytes.
      int at = 0, pen = x;
      for (int i = 0; i < text.size() && at < count;) {
        int n = TextCharLength(bytes + at, count - at);
        int step = 0;
        for (int k = 0; k < n; ++k) step += dx[at + k];
        int units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        painter.drawText(QPoint(pen, y + tm.tmAscent), text.mid(i, units));
        pen += step;
        at += n;
        i += units;
      }
    }
  }
  // Clipped text touches its rectangle only; unclipped glyphs may reach anywhere.
  DcEndPainter(dc, painter, rect != nullptr && (options & ETO_CLIPPED) ? box : QRect());
}

// Cuts a line to the width, ending it with "..." when it had to be cut.
QString withEllipsis(GdiObject* font, const QString& line, int width) {
  if (TextWidth(font, line) <= width) return line;
  QString cut = line;
  const QString dots = QStringLiteral("...");
  while (!cut.isEmpty() && TextWidth(font, cut + dots) > width) cut.chop(1);
  return cut + dots;
}

}  // namespace

// Lines of a DrawText text: mnemonic markers taken out, tabs expanded, broken at line ends and (with
// DT_WORDBREAK) at blanks so that each fits the width.
QStringList DrawTextLines(GdiObject* font, QString text, UINT format, int width) {
  if (!(format & DT_NOPREFIX)) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
      if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;
      else if (text.at(i) == QLatin1Char('&')) continue;
      out += text.at(i);
    }
    text = out;
  }
  if (format & DT_EXPANDTABS) text.replace(QLatin1Char('\t'), QStringLiteral("        "));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (format & DT_SINGLELINE) return {text.replace(QLatin1Char('\n'), QLatin1Char(' '))};
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    if (!(format & DT_WORDBREAK)) {
      lines << paragraph;
      continue;
    }
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && TextWidth(font, candidate) > width) {
        lines << line;
        line = word;
      } else {
        line = candidate;
      }
    }
    lines << line;
  }
  return lines;
}

int DrawText(HDC handle, const char* text, int count, RECT* rect, UINT format) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || rect == nullptr || text == nullptr) return 0;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  GdiObject* font = DcFont(dc);
  int lineHeight = font->metrics.tmHeight;
  int width = rect->right - rect->left;
  QStringList lines = DrawTextLines(font, DecodeText(text, count), format, width);
  int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, TextWidth(font, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
    else if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  }
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  UINT align = dc->align;
  dc->align = 0;
  for (QString line : lines) {
    if (format & DT_END_ELLIPSIS) line = withEllipsis(font, line, width);
    int lineWidth = TextWidth(font, line);
    int x = rect->left;
    if (format & DT_RIGHT) x = rect->right - lineWidth;
    else if (format & DT_CENTER) x = rect->left + (width - lineWidth) / 2;
    drawText(dc, x, y, options, rect, line, nullptr, nullptr, 0);
    y += lineHeight;
  }
  dc->align = align;
  return height;
}

int TextCharLength(const char* text, int count) {
  if (text == nullptr || count <= 0) return 0;
  char32_t code;
  int length = utf8Length(reinterpret_cast<const unsigned char*>(text), count, &code);
  return length > 0 ? length : 1;
}

QString DecodeText(const char* text, int count) {
  QString out;
  if (text == nullptr || count <= 0) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (std::all_of(s, s + count, [](unsigned char byte) { return byte < 0x80; })) return QString::fromLatin1(text, count);
  out.reserve(count);
  for (int i = 0; i < count;) {
    unsigned char byte = s[i];
    char32_t code;
    int length = byte >= 0x80 ? utf8Length(s + i, count - i, &code) : 0;
    if (length > 0) {
      out.append(QString::fromUcs4(&code, 1));
      i += length;
      continue;
    }
    out.append(QChar(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte)));
    ++i;
  }
  return out;
}

BOOL TextOut(HDC handle, int x, int y, const char* text, int count) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  drawText(dc, x, y, 0, nullptr, DecodeText(text, count), nullptr, text, count);
  return TRUE;
}

BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* dx) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || (text == nullptr && count > 0)) return FALSE;
  int n = static_cast<int>(count);
  drawText(dc, x, y, options, rect, DecodeText(text, n), dx, text, n);
  return TRUE;
}
