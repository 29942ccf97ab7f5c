// Bitmap files: every pixel format the loader takes, the palettes it makes, and files it must refuse.
#include "core/bmpfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/programs.h"
#include "support/tempdir.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Put(std::string& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A bitmap file: file header, a header of headerSize bytes, masks or colour table, then the pixels.
struct BmpShape {
  int width = 2;
  int height = 2;  // negative: top-down
  int bits = 24;
  unsigned compression = BI_RGB;
  unsigned colorsUsed = 0;
  std::vector<COLORREF> table;
  std::vector<unsigned> masks;   // written after a 40-byte header
  std::string pixels;
  unsigned headerSize = 40;
  int gapBeforePixels = 0;       // bytes between the table and the pixels, named by the file header
  unsigned sizeImage = 0;
};

std::string MakeBmp(const BmpShape& s) {
  std::string info;
  Put(info, s.headerSize, 4);
  Put(info, static_cast<unsigned>(s.width), 4);
  Put(info, static_cast<unsigned>(s.height), 4);
  Put(info, 1, 2);
  Put(info, static_cast<unsigned>(s.bits), 2);
  Put(info, s.compression, 4);
  Put(info, s.sizeImage, 4);
  Put(info, 0, 4);
  Put(info, 0, 4);
  Put(info, s.colorsUsed, 4);
  Put(info, 0, 4);
  info.resize(s.headerSize, '\0');
  for (unsigned mask : s.masks) Put(info, mask, 4);
  for (COLORREF c : s.table) {
    info.push_back(static_cast<char>(GetBValue(c)));
    info.push_back(static_cast<char>(GetGValue(c)));
    info.push_back(static_cast<char>(GetRValue(c)));
    info.push_back('\0');
  }
  info.append(static_cast<std::size_t>(s.gapBeforePixels), '\x55');
  std::string file = "BM";
  Put(file, static_cast<unsigned>(14 + info.size() + s.pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, static_cast<unsigned>(14 + info.size()), 4);
  return file + info + s.pixels;
}

struct Loaded {
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // row by row from the top
  int paletteEntries = 0;
};

Loaded LoadFile(const std::string& path) {
  Loaded out;
  LoadBmpFile(path.c_str(), nullptr, &out.bitmap, &out.palette);
  if (out.palette != nullptr) out.paletteEntries = static_cast<int>(GetPaletteEntries(out.palette, 0, 0, nullptr));
  if (out.bitmap == nullptr) return out;
  BITMAP info{};
  GetObject(out.bitmap, sizeof info, &info);
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP old = SelectObject(dc, out.bitmap);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return out;
}

void Free(Loaded& loaded) {
  if (loaded.bitmap != nullptr) DeleteObject(loaded.bitmap);
  if (loaded.palette != nullptr) DeleteObject(loaded.palette);
}

class BmpFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir("bmp"); }
  void TearDown() override { RemoveTempDir(dir_); }
  std::string Write(const std::string& bytes, const char* name = "picture.bmp") {
    std::string path = dir_.path + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  Loaded Load(const std::string& bytes) { return LoadFile(Write(bytes)); }
  TempDir dir_;
};

}  // namespace

TEST_F(BmpFiles, EveryPixelFormatLoads) {
  struct Case {
    const char* what;
    BmpShape shape;
    std::vector<COLORREF> expected;  // top row first
    int paletteEntries;
  };
  std::vector<Case> cases;
  {
    BmpShape s;  // 1 bit, bottom-up: rows padded to 4 bytes
    s.bits = 1;
    s.table = {kRed, kBlue};
    s.pixels = std::string("\x40\0\0\0\x80\0\0\0", 8);  // bottom row 0 1, top row 1 0
    cases.push_back({"1 bit", s, {kBlue, kRed, kRed, kBlue}, 2});
  }
  {
    BmpShape s;  // 4 bits with a short table of 6: pixels follow the 24-byte table
    s.bits = 4;
    s.colorsUsed = 6;
    s.table = {kBlack, kRed, kGreen, kBlue, kWhite, kRed};
    s.height = -2;
    s.pixels = std::string("\x12\0\0\0\x34\0\0\0", 8);
    cases.push_back({"4 bits, 6 colours, top-down", s, {kRed, kGreen, kBlue, kWhite}, 6});
  }
  {
    BmpShape s;  // 8 bits with biClrUsed 0: the whole 256-entry table
    s.bits = 8;
    s.table.assign(256, kBlack);
    s.table[7] = kGreen;
    s.table[200] = kBlue;
    s.pixels = std::string("\x07\xc8\0\0\xc8\x07\0\0", 8);
    cases.push_back({"8 bits, full table", s, {kBlue, kGreen, kGreen, kBlue}, 256});
  }
  {
    BmpShape s;  // index past a short table draws black
    s.bits = 8;
    s.colorsUsed = 2;
    s.table = {kRed, kBlue};
    s.pixels = std::string("\x00\x09\0\0\x01\x00\0\0", 8);
    cases.push_back({"8 bits, index past the table", s, {kBlue, kRed, kRed, kBlack}, 2});
  }
  {
    BmpShape s;  // 24 bits, no table, no palette
    s.pixels = std::string("\0\0\xff\0\xff\0\0\0\xff\0\0\xff\xff\xff\0\0", 16);
    cases.push_back({"24 bits", s, {kBlue, kWhite, kRed, kGreen}, 0});
  }
  {
    BmpShape s;  // 16 bits, 5-5-5
    s.bits = 16;
    s.height = -1;
    s.pixels = std::string("\x00\x7c\x1f\x00", 4);
    s.width = 2;
    cases.push_back({"16 bits 5-5-5", s, {kRed, kBlue}, 0});
  }
  {
    BmpShape s;  // 16 bits, 5-6-5 bit fields after the 40-byte header
    s.bits = 16;
    s.height = -1;
    s.compression = BI_BITFIELDS;
    s.masks = {0xF800, 0x07E0, 0x001F};
    s.pixels = std::string("\xe0\x07\x00\xf8", 4);
    cases.push_back({"16 bits 5-6-5", s, {kGreen, kRed}, 0});
  }
  {
    BmpShape s;  // 32 bits: the pixels start where the file header says, after a gap
    s.bits = 32;
    s.height = -1;
    s.gapBeforePixels = 12;
    s.pixels = std::string("\xff\0\0\0\0\0\xff\0", 8);
    cases.push_back({"32 bits at the stated offset", s, {kBlue, kRed}, 0});
  }
  {
    BmpShape s;  // 32 bits with bit fields inside a 124-byte header, alpha in the low byte
    s.bits = 32;
    s.height = -1;
    s.headerSize = 124;
    s.compression = BI_BITFIELDS;
    s.pixels = std::string("\xff\0\0\xff\0\0\xff\0", 8);  // masks R=0xFF000000 G=0x00FF0000 B=0x0000FF00
    cases.push_back({"32 bits, masks in a long header", s, {kRed, kGreen}, 0});
  }
  {
    BmpShape s;  // RLE8: a run, a literal run padded to 16 bits, line end, a move, bitmap end
    s.bits = 8;
    s.width = 4;
    s.height = 2;
    s.compression = BI_RLE8;
    s.colorsUsed = 3;
    s.table = {kBlack, kRed, kBlue};
    s.pixels = std::string("\x02\x01\x00\x03\x02\x01\x02\x00\x00\x00\x00\x02\x02\x00\x01\x02\x00\x01", 18);
    s.sizeImage = static_cast<unsigned>(s.pixels.size());
    // bottom row: 1 1 2 1; top row: move right 2 then 2; the rest stays black
    cases.push_back({"RLE8", s, {kBlack, kBlack, kBlue, kBlack, kRed, kRed, kBlue, kRed}, 3});
  }
  {
    BmpShape s;  // RLE4: a run of alternating indexes and a literal run of three
    s.bits = 4;
    s.width = 4;
    s.height = 1;
    s.compression = BI_RLE4;
    s.colorsUsed = 3;
    s.table = {kBlack, kRed, kBlue};
    s.pixels = std::string("\x02\x12\x00\x03\x21\x20\x00\x01", 8);
    s.sizeImage = static_cast<unsigned>(s.pixels.size());
    cases.push_back({"RLE4", s, {kRed, kBlue, kBlue, kRed}, 3});
  }
  for (Case& c : cases) {
    if (c.shape.headerSize == 124) {
      // The masks sit at bytes 40-51 of the long header.
      std::string bytes = MakeBmp(c.shape);
      const unsigned masks[] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u};
      for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b) bytes[14 + 40 + 4 * i + b] = static_cast<char>((masks[i] >> (8 * b)) & 0xFF);
      Loaded loaded = Load(bytes);
      EXPECT_EQ(loaded.pixels, c.expected) << c.what;
      Free(loaded);
      continue;
    }
    Loaded loaded = Load(MakeBmp(c.shape));
    ASSERT_NE(loaded.bitmap, nullptr) << c.what;
    EXPECT_EQ(loaded.pixels, c.expected) << c.what;
    EXPECT_EQ(loaded.paletteEntries, c.paletteEntries) << c.what;
    Free(loaded);
  }
}

TEST_F(BmpFiles, MalformedFilesAreRefused) {
  BmpShape good;
  good.bits = 8;
  good.colorsUsed = 2;
  good.table = {kRed, kBlue};
  good.pixels = std::string(8, '\x01');
  const std::string whole = MakeBmp(good);
  Loaded sound = Load(whole);
  ASSERT_NE(sound.bitmap, nullptr);
  Free(sound);

  auto patched = [&](std::size_t at, unsigned value, int bytes) {
    std::string file = whole;
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return file;
  };
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not BM", "BA" + whole.substr(2)},
      {"only the file header", whole.substr(0, 14)},
      {"header cut", whole.substr(0, 30)},
      {"table cut", whole.substr(0, 14 + 40 + 5)},
      {"pixels cut", whole.substr(0, whole.size() - 1)},
      {"header size past the end", patched(14, 4000, 4)},
      {"OS/2 header", patched(14, 12, 4)},
      {"width 0", patched(18, 0, 4)},
      {"negative width", patched(18, 0xFFFFFFFF, 4)},
      {"height 0", patched(22, 0, 4)},
      {"huge height", patched(22, 0x7FFFFFFF, 4)},
      {"lowest height", patched(22, 0x80000000, 4)},
      {"two planes", patched(26, 2, 2)},
      {"bit count 7", patched(28, 7, 2)},
      {"colours used 300", patched(46, 300, 4)},
      {"colours used past the file", patched(46, 0x40000000, 4)},
      {"unknown compression", patched(30, 9, 4)},
      {"RLE8 on 4 bits", patched(30, BI_RLE8, 4)},
      {"bit fields on 8 bits", patched(30, BI_BITFIELDS, 4)},
  };
  for (const Case& c : cases) {
    Loaded loaded = Load(c.file);
    EXPECT_EQ(loaded.bitmap, nullptr) << c.what;
    EXPECT_EQ(loaded.palette, nullptr) << c.what;
    Free(loaded);
  }
  // An encoded image whose stated size passes the end of the file.
  BmpShape rle;
  rle.bits = 8;
  rle.compression = BI_RLE8;
  rle.colorsUsed = 1;
  rle.table = {kRed};
  rle.pixels = std::string("\x02\x00\x00\x01", 4);
  rle.sizeImage = 400;
  Loaded lying = Load(MakeBmp(rle));
  EXPECT_EQ(lying.bitmap, nullptr);
  Free(lying);
  // A missing file and an empty path load nothing.
  Loaded missing = LoadFile(dir_.path + "/none.bmp");
  EXPECT_EQ(missing.bitmap, nullptr);
  Loaded none = LoadFile("");
  EXPECT_EQ(none.bitmap, nullptr);
}

TEST_F(BmpFiles, FilesMadeByImageMagickLoad) {
  // The listed path: a "convert" earlier on PATH may be another program of that name.
  const std::string convert = TestProgram("convert");
  ASSERT_EQ(access(convert.c_str(), X_OK), 0) << convert << " is missing; tools/test installs it";
  struct Case {
    const char* options;
    int paletteEntries;  // -1: any palette
  };
  const Case cases[] = {
      {"-type truecolor BMP3:", 0},
      {"-type palette BMP3:", -1},
      {"-type palette -compress RLE BMP3:", -1},
      {"-type truecolor -define bmp:format=bmp4 -alpha on BMP:", 0},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.path + "/made.bmp";
    // Left half red, right half blue, 6 x 3.
    const std::string command = convert + " -size 3x3 xc:red -size 3x3 xc:blue +append " + c.options + path;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Loaded loaded = LoadFile(path);
    ASSERT_NE(loaded.bitmap, nullptr) << c.options;
    ASSERT_EQ(loaded.width, 6);
    ASSERT_EQ(loaded.height, 3);
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(loaded.pixels[y * 6 + 0], kRed) << c.options;
      EXPECT_EQ(loaded.pixels[y * 6 + 5], kBlue) << c.options;
    }
    if (c.paletteEntries >= 0) EXPECT_EQ(loaded.paletteEntries, c.paletteEntries) << c.options;
    else EXPECT_GT(loaded.paletteEntries, 0) << c.options;
    Free(loaded);
  }
}
