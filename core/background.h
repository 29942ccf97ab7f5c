// Background pictures of text windows, the MDI workspace and the bars: the six styles, the rendered
// caches that painting copies behind the text, the [background] settings and the palette in front.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/window.h"

struct WindowInfo;

enum BackgroundStyle : int {
  BG_CENTER = 0,
  BG_FILL = 1,
  BG_NORMAL = 2,
  BG_STRETCH = 3,
  BG_TILE = 4,
  BG_PHOTO = 5,
};
constexpr int kMdiBackgroundStyles = 5;  // the workspace takes BG_CENTER to BG_TILE
constexpr int kPhotoHeight = 120;
constexpr int kBarPictureMaxHeight = 50;  // toolbar and toolbar buttons
constexpr int kBackgroundEntrySize = 360;

// The background picture of a bar.
struct BarPicture {
  HWND window = nullptr;
  HBITMAP bitmap = nullptr;  // after tiling, the tiled copy
  HPALETTE palette = nullptr;
  int width = 0;
  int height = 0;
  std::string path;  // at most 255 characters
};
extern BarPicture gToolbarPicture;
extern BarPicture gSwitchbarPicture;
extern BarPicture gToolButtonsPicture;

// The rectangle (x, y, width, height) a picture of w x h takes in an area of W x H for a style.
struct PictureRect {
  int x, y, width, height;
};
PictureRect PlaceBackground(int style, int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

void InitMdiBackground();
int LoadBackgroundSetting(WindowInfo* record, int mode);
int SetBackgroundPicture(HWND window, const char* path);
void SaveBackgroundSetting(WindowInfo* record, int write);
void ChooseBackgroundPicture(HWND window);
void RemoveBackgroundPicture(HWND window);
void SetBackgroundStyle(HWND window, int style);
void CheckBackgroundStyle(WindowInfo* record);
int RenderBackground(WindowInfo* record, int mode);
int SetBarPicture(BarPicture* bar, const char* path, int save);
int TileBarPicture(BarPicture* bar, int width, int height);
void ClearBarPicture(BarPicture* bar, int flag);
void RealizeTopPalette(HWND window, HPALETTE palette);
// Deletes a window record's picture objects (its path stays).
void FreeBackgroundObjects(WindowInfo* record);
// At exit: the workspace's record and the bar pictures.
void FreeBackgrounds();
