// Dialog templates: the font chooser (resource 1543).
#pragma once

#include "platform/window.h"

constexpr int IDD_FONT_CHOOSER = 1543;
constexpr int IDC_FONT_DEFAULT = 1027;        // "Set as default" check box
constexpr int IDC_FONT_DEFAULT_LABEL = 1028;  // what the default is for: "channel font", ...

extern const DialogTemplate kFontChooserDialog;

// Registers the templates with the platform, once per process.
void RegisterDialogs();
