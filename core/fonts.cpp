// Fonts of text windows: the [fonts] keys, the font size value form, creation and the font chooser.
#include "core/fonts.h"

#include "core/core.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/choosefont.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps a text window's font in three places in step: its record, its controls and the [fonts]
// settings. Face and size are read by window type, and the size value packs weight and height into
// one number that is split before a font is made. A new font is created and measured first, then
// given to the controls, then stored. The font chooser passes its mode, and later the state of its
// check box, through gFontDefaultFlag, which also decides which key is written; this is why only
// one chooser may be open.
int gFontDefaultFlag = 0;
int gFontChooserBusy = 0;

namespace {

constexpr size_t kFontValueMax = 99;
constexpr int kChooserSizeMin = 5;  // points
constexpr int kChooserSizeMax = 30;
constexpr const char kFontSampleText[] = "AaBb... Wyst... YyZz";
constexpr int kPlaceFontChooser = 7;
constexpr int kPlaceOnOwner = 30;  // centred on the owner

// The [fonts] key of each window type, for reading and writing; channels use their own key first.
struct FontKey {
  // Rows are tried from the top, so a row with a sub-type has to stand before the row of the same
  // type with sub-type 0, as the two query rows do.
  BYTE type;
  BYTE subType;  // 0: any
  const char* key;
};
constexpr FontKey kFontKeys[] = {
    {WT_STATUS, 0, "fstatus"},         {WT_QUERY, WST_MESSAGES, "fmessage"}, {WT_QUERY, 0, "fquery"},
    {WT_DCC, WST_SEND, "fdccs"},       {WT_DCC, WST_GET, "fdccg"},           {WT_CHANNEL_LIST, 0, "flist"},
    {WT_FINGER, 0, "ffinger"},         {WT_URL_LIST, 0, "fwwwlist"},         {WT_NOTIFY_LIST, 0, "fnotify"},
    {WT_LINKS, 0, "flinks"},           {WT_CUSTOM, 0, "fstatus"},
};

const char* TypeKey(const WindowInfo* record) {
  for (const FontKey& k : kFontKeys)
    if (k.type == record->type && (k.subType == 0 || k.subType == record->subType)) return k.key;
  // Types without a row, and DCC windows that are neither send nor get, share the status window's
  // font.
  return "fstatus";
}

std::string ReadFontValue(const char* key) {
  char value[kFontValueMax + 1];
  // A missing key reads as an empty string, which the callers treat as no font stored.
  GetPrivateProfileString("fonts", key, "", value, sizeof value, gSettingsFile.c_str());
  return value;
}

}  // namespace

// Examples: 12 gives weight 0 and height 12, 712 gives 700 and 12, and 700 gives 600 and 100,
// because the height never drops to 0 for a positive value.
void SplitFontSize(int value, int* weight, int* height) {
  // As many hundreds move to the weight as leave the height at 100 or below.
  const int w = value > 100 ? (value - 1) / 100 * 100 : 0;
  *weight = w;
  *height = value - w;
}

std::string FontKeyForWindow(const WindowInfo* record) {
  if (record->type == WT_CHANNEL) {
    std::string own = "f" + record->name;
    // A channel's own key counts only when it holds a value; once that entry is deleted, the
    // channel falls back to the shared "fchannel".
    if (!record->name.empty() && !ReadFontValue(own.c_str()).empty()) return own;
    return "fchannel";
  }
  return TypeKey(record);
}

int LoadWindowFont(WindowInfo* record) {
  std::string value = ReadFontValue(FontKeyForWindow(record).c_str());
  record->fontFace = kDefaultFontFace;
  record->fontSize = kDefaultFontSize;
  size_t comma = value.find(',');
  // The defaults set above stay when the entry is missing or has no comma. With a comma each half
  // falls back separately: ",14" keeps the default face at size 14.
  if (comma == std::string::npos) return 1;
  record->fontFace = value.substr(0, comma);
  if (record->fontFace.empty()) record->fontFace = kDefaultFontFace;
  int size = ToInt(value.c_str() + comma + 1);
  record->fontSize = size < 1 ? kDefaultFontSize : size;
  return 1;
}

static HFONT MakeFont(const char* face, int height, int weight, int underline) {
  // A negative height asks for the character height without internal leading; a positive one would
  // ask for the cell height and give smaller letters.
  return CreateFont(height > 0 ? -height : height, 0, 0, 0, weight, 0, underline ? 1 : 0, 0, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

HFONT CreateStyledFont(const WindowInfo* record, int bold, int underline) {
  int weight = 0, height = 0;
  SplitFontSize(record->fontSize, &weight, &height);
  // Bold has to differ from the window's own weight: size 12 (weight 0) becomes 700, while 712 is
  // heavy already and becomes 400.
  if (bold) weight = weight <= 400 ? 700 : 400;
  return MakeFont(record->fontFace.c_str(), height, weight, underline);
}

int CreateWindowFont(WindowInfo* record, const char* face, int size) {
  int weight = 0, height = 0;
  SplitFontSize(size, &weight, &height);
  HFONT font = MakeFont(face, height, weight, 0);
  // Nothing in the record changes until the font has been made and measured, so each failure below
  // only has to delete the new font.
  if (font == nullptr) return 0;
  HDC dc = GetDC(gMainWnd);
  if (dc == nullptr) {
    DeleteObject(font);
    return 0;
  }
  HFONT previous = SelectObject(dc, font);
  TEXTMETRIC metrics{};
  BOOL measured = GetTextMetrics(dc, &metrics);
  // The font is deselected before the DC is released, since a font still selected into a DC cannot
  // be deleted properly.
  SelectObject(dc, previous);
  ReleaseDC(gMainWnd, dc);
  if (!measured) {
    DeleteObject(font);
    return 0;
  }
  record->charWidth = metrics.tmAveCharWidth;
  record->lineHeight = metrics.tmHeight + metrics.tmExternalLeading + 1;
  // The controls were given the old handle, so ApplyWindowFont has to follow to hand them the new
  // one, as SetWindowFont does.
  if (record->font != nullptr) DeleteObject(record->font);
  record->font = font;
  return 1;
}

void ApplyWindowFont(WindowInfo* record) {
  if (record->inputWnd != nullptr) SendMessage(record->inputWnd, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), 1);
  if (record->listWnd != nullptr) {
    // A scrolled list hides its scroll bar while its rows change height, and shows it again after.
    bool scrolled = SendMessage(record->listWnd, LB_GETTOPINDEX, 0, 0) > 0;
    if (scrolled) ShowScrollBar(record->listWnd, SB_VERT, FALSE);
    SendMessage(record->listWnd, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), 1);
    ComputeListWidth(record);
    if (scrolled) ShowScrollBar(record->listWnd, SB_VERT, TRUE);
    SendMessage(record->listWnd, LB_SETITEMHEIGHT, 0, record->lineHeight);
  }
  LayoutWindowControls(record->hwnd, 0);
  UpdateWindow(record->hwnd);
}

int SetWindowFont(HWND window, const char* face, int size) {
  WindowInfo* record = FindWindowByHandle(window);
  // The record's font is replaced before anything is stored, so a font that cannot be made never
  // reaches the settings.
  if (record == nullptr || !CreateWindowFont(record, face, size)) return 0;
  record->fontFace = std::string(face).substr(0, kFontFaceMax);
  record->fontSize = size;
  ApplyWindowFont(record);
  char value[kFontValueMax + 16];
  // This is the form LoadWindowFont reads, for example "Arial,712".
  std::snprintf(value, sizeof value, "%s,%d", record->fontFace.c_str(), size);
  const char* file = gSettingsFile.c_str();
  if (record->type == WT_CHANNEL) {
    std::string own = "f" + record->name;
    if (gFontDefaultFlag) {
      // Making the font the default removes the channel's own entry, or FontKeyForWindow would go
      // on preferring it to "fchannel".
      WriteSetting("fonts", own.c_str(), nullptr, file);
      WriteSetting("fonts", "fchannel", value, file);
    } else {
      WriteSetting("fonts", own.c_str(), value, file);
    }
  } else if (record->type == WT_QUERY && record->subType != WST_MESSAGES) {
    // Without the default flag, the font of a query lasts only as long as its window, as nothing
    // is written.
    if (gFontDefaultFlag) WriteSetting("fonts", "fquery", value, file);
  } else if (record->type != WT_CUSTOM) {
    WriteSetting("fonts", TypeKey(record), value, file);
  }
  return 1;
}

UINT_PTR FontChooserHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    int mode = gFontDefaultFlag;
    if (mode == WT_CHANNEL) {
      SetDlgItemText(dialog, IDC_FONT_DEFAULT_LABEL, "channel font");
    } else if (mode == WT_QUERY) {
      SetDlgItemText(dialog, IDC_FONT_DEFAULT_LABEL, "query/chat font");
    } else {
      ShowWindow(GetDlgItem(dialog, IDC_FONT_DEFAULT), SW_HIDE);
      ShowWindow(GetDlgItem(dialog, IDC_FONT_DEFAULT_LABEL), SW_HIDE);
    }
    // From here on the flag no longer holds the mode but the state of the check box. A mode of -1
    // stays in place, which keeps the OK branch below from touching it.
    if (mode >= 0) gFontDefaultFlag = 0;
    SetDlgItemText(dialog, IDC_CHOOSER_SAMPLE, kFontSampleText);
    PlaceDialog(dialog, mode == -1 ? kPlaceOnOwner : kPlaceFontChooser);
    return TRUE;
  }
  // OK may be refused (an unknown face, a size out of range), so the flag follows the last OK.
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && gFontDefaultFlag >= 0)
    gFontDefaultFlag = IsDlgButtonChecked(dialog, IDC_FONT_DEFAULT) ? 1 : 0;
  return 0;
}

int ChooseWindowFont(HWND owner, std::string& face, int* size, int mode) {
  // The mode travels to the hook in a global, so a second chooser would overwrite that of the
  // first.
  if (gFontChooserBusy) return 0;
  gFontChooserBusy = 1;
  gFontDefaultFlag = mode;
  LOGFONT font{};
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face.c_str());
  int weight = 0, height = 0;
  SplitFontSize(*size, &weight, &height);
  font.lfWeight = weight;
  font.lfHeight = height > 0 ? -height : height;
  font.lfCharSet = DEFAULT_CHARSET;
  CHOOSEFONT choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = owner;
  choice.lpLogFont = &font;
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_LIMITSIZE |
                 CF_FORCEFONTEXIST;
  choice.nSizeMin = kChooserSizeMin;
  choice.nSizeMax = kChooserSizeMax;
  choice.lpfnHook = FontChooserHookProc;
  choice.lpTemplateName = MAKEINTRESOURCE(IDD_FONT_CHOOSER);
  choice.hInstance = gInstance;
  if (!ChooseFont(&choice)) {
    gFontDefaultFlag = 0;
    gFontChooserBusy = 0;
    return 0;
  }
  // The two parts are joined again as the size value. The chooser returns a negative lfHeight, so
  // subtracting it adds: weight 700 and height -12 give 712.
  face = font.lfFaceName;
  *size = static_cast<int>(font.lfWeight - font.lfHeight);
  if (mode != -1) {
    // A ticked box is turned back into the mode, so that SetWindowFont sees a default choice; both
    // globals are cleared once it has run.
    gFontDefaultFlag = gFontDefaultFlag == 1 ? mode : 0;
    SetWindowFont(owner, face.c_str(), *size);
  }
  gFontDefaultFlag = 0;
  gFontChooserBusy = 0;
  return 1;
}

void ChooseFontForWindow(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) {
    MessageBeep(0);
    return;
  }
  // The chooser works on copies, so Cancel leaves the record as it was; on OK SetWindowFont
  // updates it.
  std::string face = record->fontFace;
  int size = record->fontSize;
  ChooseWindowFont(window, face, &size, record->type);
}
