// Bitmap files made by tests: 24-bit pictures painted by a function of the pixel position.
#pragma once

#include <functional>
#include <string>

#include "platform/gdi.h"

// A bottom-up 24-bit .bmp file of width x height whose pixel (x, y) from the top left is colour(x, y).
std::string MakeBmp24(int width, int height, const std::function<COLORREF(int x, int y)>& colour);
