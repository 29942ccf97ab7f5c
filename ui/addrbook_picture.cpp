// The picture of the address book's Addresses page: loaded from the entry's path, drawn into its frame,
// chosen by a left click on the frame and removed by a right click (each saved at once).
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/bmpfile.h"
#include "core/config.h"
#include "core/util.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

// Shows one picture on the Addresses page, with the path field as its source: LoadAddressPicture
// reads that field, replaces the shared bitmap and palette, and draws. Choosing or removing a
// picture therefore sets the field first, then loads, then saves the entry. On a repaint the kept
// bitmap is drawn again, and on other pages the frame is cleared once.
HBITMAP gAddressPicture = nullptr;
HPALETTE gAddressPalette = nullptr;
// The page of the last paint, -1 before the first.
int gAddressBookPaintedPage = -1;

namespace {

constexpr int kPicturePlacement = 30;

// Matches ".bmp" in any case and at any place in the path; the loop bound keeps four characters
// left to compare.
bool HoldsBmp(const std::string& path) {
  for (size_t at = 0; at + 4 <= path.size(); ++at) {
    if (strncasecmp(path.c_str() + at, ".bmp", 4) == 0) return true;
  }
  return false;
}

bool InsidePictureFrame(HWND dialog, POINT point) {
  const RECT frame = ChildRectInDialog(dialog, GetDlgItem(dialog, IDC_ABOOK_PICTURE));
  return PtInRect(&frame, point) != 0;
}

// The chooser starts at the shown picture, else the folder of the first stored picture, else the
// pictures folder.
std::string PictureChooserStart(HWND dialog) {
  const std::string shown = AddressItemText(dialog, IDC_ABOOK_PICTURE_PATH, 0);
  const size_t slash = shown.rfind('/');
  if (slash != std::string::npos) return shown.substr(0, slash + 1);
  // Mode 2 leaves gFileBuf alone when there is no address book, so old text must not stay in it.
  gFileBuf[0] = '\0';
  ReadAddressBook(nullptr, 2);
  if (gFileBuf[0] != '\0') return gFileBuf;
  return gPicsDir;
}

void SaveAfterPictureChange(HWND dialog) {
  SaveAddressEntry(dialog, 0);
  gAddressChanged = 0;
  SetFocus(GetDlgItem(dialog, IDC_ABOOK_NICK));
}

void ChooseAddressPicture(HWND dialog) {
  std::string start = PictureChooserStart(dialog);
  if (!start.empty() && start.back() != '/') start += '/';
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s*.bmp", start.c_str());
  gFileBuf2[0] = '\0';
  if (RunFileDialog(dialog, FDM_OPEN, "Select BMP picture", kPicturePlacement) <= 0 || gFileBuf2[0] == '\0') return;
  std::string path = gFileBuf;
  if (!path.empty() && path.back() != '/') path += '/';
  SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, (path + gFileBuf2).c_str());
  // On failure the path has been emptied and nothing is saved, so the file keeps the entry's
  // former picture.
  if (LoadAddressPicture(dialog)) SaveAfterPictureChange(dialog);
}

void RemoveAddressPicture(HWND dialog) {
  if (AddressItemText(dialog, IDC_ABOOK_PICTURE_PATH, 0).empty()) return;
  SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, "");
  LoadAddressPicture(dialog);
  SaveAfterPictureChange(dialog);
}

}  // namespace

// Clearing the handles makes a second call harmless and lets LoadAddressPicture take a null bitmap
// as a failed load.
void FreeAddressPicture() {
  if (gAddressPicture != nullptr) DeleteObject(gAddressPicture);
  if (gAddressPalette != nullptr) DeleteObject(gAddressPalette);
  gAddressPicture = nullptr;
  gAddressPalette = nullptr;
}

int LoadAddressPicture(HWND dialog) {
  FreeAddressPicture();
  const std::string path = AddressItemText(dialog, IDC_ABOOK_PICTURE_PATH, 0);
  if (!path.empty() && FileExists(path.c_str()) && HoldsBmp(path))
    LoadBmpFile(path.c_str(), dialog, &gAddressPicture, &gAddressPalette);
  const bool shown = gAddressBookStartPage == ABP_ADDRESSES;
  DrawPictureInControl(dialog, IDC_ABOOK_PICTURE, shown ? gAddressPicture : nullptr, gAddressPalette, shown ? 1 : 2);
  // An empty path is a success, since an entry needs no picture.
  if (path.empty() || gAddressPicture != nullptr) return 1;
  SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, "");
  MessageBox(dialog,
             "The file you selected is either not a BMP picture file or is corrupted.\r\rThe picture file must be in "
             "BMP format!",
             "Address Book", MB_OK | MB_ICONINFORMATION);
  return 0;
}

void PaintAddressPicture(HWND dialog) {
  const int page = gAddressBookStartPage;
  if (page == ABP_ADDRESSES) {
    DrawPictureInControl(dialog, IDC_ABOOK_PICTURE, gAddressPicture, gAddressPalette, 0);
  } else if (gAddressBookPaintedPage != page) {
    // The first paint after leaving the Addresses page clears the frame; from then on the painted
    // page equals the current one and later paints skip this.
    DrawPictureInControl(dialog, IDC_ABOOK_PICTURE, nullptr, nullptr, 2);
  }
  gAddressBookPaintedPage = page;
}

// Returns 0 for a click outside the frame or on another page, so 1 means that the click was used.
int OnAddressPictureClick(HWND dialog, POINT point, int right) {
  if (gAddressBookStartPage != ABP_ADDRESSES || !InsidePictureFrame(dialog, point)) return 0;
  if (right)
    RemoveAddressPicture(dialog);
  else
    ChooseAddressPicture(dialog);
  return 1;
}
