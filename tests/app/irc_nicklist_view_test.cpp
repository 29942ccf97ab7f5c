// A channel's nick list box scrolled to its last page while joins, parts and nick changes arrive in one
// read, before the list is laid out again: the same nick stays at the top and the bar shows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "irc/irc.h"
#include "irc_fixture.h"
#include "platform/controls.h"
#include "platform/window.h"

namespace {

std::string ItemText(HWND box, int index) {
  char text[64] = "";
  if (SendMessage(box, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) < 0) return "<none>";
  return text;
}

int TopIndex(HWND box) { return static_cast<int>(SendMessage(box, LB_GETTOPINDEX, 0, 0)); }

// Lines handled one after another, as one read of the server hands them on, with no loop turn between.
void FeedTogether(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    char buffer[SERVER_LINE_MAX + 1];
    std::snprintf(buffer, sizeof buffer, "%s", line);
    gInServerLine = 1;
    HandleServerLine(buffer);
    gInServerLine = 0;
  }
}

TEST_F(IrcHandlers, NickListAtItsLastPageKeepsItsTopNickThroughChangesInOneRead) {
  std::string names;
  for (int i = 0; i < 60; ++i) names += "n" + std::to_string(100 + i) + " ";
  JoinChannel("#big", names.c_str());
  WindowInfo* window = Channel("#big");
  ASSERT_NE(window, nullptr);
  HWND box = window->listWnd;
  SendMessage(box, LB_SETTOPINDEX, 59, 0);
  DrainMessages();
  const int last = TopIndex(box);
  const int before = static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0));
  ASSERT_GT(last, 0) << "the list must be longer than its view";
  ASSERT_LT(last, before - 1);
  const std::string topNick = ItemText(box, last);

  // Two joins above the view (each moves the top down past the bar's range of the moment), a part above
  // it and a nick that moves from above it to the end: the same nick stays at the top.
  FeedTogether({":aaa!a@h JOIN :#big", ":aab!a@h JOIN :#big", ":n101!u@h PART #big", ":n102!u@h NICK :zz102"});
  int top = TopIndex(box);
  EXPECT_EQ(top, last);
  EXPECT_EQ(ItemText(box, top), topNick);
  EXPECT_EQ(GetScrollPos(box, SB_VERT), top) << "the view shows the top it answers";
  DrainMessages();
  EXPECT_EQ(TopIndex(box), top);
  EXPECT_EQ(GetScrollPos(box, SB_VERT), top);

  // The list has one nick more than at the start, so its last page now begins at last + 1. Three nicks
  // leaving from the bottom move that page up to last - 2, and the top follows it.
  const std::string twoAbove = ItemText(box, last - 2);
  FeedTogether({":n159!u@h PART #big", ":n158!u@h PART #big", ":n157!u@h PART #big"});
  EXPECT_EQ(TopIndex(box), last - 2);
  EXPECT_EQ(ItemText(box, TopIndex(box)), twoAbove);
  DrainMessages();
  EXPECT_EQ(TopIndex(box), last - 2);
  EXPECT_EQ(GetScrollPos(box, SB_VERT), last - 2);
}

}  // namespace
