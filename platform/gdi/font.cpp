// Fonts: Windows faces mapped to installed families, sizes in pixels, and metrics that match the drawing.
#include "platform/gdi/gdi_internal.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

enum FaceKind { kFaceFixed, kFaceSans, kFaceSerif };

struct FaceRow {
  const char* face;  // lower case
  FaceKind kind;
  int smallestCell;  // a bitmap face's smallest size (its cell height in pixels), which smaller requests get
};

// Windows faces that are never installed here, by the kind of face that stands in for them.
constexpr FaceRow kFaceTable[] = {
    {"fixedsys", kFaceFixed, 0},       {"terminal", kFaceFixed, 0},        {"courier", kFaceFixed, 13},
    {"courier new", kFaceFixed, 0},    {"lucida console", kFaceFixed, 0},  {"consolas", kFaceFixed, 0},
    {"system", kFaceSans, 16},         {"ms sans serif", kFaceSans, 13},   {"ms shell dlg", kFaceSans, 0},
    {"arial", kFaceSans, 0},           {"helv", kFaceSans, 13},            {"helvetica", kFaceSans, 0},
    {"tahoma", kFaceSans, 0},          {"verdana", kFaceSans, 0},          {"small fonts", kFaceSans, 0},
    {"segoe ui", kFaceSans, 0},        {"times new roman", kFaceSerif, 0}, {"times", kFaceSerif, 0},
    {"tms rmn", kFaceSerif, 0},        {"ms serif", kFaceSerif, 0},        {"roman", kFaceSerif, 0},
    {"georgia", kFaceSerif, 0},
};

// The font configuration's own names for each kind: what the desktop chose for fixed-pitch, sans-serif
// and serif text.
const char* const kGenericFamilies[] = {"monospace", "sans-serif", "serif"};
constexpr QFont::StyleHint kGenericHints[] = {QFont::Monospace, QFont::SansSerif, QFont::Serif};
const char kColourEmojiFamily[] = "Noto Color Emoji";

std::string lower(const char* text) {
  std::string out = text != nullptr ? text : "";
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool installed(const QString& family) {
  static QStringList families = QFontDatabase::families();
  return families.contains(family, Qt::CaseInsensitive);
}

// The installed family the font configuration gives the kind's generic name, found once.
const char* familyOfKind(FaceKind kind) {
  static std::string families[3];
  std::string& family = families[kind];
  if (family.empty()) {
    QFont probe(QString::fromLatin1(kGenericFamilies[kind]));
    probe.setStyleHint(kGenericHints[kind]);
    family = QFontInfo(probe).family().toStdString();
    if (family.empty()) family = kGenericFamilies[kind];
  }
  return family.c_str();
}

const FaceRow* faceRowOf(const char* face) {
  std::string name = lower(face);
  for (const FaceRow& row : kFaceTable) {
    if (name == row.face) return &row;
  }
  return nullptr;
}

// Pixel size whose cell (ascent + descent) is at most the wanted height.
int pixelSizeForCell(const QFont& base, int cell) {
  QFont probe = base;
  probe.setPixelSize(cell);
  int height = QFontMetrics(probe).height();
  int size = height > 0 ? std::max(1, cell * cell / height) : cell;
  for (; size > 1; --size) {
    probe.setPixelSize(size);
    if (QFontMetrics(probe).height() <= cell) break;
  }
  return size;
}

TEXTMETRIC metricsOf(const QFont& font, const LOGFONT& logFont) {
  QFontMetrics fm(font);
  TEXTMETRIC tm{};
  tm.tmHeight = fm.height();
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = logFont.lfWeight != 0 ? logFont.lfWeight : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 32;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmItalic = logFont.lfItalic != 0;
  tm.tmUnderlined = logFont.lfUnderline != 0;
  tm.tmStruckOut = logFont.lfStrikeOut != 0;
  bool fixed = QFontInfo(font).fixedPitch();
  tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | 0x04 /* TrueType */ |
                                          (fixed ? FF_MODERN : (logFont.lfPitchAndFamily & 0xF0)));
  tm.tmCharSet = ANSI_CHARSET;
  return tm;
}

// Fonts are made anew for every bold or underlined run; what they measure and draw is kept per font.
FontShared* sharedOf(const QFont& font) {
  static std::map<QString, FontShared> shared;
  auto [it, made] = shared.try_emplace(font.key());
  if (made) it->second.advances.assign(kAdvanceCacheSize, -1);
  return &it->second;
}

}  // namespace

const char* MapFontFace(const char* face, int pitchAndFamily) {
  static std::map<std::string, std::string> chosen;
  std::string key = lower(face) + "/" + std::to_string(pitchAndFamily);
  auto found = chosen.find(key);
  if (found != chosen.end()) return found->second.c_str();
  std::string family;
  if (const FaceRow* row = faceRowOf(face)) family = familyOfKind(row->kind);
  if (family.empty() && face != nullptr && face[0] != '\0' && installed(QString::fromUtf8(face))) family = face;
  if (family.empty()) {
    int pitch = pitchAndFamily & 0x03;
    int kind = pitchAndFamily & 0xF0;
    if (pitch == FIXED_PITCH || kind == FF_MODERN) family = familyOfKind(kFaceFixed);
    else if (kind == FF_ROMAN) family = familyOfKind(kFaceSerif);
    else family = familyOfKind(kFaceSans);
  }
  return chosen.emplace(key, family).first->second.c_str();
}

// Loads the face of a font record from its LOGFONT and measures it.
void MakeFont(GdiObject* object) {
  const LOGFONT& lf = object->logFont;
  // Bold and underlined runs make the same few fonts over and over: what a font is made of is kept.
  struct Made {
    QFont font;
    TEXTMETRIC metrics;
    FontShared* shared;
  };
  static std::map<std::string, Made> made;
  std::string key = std::string(lf.lfFaceName) + '\n' + std::to_string(lf.lfHeight) + ',' +
                    std::to_string(lf.lfWeight) + ',' + std::to_string(lf.lfPitchAndFamily) + ',' +
                    std::to_string(lf.lfItalic) + std::to_string(lf.lfUnderline) + std::to_string(lf.lfStrikeOut);
  if (auto found = made.find(key); found != made.end()) {
    object->font = found->second.font;
    object->metrics = found->second.metrics;
    object->shared = found->second.shared;
    return;
  }
  QFont font(QString::fromUtf8(MapFontFace(object->logFont.lfFaceName, lf.lfPitchAndFamily)));
  // A character the face lacks comes from another installed font: emoji first from a colour emoji
  // font (the system's own fallback would take a plain outline from a text face), the rest (Chinese,
  // Japanese, Korean ...) from the system's fallback, which font merging consults.
  if (installed(QString::fromLatin1(kColourEmojiFamily))) font.setFamilies({font.family(), QString::fromLatin1(kColourEmojiFamily)});
  // Whole-pixel advances without kerning or ligatures: a text measures the same in pieces as drawn whole.
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  // Any letter spacing other than none turns ligatures off, which would draw "fi" narrower than f and i.
  font.setLetterSpacing(QFont::PercentageSpacing, 100.0001);
  font.setStyleStrategy(QFont::PreferDefault);
  LONG weight = lf.lfWeight != 0 ? std::clamp<LONG>(lf.lfWeight, 1, 1000) : FW_NORMAL;
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfHeight < 0) font.setPixelSize(std::min<LONG>(-lf.lfHeight, 2000));
  else if (lf.lfHeight > 0) font.setPixelSize(pixelSizeForCell(font, std::min<LONG>(lf.lfHeight, 2000)));
  else font.setPixelSize(12);
  // A bitmap face on Windows has no smaller size than its smallest: a request below it gets that one.
  const FaceRow* row = faceRowOf(object->logFont.lfFaceName);
  if (row != nullptr && row->smallestCell > 0 && QFontMetrics(font).height() < row->smallestCell)
    font.setPixelSize(pixelSizeForCell(font, row->smallestCell));
  object->font = font;
  object->metrics = metricsOf(font, object->logFont);
  object->shared = sharedOf(font);
  made.emplace(key, Made{object->font, object->metrics, object->shared});
}

HFONT CreateFontIndirect(const LOGFONT* logFont) {
  if (logFont == nullptr) return nullptr;
  auto* object = new GdiObject;
  object->kind = OBJ_FONT;
  object->logFont = *logFont;
  object->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  MakeFont(object);
  return reinterpret_cast<HFONT>(GdiRegister(object));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face) {
  LOGFONT logFont{};
  logFont.lfHeight = height;
  logFont.lfWidth = width;
  logFont.lfEscapement = escapement;
  logFont.lfOrientation = orientation;
  logFont.lfWeight = weight;
  logFont.lfItalic = static_cast<BYTE>(italic != 0);
  logFont.lfUnderline = static_cast<BYTE>(underline != 0);
  logFont.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  logFont.lfCharSet = static_cast<BYTE>(charSet);
  logFont.lfOutPrecision = static_cast<BYTE>(outPrecision);
  logFont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  logFont.lfQuality = static_cast<BYTE>(quality);
  logFont.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face != nullptr) std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&logFont);
}

GdiObject* DcFont(DcRecord* dc) {
  GdiObject* font = dc != nullptr ? dc->font : nullptr;
  return ReadyFont(font != nullptr ? font : GdiDefaultFont());
}

GdiObject* ReadyFont(GdiObject* font) {
  if (font->shared == nullptr) MakeFont(font);
  return font;
}

int TextWidth(GdiObject* font, const QString& text) {
  int width = 0;
  for (QChar c : text) {
    ushort code = c.unicode();
    if (code >= kAdvanceCacheSize) return QFontMetrics(font->font).horizontalAdvance(text);
  }
  std::vector<short>& advances = font->shared->advances;
  for (QChar c : text) {
    short& advance = advances[c.unicode()];
    if (advance < 0) advance = static_cast<short>(QFontMetrics(font->font).horizontalAdvance(c));
    width += advance;
  }
  return width;
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* out) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || out == nullptr) return FALSE;
  *out = DcFont(dc)->metrics;
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC handle, const char* text, int count, SIZE* out) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || out == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  GdiObject* font = DcFont(dc);
  out->cy = font->metrics.tmHeight;
  // Plain ASCII is measured straight from the advances, without decoding.
  std::vector<short>& advances = font->shared->advances;
  int width = 0;
  for (int i = 0; i < count; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      out->cx = TextWidth(font, DecodeText(text, count));
      return TRUE;
    }
    short& advance = advances[byte];
    if (advance < 0) advance = static_cast<short>(QFontMetrics(font->font).horizontalAdvance(QChar(byte)));
    width += advance;
  }
  out->cx = width;
  return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* out) {
  return GetTextExtentPoint32(dc, text, count, out);
}

int GetTextFace(HDC handle, int size, char* out) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return 0;
  QByteArray family = QFontInfo(DcFont(dc)->font).family().toUtf8();
  if (out == nullptr || size <= 0) return static_cast<int>(family.size()) + 1;
  int n = std::min(static_cast<int>(family.size()), size - 1);
  std::memcpy(out, family.constData(), static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}
