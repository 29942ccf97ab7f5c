// The frame's accelerator table (resource 20): Alt and a letter for the frame commands.
#pragma once

#include "platform/window.h"

constexpr int IDR_ACCELERATORS = 20;

extern const ACCEL kAccelerators[];
extern const int kAcceleratorCount;

// Registers the table with the platform, once per process.
void RegisterAccelerators();
