// A channel window with its nick list's popup open; with WYST_SCREENSHOT naming a folder, a picture of the
// main window with the popup drawn where it stands is saved there.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/window.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

class PopupPicture : public WystAppTest {
 protected:
  void Prepare() override {
    WriteHomeFile("popups.ini",
                  "[lpopup]\nn0=Whois:/whois $1\nn1=Query:/query $1\nn2=-\nn3=Control\nn4=.Op:/mode # +o $1\n"
                  "n5=.Deop:/mode # -o $1\nn6=.Voice:/mode # +v $1\nn7=-\nn8=Slap:/me slaps $1 around\n");
  }
};

std::string gFolder;
int gItems = 0;

TEST_F(PopupPicture, NickListPopupOnAChannel) {
  ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  WindowInfo* record = FindWindowByHandle(channel);
  for (const char* nick : {"@alice", "+bob", "carol", "dave"}) {
    LRESULT at = SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick));
    SendMessage(record->listWnd, LB_SETITEMDATA, static_cast<WPARAM>(at), gColourListboxText);
  }
  SendMessage(record->listWnd, LB_SETSEL, TRUE, 1);
  PrintToWindow(channel, "* Now talking in #wyst", GetColourByName("Join text"));
  PrintToWindow(channel, "<alice> right-click a nick for its popup", 1);
  EXPECT_TRUE(RunUntilPainted(channel));
  const char* folder = std::getenv("WYST_SCREENSHOT");
  gFolder = folder != nullptr ? folder : "";
  gItems = 0;
  // The popup runs its own loop; the picture is taken from inside it, then the popup is closed.
  QTimer::singleShot(300, [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (popup == nullptr) return;
    gItems = static_cast<int>(popup->actions().size());
    if (!gFolder.empty()) {
      std::string base = gFolder + "/popup-base.png";
      if (GrabWindowPng(gMainWnd, base)) {
        QImage picture(QString::fromStdString(base));
        RECT frame = {0, 0, 0, 0};
        GetWindowRect(gMainWnd, &frame);
        POINT origin = {0, 0};
        ClientToScreen(gMainWnd, &origin);
        QPainter painter(&picture);
        painter.drawPixmap(popup->geometry().topLeft() - QPoint(origin.x, origin.y), popup->grab());
        painter.end();
        picture.save(QString::fromStdString(gFolder + "/nicklist-popup.png"), "PNG");
      }
    }
    popup->close();
  });
  RECT list = {0, 0, 0, 0};
  GetWindowRect(record->listWnd, &list);
  POINT at = {list.left + 20, list.top + 25};
  ScreenToClient(channel, &at);
  EXPECT_EQ(ShowWindowPopup(channel, MAKELPARAM(at.x, at.y)), 1);
  EXPECT_EQ(gItems, 6);  // Whois, Query, a separator, Control, a separator, Slap
  RunLoopFor(400);
}

}  // namespace
