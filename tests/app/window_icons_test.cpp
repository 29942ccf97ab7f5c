// Wyst's own icons: the frame, each kind of text window and the program itself show the pictures built in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "core/window.h"
#include "platform/icondata.h"
#include "platform/internal.h"
#include "support/app_fixture.h"

namespace {

// Checks window icons by their pixels: the icon a window carries and the built-in picture with the
// expected number are both rendered here at 32 by 32 in one format, so that equal pictures compare
// equal. Built looks the picture up by number and ShownBy reads the icon from the window's outer
// widget. Both give a null image when they find nothing, so the test first asserts that the
// expected picture exists; otherwise two null images would match.
QImage Shown(const QIcon& icon) { return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); }

// The built-in picture of an icon number as an icon shows it (through a pixmap, as every icon goes).
QImage Built(int number) {
  for (int i = 0; i < kEmbeddedIconCount; ++i) {
    if (kEmbeddedIcons[i].number != number) continue;
    QPixmap picture;
    picture.loadFromData(kEmbeddedIcons[i].bytes, static_cast<unsigned>(kEmbeddedIcons[i].size), "PNG");
    return Shown(QIcon(picture));
  }
  return QImage();
}

QImage ShownBy(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && record->outer != nullptr ? Shown(record->outer->windowIcon()) : QImage();
}

class WindowIcons : public WystAppTest {};

TEST_F(WindowIcons, FrameAndEachKindOfWindowShowTheirOwn) {
  ASSERT_FALSE(Built(1).isNull()) << "no icon 1 built in";
  EXPECT_EQ(ShownBy(gMainWnd), Built(1)) << "the frame";
  EXPECT_EQ(Shown(QApplication::windowIcon()), Built(1)) << "the program";
  // WT_QUERY and WT_DCC occur several times with different icons. Only the title differs between
  // those calls, so "Send a.txt" must lead to 8 and "Get b.txt" to 9.
  struct Kind {
    const char* title;
    int type;
    int icon;
  } kinds[] = {
      {"Status Window", WT_STATUS, 4},   {"#wyst", WT_CHANNEL, 5},       {"bob", WT_QUERY, 6},
      {"Channels List", WT_CHANNEL_LIST, 7}, {"Send a.txt", WT_DCC, 8}, {"Get b.txt", WT_DCC, 9},
      {"Chat carol", WT_QUERY, 10},       {"Serving dave", WT_QUERY, 11}, {"Finger Window", WT_FINGER, 12},
      {"URL List", WT_URL_LIST, 13},      {"Notify List", WT_NOTIFY_LIST, 14}, {"Links List", WT_LINKS, 15},
  };
  for (const Kind& k : kinds) {
    // The status window already exists, so it is used as it is and the others are created.
    HWND window = k.type == WT_STATUS ? gStatusWnd : CreateWindowOfType(k.title, k.type, 0);
    ASSERT_NE(window, nullptr) << k.title;
    ASSERT_FALSE(Built(k.icon).isNull()) << "no icon " << k.icon << " built in";
    EXPECT_EQ(ShownBy(window), Built(k.icon)) << k.title;
  }
  // Saves the program's icon only when the variable names a folder, and has no bearing on the
  // result.
  if (const char* folder = std::getenv("WYST_SCREENSHOT"))
    Shown(QApplication::windowIcon()).save(QString::fromStdString(std::string(folder) + "/icon.png"));
}

}  // namespace
