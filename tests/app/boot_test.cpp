// The platform layer boots without a display.
#include "platform/app.h"

#include <gtest/gtest.h>

TEST(Boot, PlatformStartsOffscreen) { EXPECT_TRUE(PlatformInit(0, nullptr)); }
