// The font chooser: choosing a window's font, "Set as default", Cancel, refusals, one chooser at a time.
#include "textwindow_fixture.h"

#include "core/fonts.h"
#include "core/settings.h"
#include "platform/choosefont.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "resources/dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the modal font chooser from inside. A test stores a callback in gOnChooser; the dialog
// observer calls it when the chooser opens, and it reads the controls, fills in a choice and posts
// OK or Cancel, which lets the blocked call to the chooser return. Message boxes are answered at
// once and their texts kept in gBoxes. The results are then checked in the window record, the
// caller's face and size, and the [fonts] section of the settings. The callbacks capture locals of
// the test by reference, so they must be cleared before those go.
std::function<void(HWND)> gOnChooser;
std::vector<std::string> gBoxes;

void ObserveDialog(HWND dialog) {
  // The observer stays installed for the whole test, so a dialog that opens with no callback set
  // must not call an empty function, which would throw.
  if (gOnChooser) gOnChooser(dialog);
}

// Without an automatic answer a refusal would wait for a click and the test would hang.
int AnswerBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return IDOK;
}

std::string ItemText(HWND dialog, int id) {
  char text[200] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Style is the index in the style list: 1 is Bold, 2 Italic and 3 Bold Italic. The size goes in as
// text, so that a test can also give something that is not a number.
void Choose(HWND dialog, const char* face, int style, const char* points, bool asDefault) {
  SetDlgItemText(dialog, IDC_CHOOSER_FACE, face);
  SendDlgItemMessage(dialog, IDC_CHOOSER_STYLE, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
  SetDlgItemText(dialog, IDC_CHOOSER_SIZE, points);
  CheckDlgButton(dialog, IDC_FONT_DEFAULT, asDefault ? 1 : 0);
}

// Posting lets the callback finish before the dialog acts on the button.
void Post(HWND dialog, int id) { PostMessage(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

struct FontChooser : ::testing::Test {
  TextWindowFixture fixture;
  void SetUp() override {
    fixture.SetUp();
    RegisterDialogs();
    SetModalDialogObserver(ObserveDialog);
    SetMessageBoxResponder(AnswerBox);
    gBoxes.clear();
  }
  void TearDown() override {
    // The callback refers to locals of a test that has ended; it is dropped before anything else
    // so that no late dialog can call it.
    gOnChooser = nullptr;
    SetModalDialogObserver(nullptr);
    SetMessageBoxResponder(nullptr);
    fixture.TearDown();
  }
  // A missing key reads as an empty string, which is how the tests show that nothing was written.
  std::string Read(const char* key) {
    char value[200] = {};
    GetPrivateProfileString("fonts", key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
};

TEST_F(FontChooser, OkSetsTheChannelFontAndWritesItsKey) {
  struct Case {
    bool asDefault;
    const char* written;
    const char* absent;
  };
  for (const Case& c : {Case{false, "f#chan", "fchannel"}, Case{true, "fchannel", "f#chan"}}) {
    // A null key removes the whole section, so the second pass does not find the keys written by
    // the first.
    WritePrivateProfileString("fonts", nullptr, nullptr, gSettingsFile.c_str());
    // Gives the channel a font of its own before the window opens. In the second pass this key
    // must be gone afterwards, since the choice became the default for channels.
    WritePrivateProfileString("fonts", "f#chan", "FixedSys,12", gSettingsFile.c_str());
    HWND channel = CreateWindowOfType("#chan", WT_CHANNEL, 0);
    ASSERT_NE(channel, nullptr);
    std::string label, sample;
    // Starts at a value the flag is not expected to have, so a callback that did not run fails the
    // check below.
    int flagWhileShown = -1;
    gOnChooser = [&](HWND dialog) {
      label = ItemText(dialog, IDC_FONT_DEFAULT_LABEL);
      sample = ItemText(dialog, IDC_CHOOSER_SAMPLE);
      flagWhileShown = gFontDefaultFlag;
      Choose(dialog, "DejaVu Sans Mono", 1, "9", c.asDefault);  // Bold, 9 points: 12 pixels
      Post(dialog, IDOK);
    };
    ChooseFontForWindow(channel);
    EXPECT_EQ(label, "channel font");
    EXPECT_EQ(sample, "AaBb... Wyst... YyZz");
    EXPECT_EQ(flagWhileShown, 0);
    WindowInfo* record = FindWindowByHandle(channel);
    EXPECT_EQ(record->fontFace, "DejaVu Sans Mono");
    // The size holds weight and height in one number: bold is 700, and 9 points are 12 pixels,
    // which makes 712.
    EXPECT_EQ(record->fontSize, 712);
    EXPECT_EQ(Read(c.written), "DejaVu Sans Mono,712") << c.asDefault;
    EXPECT_EQ(Read(c.absent), "") << c.asDefault;
    EXPECT_EQ(gFontDefaultFlag, 0);
    // The second pass opens a window with the same name, so this one must be gone and its messages
    // handled first.
    DestroyWindow(channel);
    PumpMessages();
  }
}

TEST_F(FontChooser, QueryWithoutDefaultWritesNothingAndOtherKindsHideTheCheckBox) {
  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  HWND status = CreateWindowOfType("Status", WT_STATUS, 0);
  ASSERT_TRUE(query && status);
  std::string label;
  gOnChooser = [&](HWND dialog) {
    label = ItemText(dialog, IDC_FONT_DEFAULT_LABEL);
    Choose(dialog, "DejaVu Sans", 0, "12", false);
    Post(dialog, IDOK);
  };
  ChooseFontForWindow(query);
  EXPECT_EQ(label, "query/chat font");
  EXPECT_EQ(FindWindowByHandle(query)->fontFace, "DejaVu Sans");
  // Normal weight 400 plus 16 pixels, the height of 12 points.
  EXPECT_EQ(FindWindowByHandle(query)->fontSize, 416);
  EXPECT_EQ(Read("fquery"), "");

  // Both start as true, so the expectations fail if the chooser did not open or its callback did
  // not run.
  bool checkVisible = true, labelVisible = true;
  gOnChooser = [&](HWND dialog) {
    checkVisible = IsWindowVisible(GetDlgItem(dialog, IDC_FONT_DEFAULT));
    labelVisible = IsWindowVisible(GetDlgItem(dialog, IDC_FONT_DEFAULT_LABEL));
    Post(dialog, IDCANCEL);
  };
  ChooseFontForWindow(status);
  EXPECT_FALSE(checkVisible);
  EXPECT_FALSE(labelVisible);
}

TEST_F(FontChooser, CancelChangesNothing) {
  HWND channel = CreateWindowOfType("#chan", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  WindowInfo* record = FindWindowByHandle(channel);
  HFONT before = record->font;
  gOnChooser = [&](HWND dialog) {
    // Changes all the controls, the default box included, so that a Cancel that let anything
    // through would show in one of the checks below.
    Choose(dialog, "DejaVu Sans", 1, "20", true);
    Post(dialog, IDCANCEL);
  };
  std::string face = "FixedSys";
  int size = 12;
  EXPECT_EQ(ChooseWindowFont(channel, face, &size, WT_CHANNEL), 0);
  EXPECT_EQ(face, "FixedSys");
  EXPECT_EQ(size, 12);
  // Compares the handle itself: the window must keep the very same font object, not an equal new
  // one.
  EXPECT_EQ(record->font, before);
  EXPECT_EQ(record->fontFace, "FixedSys");
  EXPECT_EQ(Read("f#chan"), "");
  EXPECT_EQ(Read("fchannel"), "");
  EXPECT_EQ(gFontDefaultFlag, 0);
}

TEST_F(FontChooser, OnlyOneChooserOpensAtATime) {
  int nested = -1;
  gOnChooser = [&](HWND dialog) {
    std::string face = "FixedSys";
    int size = 12;
    // Called while the outer chooser is still open. It has to return 0 at once; a second modal
    // dialog would run this same callback again, and so on without end.
    nested = ChooseWindowFont(nullptr, face, &size, -1);
    Post(dialog, IDCANCEL);
  };
  std::string face = "FixedSys";
  int size = 12;
  EXPECT_EQ(ChooseWindowFont(nullptr, face, &size, -1), 0);
  EXPECT_EQ(nested, 0);

  // The chooser opens again once closed; the choice alone comes back, FixedSys as the installed family
  // that draws it (the one shown), 12 pixels.
  gOnChooser = [&](HWND dialog) { Post(dialog, IDOK); };
  EXPECT_EQ(ChooseWindowFont(nullptr, face, &size, -1), 1);
  EXPECT_EQ(face, "DejaVu Sans Mono");
  EXPECT_EQ(size, 412);
  // With no window and type -1 there is nothing to apply the choice to, so no key is written
  // either.
  EXPECT_EQ(Read("fstatus"), "");
}

TEST_F(FontChooser, UnknownFacesAndSizesOutsideTheLimitsAreRefused) {
  struct Case {
    const char* face;
    const char* points;
    const char* message;
  };
  const Case cases[] = {
      {"No Such Face", "10", "There is no font with that name.\nChoose a font from the list of fonts."},
      {"DejaVu Sans", "31", "Size must be between 5 and 30 points."},
      {"DejaVu Sans", "4", "Size must be between 5 and 30 points."},
      {"DejaVu Sans", "big", "Size must be a number."},
  };
  for (const Case& c : cases) {
    gBoxes.clear();
    bool stayedOpen = false;
    gOnChooser = [&](HWND dialog) {
      Choose(dialog, c.face, 0, c.points, false);
      // Sent, not posted, so that the refusal and its message box are over when the next line
      // looks whether the dialog is still there.
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
      stayedOpen = IsWindowVisible(dialog);
      Choose(dialog, "dejavu sans", 2, "30", false);  // any case of a listed face; Italic
      Post(dialog, IDOK);
    };
    std::string face = "FixedSys";
    int size = 12;
    ASSERT_EQ(ChooseWindowFont(nullptr, face, &size, -1), 1) << c.face << " " << c.points;
    EXPECT_TRUE(stayedOpen) << c.points;
    // One box means that the first OK was refused and the second accepted. That also shows 30 to
    // be inside the limits, while 31 is outside.
    ASSERT_EQ(gBoxes.size(), 1u) << c.points;
    EXPECT_EQ(gBoxes[0], c.message);
    EXPECT_EQ(face, "DejaVu Sans");
    // Normal weight 400 plus 40 pixels. The Italic style chosen above leaves no trace in this
    // number.
    EXPECT_EQ(size, 440);  // 30 points are 40 pixels
  }
}

TEST(ChooseFont, FillsTheLogFontAndPointSize) {
  LOGFONT font{};
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "DejaVu Serif");
  // A negative height is the height of the characters in pixels: 16 pixels are 12 points, the size
  // the dialog shows first.
  font.lfHeight = -16;
  font.lfWeight = FW_BOLD;
  font.lfItalic = 1;
  std::string initialFace;
  int initialStyle = -1;
  std::string initialSize;
  gOnChooser = [&](HWND dialog) {
    initialFace = ItemText(dialog, IDC_CHOOSER_FACE);
    initialStyle = static_cast<int>(SendDlgItemMessage(dialog, IDC_CHOOSER_STYLE, CB_GETCURSEL, 0, 0));
    initialSize = ItemText(dialog, IDC_CHOOSER_SIZE);
    SetDlgItemText(dialog, IDC_CHOOSER_SIZE, "15");
    Post(dialog, IDOK);
  };
  SetModalDialogObserver(ObserveDialog);
  CHOOSEFONT choice{};
  choice.lStructSize = sizeof choice;
  choice.lpLogFont = &font;
  // CF_INITTOLOGFONTSTRUCT makes the dialog start from the font filled in above; the first three
  // checks depend on it.
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  EXPECT_TRUE(ChooseFont(&choice));
  SetModalDialogObserver(nullptr);
  // This test has no fixture to tidy up after it, so it removes the callback itself.
  gOnChooser = nullptr;
  EXPECT_EQ(initialFace, "DejaVu Serif");
  EXPECT_EQ(initialStyle, 3);  // Bold Italic
  EXPECT_EQ(initialSize, "12");
  EXPECT_STREQ(font.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(font.lfHeight, -20);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 1);
  // The point size comes back in tenths, so 15 points are 150, and the height in the font is -20
  // pixels.
  EXPECT_EQ(choice.iPointSize, 150);
}

}  // namespace
