// Dialog templates: the font chooser (resource 1543), the colours dialog and the colour-number popup.
#pragma once

#include "platform/window.h"

constexpr int IDD_FONT_CHOOSER = 1543;
constexpr int IDC_FONT_DEFAULT = 1027;        // "Set as default" check box
constexpr int IDC_FONT_DEFAULT_LABEL = 1028;  // what the default is for: "channel font", ...

extern const DialogTemplate kFontChooserDialog;

constexpr int IDD_COLOURS_DIALOG = 58;
constexpr int IDD_COLOUR_INDEX = 59;
constexpr int IDC_COLOUR_PREVIEW = 118;
constexpr int IDC_COLOUR_SWATCH_FIRST = 130;  // 130 to 145: colour numbers 0 to 15
constexpr int IDC_COLOUR_SWATCH_LAST = 145;
constexpr int IDC_COLOUR_ROW_LIST = 146;      // "Selected Item:"
constexpr int IDC_COLOUR_RESET = 147;
constexpr int IDC_DIALOG_HELP = 701;

extern const DialogTemplate kColoursDialog;
extern const DialogTemplate kColourIndexDialog;

constexpr int IDD_SCRIPT_EDITOR_DIALOG = 80;
constexpr int IDD_FIND_DIALOG = 65;
constexpr int IDD_REPLACE_PROMPT_DIALOG = 78;
constexpr int IDD_ORDER_DIALOG = 75;
extern const DialogTemplate kScriptEditorDialog;
extern const DialogTemplate kFindDialog;
extern const DialogTemplate kReplacePromptDialog;
extern const DialogTemplate kOrderDialog;

// Registers the templates with the platform, once per process.
void RegisterDialogs();
