// Dialog templates of the DCC options dialog (its six pages below the visible area) and of the
// file-type rule dialog of its Dirs page.
#pragma once

#include "platform/window.h"

constexpr int IDD_DCC_OPTIONS_DIALOG = 40;
constexpr int IDD_EXTENSION_RULE = 51;

// File-type rule dialog controls.
constexpr int IDC_RULE_MASKS = 130;
constexpr int IDC_RULE_FOLDER = 131;
constexpr int IDC_RULE_APPLICATION = 132;
constexpr int IDC_RULE_COMMAND = 133;

extern const DialogTemplate kDccOptionsDialog;
extern const DialogTemplate kExtensionRuleDialog;

void RegisterDccOptionsDialogs();
