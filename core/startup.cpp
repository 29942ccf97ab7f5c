// Start-up and shut-down (placeholder until the start-up sequence lands).
#include "platform/types.h"

int WinMain(HINSTANCE, HINSTANCE, char*, int) { return 0; }
