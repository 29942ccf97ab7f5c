// Bitmap files from anywhere: the loader's checks and the pixel decoder of every format.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/bmpfile.h"
#include "platform/app.h"

// Feeds each input to ParseBmpFile as a whole file and builds a bitmap only from what it accepts,
// using the header, info and pixel offset of the parsed layout. The platform is initialised once
// beforehand, since the decoding needs a screen device context.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The final 0 keeps a platform already chosen in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return PlatformInit(*argc, *argv) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  BmpLayout layout;
  if (!ParseBmpFile(file, &layout)) return 0;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &layout.header, CBM_INIT, file.data() + layout.pixelOffset,
                                  reinterpret_cast<const BITMAPINFO*>(layout.info.data()), DIB_RGB_COLORS);
  if (bitmap != nullptr) DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  return 0;
}
