// Picture, point and colour identifiers: clipboard lines, recorded clicks, named colours, pixels of
// picture windows, the size of a text in a font, the mouse, points in rectangles and polygons, and the
// size of bitmap files.
#include "script/errors.h"
#include "platform/files.h"
#include "script/ident_common.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "commands/codedtext.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr size_t kClipboardLineMax = 600;  // $cb gives at most this many characters of a line

static std::string PropertyOf(const IdentWork& work) {
  if (!work.hasProperty) return {};
  size_t dot = work.word.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(work.word.substr(dot));
}

// ---------------------------------------------------------------------------------------------------
// $cb and $cb(N)

// Lines end at a carriage return (a line feed after it belongs to the break) or at a line feed; a break
// at the very end starts no line, and an empty text is one empty line.
static std::vector<std::string> ClipboardLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      lines.back() += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (i + 1 < text.size()) lines.emplace_back();
  }
  return lines;
}

static std::string ClipboardValue(long long n, const std::string& property, bool withArgument) {
  if (n < 0) return {};
  std::string text = GetClipboardText();
  std::vector<std::string> lines = ClipboardLines(text);
  bool length = withArgument && EqualNoCase(property, ".len");
  if (withArgument && !property.empty() && !length) return {};
  if (n == 0) return std::to_string(length ? text.size() : lines.size());
  if (n > static_cast<long long>(lines.size())) return {};
  const std::string& line = lines[static_cast<size_t>(n - 1)];
  return length ? std::to_string(line.size()) : line.substr(0, kClipboardLineMax);
}

static int ComputeCb(IdentWork& work) {
  work.value = ClipboardValue(ReadLeadingLong(work.args[0].text), PropertyOf(work), true);
  return 1;
}

IdentResult IdentCb(IdentCall& call) {
  if (call.rest[0] == '(') return RunIdentSpec(call, {1, 1, 0, ComputeCb});
  SetIdentValue(call.value, ClipboardValue(1, "", false));
  return IR_VALUE;
}

// ---------------------------------------------------------------------------------------------------
// $click(window, N), $colour(name), $getdot(window, x, y)

static int ComputeClick(IdentWork& work) {
  WindowInfo* record = FindWindowByName(work.args[0].text);
  if (record == nullptr) return 1;
  long long n = ReadLeadingLong(work.args[1].text);
  if (n <= 0) {
    work.value = std::to_string(ListCount(record->clickPoints));
    return 1;
  }
  long long seen = 0;
  for (ListNode* point = record->clickPoints; point != nullptr; point = point->next) {
    if (++seen != n) continue;
    std::string text = point->text;
    size_t comma = text.find(',');
    std::string x = text.substr(0, comma);
    std::string y = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    std::string property = PropertyOf(work);
    if (property.empty()) work.value = x + " " + y;
    else if (EqualNoCase(property, ".x")) work.value = x;
    else if (EqualNoCase(property, ".y")) work.value = y;
    return 1;
  }
  return 1;
}

// The first named row that the argument begins, with its first character in upper case.
static int ComputeColour(IdentWork& work) {
  const ArgView& name = work.args[0].text;
  char first = UpperAscii(name.substr(0, 1))[0];
  for (const ColourAssignment& row : gColourAssignments) {
    if (row.name[0] == '\0') break;
    std::string rowName = row.name;
    if (rowName[0] == first && rowName.size() >= name.size() && EqualNoCase(rowName.substr(0, name.size()), name)) {
      work.value = std::to_string(row.colour);
      return 1;
    }
  }
  work.value = std::to_string(gColourNormal);
  return 1;
}

static int ComputeGetdot(IdentWork& work) {
  const ArgView& name = work.args[0].text;
  WindowInfo* record = FindWindowByName(name);
  if (record == nullptr && EqualNoCase(name, "@mdi")) record = gMdiClientInfo;
  if (record == nullptr || record->type != WT_CUSTOM || record->bgCache == nullptr) return 1;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return 1;
  HBITMAP old = SelectObject(dc, record->bgCache);
  COLORREF colour = GetPixel(dc, ReadLeadingInt(work.args[1].text), ReadLeadingInt(work.args[2].text));
  SelectObject(dc, old);
  DeleteDC(dc);
  work.value = std::to_string(static_cast<unsigned long>(colour));
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $inrect(x, y, left, top, width, height) in mode 0, $inpoly(x, y, x1, y1, ...) in mode 1

// Even-odd rule: a point inside an even number of overlapping parts is outside.
static bool InPolygon(long long x, long long y, const std::vector<long long>& corners) {
  bool inside = false;
  size_t count = corners.size() / 2;
  for (size_t i = 0, j = count - 1; i < count; j = i++) {
    long long xi = corners[2 * i], yi = corners[2 * i + 1], xj = corners[2 * j], yj = corners[2 * j + 1];
    if ((yi > y) != (yj > y)) {
      // The edge crosses the point's row: is the crossing to the right of the point?
      long double crossing = xi + static_cast<long double>(xj - xi) * (y - yi) / static_cast<long double>(yj - yi);
      if (x < crossing) inside = !inside;
    }
  }
  return inside;
}

static int ComputeInrect(IdentWork& work) {
  size_t count = work.args.size();
  if (work.mode == 0 ? count != 6 : count < 2 || count % 2 != 0)
    return ReportIdentifierError(work.word.data(), IE_INVALID_PARAMS);
  std::vector<long long> numbers;
  for (const IdentArg& arg : work.args) numbers.push_back(ReadLeadingInt(arg.text));
  long long x = numbers[0], y = numbers[1];
  bool inside = false;
  if (work.mode == 0) {
    inside = numbers[2] <= x && x <= numbers[2] + numbers[4] && numbers[3] <= y && y <= numbers[3] + numbers[5];
  } else if (count >= 8) {
    inside = InPolygon(x, y, std::vector<long long>(numbers.begin() + 2, numbers.end()));
  }
  work.value = inside ? "$true" : "$false";
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $pic(file).size, .width, .height: fields of a bitmap file's headers

static int ComputePic(IdentWork& work) {
  std::string path;
  std::string name = work.args[0].text;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!ResolveFileArgument(name.c_str(), &path)) return 1;
  std::FILE* file = OpenFileNoWait(path.c_str(), "rb");
  if (file == nullptr) return 1;
  unsigned char header[26] = {};
  size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  if (got < 14 || header[0] != 'B' || header[1] != 'M') return 1;
  std::string property = PropertyOf(work);
  size_t offset = EqualNoCase(property, ".size") ? 2 : EqualNoCase(property, ".width") ? 18
                  : EqualNoCase(property, ".height") ? 22 : 0;
  if (offset == 0 || got < offset + 4) return 1;
  std::uint32_t value = header[offset] | header[offset + 1] << 8 | header[offset + 2] << 16 |
                        static_cast<std::uint32_t>(header[offset + 3]) << 24;
  work.value = std::to_string(value);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $width(text, font, size, B, C) and $height(text, font, size)

static int ComputeWidth(IdentWork& work) {
  int bold = ReadLeadingInt(work.args[3].text) != 0;
  int plain = ReadLeadingInt(work.args[4].text) == 0;
  work.value = std::to_string(MeasureText(work.args[0].text.c_str(), work.args[1].text.c_str(),
                                          ReadLeadingInt(work.args[2].text), bold, plain, 0));
  return 1;
}

static int ComputeHeight(IdentWork& work) {
  work.value = std::to_string(
      MeasureText(work.args[0].text.c_str(), work.args[1].text.c_str(), ReadLeadingInt(work.args[2].text), 0, 1, 1));
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $mouse.property

// The point of the mouse in the coordinates of each reference: a picture window's mouse event gives it
// in the window's client area; otherwise the pointer on the screen, and the text window right under it.
struct MousePoint {
  POINT screen{};
  POINT client{};
  bool inWindow = false;  // client and window are known
  std::string window;
};

static MousePoint WhereTheMouseIs(HWND scriptWindow) {
  MousePoint point;
  if (gMouseX >= 0) {
    point.client = POINT{gMouseX, gMouseY};
    point.screen = point.client;
    ClientToScreen(scriptWindow, &point.screen);
    const WindowInfo* record = FindWindowByHandle(scriptWindow);
    point.inWindow = true;
    point.window = record != nullptr ? record->name : std::string();
    return point;
  }
  GetCursorPos(&point.screen);
  HWND under = WindowFromPoint(point.screen);
  const WindowInfo* record = under != nullptr ? FindWindowByHandle(under) : nullptr;
  if (record != nullptr) {
    point.client = point.screen;
    ScreenToClient(under, &point.client);
    point.inWindow = true;
    point.window = record->name;
  }
  return point;
}

static int LiveMouseKeys() {
  return (GetAsyncKeyState(VK_LBUTTON) < 0 ? 1 : 0) + (GetAsyncKeyState(VK_CONTROL) < 0 ? 2 : 0) +
         (GetAsyncKeyState(VK_SHIFT) < 0 ? 4 : 0);
}

// The property is told by its beginning, in a fixed order; the text after it is part of it.
IdentResult IdentMouse(IdentCall& call) {
  static const char* const kProperties[] = {"key", "x", "y", "mx", "my", "dx", "dy", "win"};
  int which = -1;
  for (int i = 0; i < 8 && which < 0; ++i)
    if (StartsWithNoCase(call.rest, kProperties[i])) which = i;
  if (which < 0) return IR_VALUE;
  if (which == 0) {
    SetIdentValue(call.value, std::to_string(gMouseX >= 0 ? gMouseKeys : LiveMouseKeys()));
    return IR_VALUE;
  }
  MousePoint point = WhereTheMouseIs(call.window);
  POINT mdi = point.screen;
  ScreenToClient(gMdiClient, &mdi);
  std::string value;
  switch (which) {
    case 1: value = point.inWindow ? std::to_string(point.client.x) : ""; break;
    case 2: value = point.inWindow ? std::to_string(point.client.y) : ""; break;
    case 3: value = std::to_string(mdi.x); break;
    case 4: value = std::to_string(mdi.y); break;
    case 5: value = std::to_string(point.screen.x); break;
    case 6: value = std::to_string(point.screen.y); break;
    default: value = point.window; break;
  }
  SetIdentValue(call.value, value);
  return IR_VALUE;
}

IdentResult IdentClick(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeClick}); }
IdentResult IdentColour(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeColour}); }
IdentResult IdentGetdot(IdentCall& call) { return RunIdentSpec(call, {3, 3, 0, ComputeGetdot}); }
IdentResult IdentHeight(IdentCall& call) { return RunIdentSpec(call, {3, 3, 0, ComputeHeight}); }
IdentResult IdentInrect(IdentCall& call) { return RunIdentSpec(call, {1, kIdentAnyCount, 0, ComputeInrect}); }
IdentResult IdentPic(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputePic}); }
IdentResult IdentWidth(IdentCall& call) { return RunIdentSpec(call, {5, 5, 0, ComputeWidth}); }
