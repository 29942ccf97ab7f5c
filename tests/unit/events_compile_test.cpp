// The script line compiler: each line's class, key and flags, the chains, groups and old event names.
#include <gtest/gtest.h>

#include "commands/remote.h"
#include "core/linelist.h"

#include <string>
#include <vector>

namespace {

// Builds the whole list before compiling, since blocks and groups reach over several lines. The
// caller owns the returned list and frees it with ListFree.
Linklist Compile(const std::vector<std::string>& lines) {
  Linklist list = nullptr;
  for (const std::string& line : lines) list = ListAdd(list, line.c_str(), LIST_APPEND, 0);
  CompileScript(list);
  return list;
}

// The index must lie within the list, as the walk does not test for its end.
ListNode* At(Linklist list, int index) {
  while (index-- > 0) list = list->next;
  return list;
}

// Compares node addresses, not texts, so equal lines stay distinct; a node from elsewhere gives
// -1.
int IndexOf(Linklist list, const ListNode* line) {
  int index = 0;
  for (ListNode* node = list; node != nullptr; node = node->next, ++index) {
    if (node == line) return index;
  }
  return -1;
}

// The indexes a chain links after the first line.
std::vector<int> Chain(Linklist list, ListNode* (*next)(const ListNode*)) {
  // The walk begins with the head's successor in the chain, so the head itself is not listed even
  // when it is an event line.
  std::vector<int> indexes;
  for (ListNode* line = next(list); line != nullptr; line = next(line)) indexes.push_back(IndexOf(list, line));
  return indexes;
}

TEST(EventsCompile, ClassKeyAndFlagsOfEachLine) {
  struct Case {
    const char* line;
    int cls;
    int key;
    int keyPosition;
    int preDisplay;
    const char* text;  // after rewriting, when it changes
  };
  // A raw line's key is its number, or 0 for "*" or a word. An event's key is a capital letter of
  // its name: "text" gives T, while "sockread" gives R from position 4, past "sock". A "^" before
  // the level sets the pre-display flag. Old names such as queryclose are rewritten first, so
  // their key comes from the new name, here C for close.
  const Case cases[] = {
      {"raw 332:*:/echo topic", SLC_RAW, 332, 0, 0, nullptr},
      {"raw *:*:/echo any", SLC_RAW, 0, 0, 0, nullptr},
      {"raw word:*:/echo", SLC_RAW, 0, 0, 0, nullptr},
      {"  ON 1:text:*:#:/echo", SLC_ON, 'T', 0, 0, nullptr},
      {"on me:^5:JOIN:#:/echo", SLC_ON, 'J', 0, 1, nullptr},
      {"on 1:*:/echo every event", SLC_ON, 0, 0, 0, nullptr},
      {"on 1:sockread:name:/echo", SLC_ON, 'R', 4, 0, nullptr},
      {"on 1:SERVEROP:#:/echo", SLC_ON, 'S', 0, 0, nullptr},
      {"ctcp ^1:PING:/halt", SLC_CTCP, 'P', 0, 1, nullptr},
      {"on 1:queryclose:/echo bye", SLC_ON, 'C', 0, 0, "on 1:close:?:/echo bye"},
      {"on 1:servopen:/echo hi", SLC_ON, 'O', 0, 0, "on 1:open:!:/echo hi"},
      {"on 1:chatopen:/msg =$nick hi", SLC_ON, 'O', 0, 0, "on 1:open:=:/msg =$nick hi"},
      {"alias -l hello /echo hi", SLC_ALIAS, 0, 0, 0, nullptr},
      {"menu status {", SLC_MENU, 0, 0, 0, nullptr},
      {"#name", SLC_OTHER, 0, 0, 0, nullptr},
      {"#name maybe", SLC_OTHER, 0, 0, 0, nullptr},
      {"/echo a command", SLC_OTHER, 0, 0, 0, nullptr},
      {"; a comment", SLC_NONE, 0, 0, 0, nullptr},
      {"rem a comment", SLC_NONE, 0, 0, 0, nullptr},
      {"remark", SLC_OTHER, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // A comment line takes index 0, so the line under test is not the head from which the chains
    // start.
    Linklist list = Compile({"; first", c.line});
    ListNode* line = At(list, 1);
    EXPECT_EQ(line->value, c.cls) << c.line;
    EXPECT_EQ(LineKey(line), c.key) << c.line;
    EXPECT_EQ(LineKeyPosition(line), c.keyPosition) << c.line;
    EXPECT_EQ(LinePreDisplay(line), c.preDisplay) << c.line;
    // A null text in the table means that compiling must leave the line as written.
    EXPECT_EQ(std::string(line->text), c.text != nullptr ? c.text : c.line);
    ListFree(list);
  }
}

TEST(EventsCompile, BlocksGroupsAndChains) {
  Linklist list = Compile({
      "on 1:JOIN:#:{",           // 0
      "  on 1:TEXT:*:#:/echo",   // 1 inside the block
      "}",                       // 2
      "#a off",                  // 3
      "on ^1:TEXT:*:#:/echo",    // 4 disabled
      "#b on",                   // 5 a group start inside a: no class, enables what follows
      "on 1:sockopen:*:/echo",   // 6
      "#a end",                  // 7
      "menu nicklist {",         // 8
      "}",                       // 9
      "",                        // 10
      "#c off",                  // 11
      "raw 1:*:/echo",           // 12 disabled to the end
  });
  EXPECT_EQ(At(list, 0)->value, SLC_ON);
  EXPECT_EQ(At(list, 1)->value, SLC_NONE);
  EXPECT_EQ(LineKey(At(list, 1)), 0);
  EXPECT_EQ(At(list, 3)->value, SLC_GROUP_OFF);
  EXPECT_EQ(At(list, 5)->value, SLC_NONE);
  EXPECT_EQ(At(list, 7)->value, SLC_GROUP_END);
  std::vector<int> enabled;
  for (ListNode* line = list; line != nullptr; line = line->next) enabled.push_back(LineEnabled(line));
  EXPECT_EQ(enabled, (std::vector<int>{1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(Chain(list, NextInEventChain), (std::vector<int>{3, 4, 5, 6, 7, 8, 11, 12}));
  EXPECT_EQ(Chain(list, NextInGroupChain), (std::vector<int>{3, 5, 7, 11}));
  EXPECT_EQ(Chain(list, NextInSocketChain), (std::vector<int>{6}));
  EXPECT_EQ(Chain(list, NextInMenuChain), (std::vector<int>{8}));
  EXPECT_EQ(Chain(list, NextInPreDisplayChain), (std::vector<int>{4}));
  ListFree(list);
}

TEST(EventsCompile, GroupLines) {
  struct Case {
    const char* line;
    const char* openBefore;
    int result;
    const char* openAfter;
  };
  // The second argument holds the open group's name and is updated by the call. An end line closes
  // the group only if the names match, ignoring case: "#b end" is still classed as an end but
  // leaves "#a" open. A start inside an open group gets no class, and a name without on, off or
  // end is an ordinary line.
  const Case cases[] = {
      {"#a on", "", SLC_GROUP_ON, "#a"},
      {"#a OFF", "", SLC_GROUP_OFF, "#a"},
      {"#a end", "#A", SLC_GROUP_END, ""},
      {"#b end", "#a", SLC_GROUP_END, "#a"},
      {"#b on", "#a", SLC_NONE, "#a"},
      {"#a", "", SLC_OTHER, ""},
      {"#a   ", "", SLC_OTHER, ""},
      {"#a other", "", SLC_OTHER, ""},
  };
  for (const Case& c : cases) {
    std::string open = c.openBefore;
    // ParseGroupLine takes writable text, so it is given a copy rather than the literal.
    std::string copy = c.line;
    EXPECT_EQ(ParseGroupLine(copy.data(), open), c.result) << c.line;
    EXPECT_EQ(open, c.openAfter) << c.line;
  }
  std::string open;
  std::string longName = "#" + std::string(120, 'g') + " on";
  ParseGroupLine(longName.data(), open);
  // The 121 characters of the name, its "#" included, are cut to 90.
  EXPECT_EQ(open.size(), 90u);
}

TEST(EventsCompile, VariableLinesAreMarkedByTheirLetter) {
  Linklist list = nullptr;
  // The lines start with the value 9, so the 0 expected for the middle one shows that indexing
  // resets lines which are no variables. Letters are stored small: "%Count" gives c.
  for (const char* line : {"%Count 3", "no variable", "%z"}) list = ListAdd(list, line, LIST_APPEND, 9);
  IndexVariableLines(list);
  EXPECT_EQ(At(list, 0)->value, 'c');
  EXPECT_EQ(At(list, 1)->value, 0);
  EXPECT_EQ(At(list, 2)->value, 'z');
  ListFree(list);
}

}  // namespace
