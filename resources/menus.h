// The frame's menu bar (resource 19).
#pragma once

#include "platform/window.h"

constexpr int IDR_MAIN_MENU = 19;

extern const MenuTemplateItem kMainMenu[];
extern const int kMainMenuCount;

// Registers the menu bar with the platform, once per process.
void RegisterMenus();
