// The menu bar's script menu opened as a user opens it: filled when its title is clicked, its item run in
// the active window, and emptied again once the menu has closed.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/internal.h"
#include "platform/window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <string>

namespace {

class MenubarScriptMenu : public WystAppTest {
 protected:
  void Prepare() override { WriteHomeFile("popups.ini", "[bpopup]\nn0=Tools\nn1=Time:/echo menubar $1\nn2=-\nn3=Date:/echo date\n"); }
  void TearDown() override {
    if (QWidget* open = QApplication::activePopupWidget()) open->close();
    WystAppTest::TearDown();
  }
  QMenu* OpenTitle(const QString& title) {
    QMenuBar* bar = FrameMenuBar(FindWindowRecord(gMainWnd), false);
    if (bar == nullptr) return nullptr;
    for (QAction* action : bar->actions()) {
      if (action->text() != title) continue;
      QPointF at = bar->actionGeometry(action).center();
      QPointF global = bar->mapToGlobal(at);
      QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(bar, &press);
      RunLoopFor(50);
      return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    return nullptr;
  }
};

TEST_F(MenubarScriptMenu, OpeningTheTitleFillsTheMenuAndItsItemRuns) {
  ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  ASSERT_NE(gMenubarPopup, nullptr);
  EXPECT_EQ(GetMenuItemCount(gMenubarPopup), 0);  // built lazily
  HWND query = CreateWindowOfType("erin", WT_QUERY, 0);
  ActivateWindow(query);
  RunLoopFor(50);
  gActiveChild = query;  // what the activation sets once the toolkit has delivered it
  QMenu* open = OpenTitle("Tools");
  ASSERT_NE(open, nullptr);
  QAction* time = nullptr;
  QStringList texts;
  for (QAction* action : open->actions()) {
    texts << (action->isSeparator() ? QString("-") : action->text());
    if (action->text() == "Time") time = action;
  }
  EXPECT_EQ(texts, (QStringList{"Time", "-", "Date"}));
  EXPECT_EQ(gPopupKind, PK_MENUBAR);
  ASSERT_NE(time, nullptr);
  time->trigger();
  open->close();
  ASSERT_TRUE(RunLoopUntil([&] { return WindowText(query).find("menubar erin") != std::string::npos; }, 2000,
                           "the item's line in the query"))
      << WindowText(gStatusWnd) << "\nactive " << (gActiveChild == query) << " kind " << gPopupKind;
  // Emptied after the command, by the deferred clean-up.
  EXPECT_TRUE(RunLoopUntil([] { return GetMenuItemCount(gMenubarPopup) == 0 && gPopupKind == PK_NONE; }, 5000,
                           "the menu emptied after the command"));
}

}  // namespace
