// The menu bar as a user works it with the mouse and Escape: which popup each click opens.
#include "platform/internal.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace {

// Clicks through Qt mouse events on the toolkit's own menu bar, built for a window with three
// popups. The event loop runs briefly after each step, since popups open and close through queued
// work.
struct MenuBarClicks : ::testing::Test {
  HWND owner = nullptr;
  QMenuBar* bar = nullptr;
  void SetUp() override {
    WNDCLASS cls{};
    cls.lpfnWndProc = DefWindowProc;
    cls.lpszClassName = "menubarowner";
    RegisterClass(&cls);
    owner = CreateWindow("menubarowner", "menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr,
                         nullptr, nullptr);
    HMENU menu = CreateMenu();
    for (const char* name : {"&File", "&Edit", "&Window"}) {
      HMENU popup = CreatePopupMenu();
      AppendMenu(popup, MF_STRING, 20, "&Item");
      AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), name);
    }
    SetMenu(owner, menu);
    // The bar exists only once the window has its menu, and the short run lets the toolkit lay it
    // out before ClickTitle asks for the geometry of a title.
    bar = FrameMenuBar(FindWindowRecord(owner), false);
    RunMessagesFor(20);
  }
  void TearDown() override {
    // A popup left open would take the mouse events of the next test.
    if (QWidget* open = QApplication::activePopupWidget()) open->close();
    DestroyWindow(owner);
  }
  // Presses and releases at the centre of a title. An open popup takes all mouse input in Qt, even
  // over the bar, so the events go to it when there is one. The press may open or close a popup,
  // so the receiver and the local position are worked out again for the release, while the global
  // position stays the same.
  void ClickTitle(int index) {
    QRect place = bar->actionGeometry(bar->actions().at(index));
    QPointF at = place.center();
    QPointF global = bar->mapToGlobal(at);
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) target = bar;
    QPointF local = target->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    RunMessagesFor(20);
    target = QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget() : bar;
    local = target->mapFromGlobal(global);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    RunMessagesFor(20);
  }
  QString OpenTitle() {
    // Gives an empty title when no menu is open, which is how the test recognises a closed one.
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return open != nullptr ? open->title() : QString();
  }
};

TEST_F(MenuBarClicks, AfterEscapeOneClickOpensAnotherTitle) {
  ASSERT_NE(bar, nullptr);
  ClickTitle(0);
  ASSERT_EQ(OpenTitle(), "&File");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The assertion above guarantees an open popup, so the receiver isn't null.
  QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
  RunMessagesFor(20);
  ASSERT_EQ(OpenTitle(), "") << "Escape left the menu open";
  ClickTitle(1);
  EXPECT_EQ(OpenTitle(), "&Edit") << "the first click after Escape was swallowed";
}

}  // namespace
