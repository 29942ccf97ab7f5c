// The line list: links, sorted orders, the text cut and allocation failure.
#include "core/linelist.h"
#include "script/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks every link invariant and returns the texts in order.
std::vector<std::string> Texts(Linklist head) {
  std::vector<std::string> texts;
  if (head == nullptr) return texts;
  ListNode* last = head;
  for (ListNode* at = head; at != nullptr; at = at->next) {
    // The head is left out because its prev is the tail, whose next is null instead of leading
    // back to the head.
    if (at != head) {
      EXPECT_EQ(at->prev->next, at);
    }
    if (at->next != nullptr) {
      EXPECT_EQ(at->next->prev, at);
    }
    // No node has a null prev, not even a single one, which points to itself.
    EXPECT_NE(at->prev, nullptr);
    texts.push_back(at->text);
    last = at;
  }
  // The tail is reached through head->prev, so an operation that changes the last node must update
  // the head as well.
  EXPECT_EQ(head->prev, last) << "head's prev must be the tail";
  return texts;
}

// The head is replaced by each result, since a sorted add may put the new node in front.
Linklist Make(std::initializer_list<const char*> texts, ListAddMode mode = LIST_APPEND) {
  Linklist head = nullptr;
  for (const char* text : texts) head = ListAdd(head, text, mode, 0);
  return head;
}

using TextList = std::vector<std::string>;

}  // namespace

TEST(Linklist, FirstNodeInEveryModeLinksToItself) {
  for (ListAddMode mode : {LIST_APPEND, LIST_SORTED, LIST_SORTED_CASE}) {
    Linklist head = ListAdd(nullptr, "one", mode, 7);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->prev, head);
    EXPECT_EQ(head->next, nullptr);
    EXPECT_EQ(head->value, 7);
    // The OR is zero only when both fields are zero.
    EXPECT_EQ(head->aux1 | head->aux6, 0);
    EXPECT_EQ(head->link1, nullptr);
    ListFree(head);
  }
}

TEST(Linklist, SortedInsertion) {
  struct Case {
    ListAddMode mode;
    std::initializer_list<const char*> before;
    const char* added;
    TextList expected;
  };
  // An equal text goes behind the one already there, so "Bob" follows "bob". "_x" comes before
  // "ax" because '_' (0x5f) is below 'a' (0x61). It would be above 'A' (0x41), so first characters
  // are not ordered here by the upper-case folding that CompareNoCase uses. With LIST_SORTED_CASE
  // the raw codes count and 'B' precedes 'b'.
  const Case cases[] = {
      {LIST_SORTED, {"alice", "bob", "carol"}, "Bob", {"alice", "bob", "Bob", "carol"}},
      {LIST_SORTED, {"ax"}, "_x", {"_x", "ax"}},
      {LIST_SORTED, {"b", "c"}, "A", {"A", "b", "c"}},
      {LIST_SORTED, {"a"}, "zed", {"a", "zed"}},
      {LIST_SORTED_CASE, {"b"}, "B", {"B", "b"}},
      {LIST_SORTED_CASE, {"B", "b"}, "a", {"B", "a", "b"}},
      // First characters compare unsigned: a byte from 128 up goes after plain letters.
      {LIST_SORTED, {"a", "z"}, "\xe9t\xe9", {"a", "z", "\xe9t\xe9"}},
      // Equal first characters: the whole texts decide, high bytes below ASCII.
      {LIST_SORTED, {"ab"}, "a\xe9", {"a\xe9", "ab"}},
  };
  for (const Case& c : cases) {
    Linklist head = Make(c.before, c.mode);
    head = ListAdd(head, c.added, c.mode, 0);
    EXPECT_EQ(Texts(head), c.expected) << c.added;
    ListFree(head);
  }
}

// The three texts are equal without regard to case, so only the values 1, 2 and 3 show which node
// is where.
TEST(Linklist, EqualTextsKeepTheirOrder) {
  Linklist head = nullptr;
  head = ListAdd(head, "x", LIST_SORTED, 1);
  head = ListAdd(head, "X", LIST_SORTED, 2);
  head = ListAdd(head, "x", LIST_SORTED, 3);
  ASSERT_EQ(ListCount(head), 3);
  EXPECT_EQ(head->value, 1);
  EXPECT_EQ(head->next->value, 2);
  EXPECT_EQ(head->prev->value, 3);
  ListFree(head);
}

TEST(Linklist, CompareFoldsOnlyLettersAndSignsHighBytes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // "\xe9" sorts below "a" because the byte is negative as a signed char, the opposite of the
  // unsigned first-character rule in sorted insertion. "ab" is below "abc" because its ending zero
  // meets a letter.
  const Case cases[] = {
      {"Nick", "nICK", 0}, {"abc", "ABD", -1}, {"ab", "abc", -1}, {"\xe9", "a", -1},
      {"[", "a", 1},  // '[' is above 'A' once a-z are folded up
      {"", "", 0},
  };
  for (const Case& c : cases) {
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before comparing.
    int d = CompareNoCase(c.a, c.b);
    EXPECT_EQ((d > 0) - (d < 0), c.sign) << c.a << " / " << c.b;
  }
}

TEST(Linklist, LongTextIsCutAndTheCallersBufferWithIt) {
  // Room for the 700 characters and the ending zero, so that snprintf cuts nothing and the cut to
  // 690 comes from ListAdd.
  char buffer[701];
  std::string long700(700, 'q');
  std::snprintf(buffer, sizeof buffer, "%s", long700.c_str());
  Linklist head = ListAdd(nullptr, buffer, LIST_APPEND, 0);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(std::string(head->text).size(), 690u);
  // ListAdd shortens a writable buffer in place, so a caller that still needs the full text must
  // copy it first.
  EXPECT_EQ(std::string(buffer).size(), 690u);

  head = ListAdd(head, long700.c_str(), LIST_APPEND, 0);
  EXPECT_EQ(std::string(head->prev->text).size(), 690u);
  EXPECT_EQ(long700.size(), 700u);
  ListFree(head);
}

// "Three" matches "three" without regard to case and is the tail, so removing it must make "two"
// the new tail. The append that follows would go to the wrong place if head->prev still led to the
// removed node.
TEST(Linklist, PushFrontRemovingTheEqualTail) {
  Linklist head = Make({"one", "two", "Three"});
  head = ListPushFront(head, "three", 1, 0);
  EXPECT_EQ(Texts(head), (TextList{"three", "one", "two"}));
  head = ListAdd(head, "four", LIST_APPEND, 0);
  EXPECT_EQ(Texts(head), (TextList{"three", "one", "two", "four"}));
  ListFree(head);
}

TEST(Linklist, PushFrontRemovesAtMostOneOlderEqual) {
  Linklist head = Make({"a", "b", "A"});
  head = ListPushFront(head, "a", 1, 9);
  // The texts are the same as before the push: the old head "a" went and "A" stayed, as the search
  // stops at the first match. The value 9 proves that the head is the new node.
  EXPECT_EQ(Texts(head), (TextList{"a", "b", "A"}));
  EXPECT_EQ(head->value, 9);
  // With 0 as the third argument the older "b" is kept.
  head = ListPushFront(head, "b", 0, 0);
  EXPECT_EQ(Texts(head), (TextList{"b", "a", "b", "A"}));
  ListFree(head);

  // Asking for removal on an empty list is allowed and simply creates the first node.
  head = ListPushFront(nullptr, "solo", 1, 0);
  EXPECT_EQ(Texts(head), (TextList{"solo"}));
  ListFree(head);
}

TEST(Linklist, PopAndRemove) {
  // Taking the last node from either end returns null, which is the empty list.
  EXPECT_EQ(ListPopFront(ListAdd(nullptr, "x", LIST_APPEND, 0)), nullptr);
  EXPECT_EQ(ListPopBack(ListAdd(nullptr, "x", LIST_APPEND, 0)), nullptr);
  EXPECT_EQ(ListPopFront(nullptr), nullptr);
  EXPECT_EQ(ListRemove(nullptr, nullptr), nullptr);

  Linklist head = Make({"a", "b", "c", "d"});
  head = ListPopBack(head);
  EXPECT_EQ(Texts(head), (TextList{"a", "b", "c"}));
  // Removing the head returns its successor, which must take over the link to the tail, "c".
  head = ListRemove(head, head);
  EXPECT_EQ(Texts(head), (TextList{"b", "c"}));
  EXPECT_EQ(head->prev->text, std::string("c"));
  head = ListAdd(head, "e", LIST_APPEND, 0);
  // The rest removes a middle node and then the tail, so with the head above each position in the
  // list is tried.
  head = ListRemove(head, head->next);
  EXPECT_EQ(Texts(head), (TextList{"b", "e"}));
  head = ListRemove(head, head->prev);
  EXPECT_EQ(Texts(head), (TextList{"b"}));
  // A null node leaves the list as it is.
  EXPECT_EQ(ListRemove(head, nullptr), head);
  head = ListPopFront(head);
  EXPECT_EQ(head, nullptr);
}

TEST(Linklist, Splice) {
  struct Case {
    int before;  // index into the first list, -1 for none
    TextList expected;
  };
  const Case cases[] = {
      {-1, {"a", "b", "c", "x", "y"}},
      {0, {"x", "y", "a", "b", "c"}},
      {2, {"a", "b", "x", "y", "c"}},
  };
  for (const Case& c : cases) {
    Linklist head = Make({"a", "b", "c"});
    // A null position means the end of the list, which is how index -1 is passed on.
    ListNode* before = nullptr;
    if (c.before >= 0) {
      before = head;
      for (int i = 0; i < c.before; ++i) before = before->next;
    }
    // The nodes of the second list become part of the first, so the single ListFree below releases
    // them too and the second head must not be freed separately.
    head = ListSplice(head, before, Make({"x", "y"}));
    EXPECT_EQ(Texts(head), c.expected);
    // An append finds a stale tail link, which matters most when x and y were spliced in at the
    // end.
    head = ListAdd(head, "z", LIST_APPEND, 0);
    EXPECT_EQ(Texts(head).back(), "z");
    ListFree(head);
  }
  Linklist other = Make({"x"});
  // When one side is empty the other comes back unchanged, so both calls return the same list and
  // it is freed once.
  EXPECT_EQ(ListSplice(nullptr, nullptr, other), other);
  EXPECT_EQ(ListSplice(other, nullptr, nullptr), other);
  ListFree(other);
}

TEST(Linklist, MoveToFront) {
  Linklist head = Make({"a", "b", "c"});
  // The tail moves first, so "b" becomes the last node and its next must be null. Then "b" moves
  // from the end of c, a, b, and last "c" from the middle of b, c, a.
  head = ListMoveToFront(head, head->prev);
  EXPECT_EQ(Texts(head), (TextList{"c", "a", "b"}));
  EXPECT_EQ(head->prev->next, nullptr);
  head = ListMoveToFront(head, head->next->next);
  EXPECT_EQ(Texts(head), (TextList{"b", "c", "a"}));
  head = ListMoveToFront(head, head->next);
  EXPECT_EQ(Texts(head), (TextList{"c", "b", "a"}));
  // Moving the head itself or a null node changes nothing.
  EXPECT_EQ(ListMoveToFront(head, head), head);
  EXPECT_EQ(ListMoveToFront(head, nullptr), head);
  EXPECT_EQ(ListCount(head), 3);
  ListFree(head);
  EXPECT_EQ(ListCount(nullptr), 0);
  ListFree(nullptr);
}

TEST(Linklist, AllocationFailureLeavesTheListAndReports) {
  Linklist head = Make({"a", "b"});
  // gListFailAfter is the number of allocations that still succeed: 0 stops the node, 1 lets the
  // node through and stops its text.
  for (int succeeding : {0, 1}) {  // the node fails, then its text copy
    gScriptError[0] = '\0';
    gListFailAfter = succeeding;
    // The null result must not be stored in head, since the old list is still alive and would be
    // lost.
    EXPECT_EQ(ListAdd(head, "c", LIST_SORTED, 0), nullptr);
    EXPECT_STREQ(gScriptError, "* Error allocating 'Linklist' memory");
    gListFailAfter = succeeding;
    // The older "a" must survive, so the push may remove it only once the new node is complete.
    EXPECT_EQ(ListPushFront(head, "a", 1, 0), nullptr);
    EXPECT_EQ(Texts(head), (TextList{"a", "b"}));
  }
  // The hook ends at -1 after it has fired, so it has to be set before each call that should fail.
  EXPECT_EQ(gListFailAfter, -1);
  ListFree(head);
}

// Pooled nodes span many chunks, mix with heap nodes, and leave in any order; the sanitizer build
// catches a chunk freed while a node still lives in it, or one never freed.
TEST(Linklist, PooledNodesMixWithHeapNodesAndLeaveInAnyOrder) {
  Linklist head = nullptr;
  std::vector<std::string> expected;
  {
    ListPool pool;
    for (int i = 0; i < 3000; ++i) {
      // Lengths run from one character to about 800, so some texts fit as they are and others are
      // cut at LIST_TEXT_MAX.
      std::string text = std::to_string(i) + std::string(static_cast<std::size_t>(i % 800), 'x');
      // Each fifth node, starting with the first, comes from the heap, so both kinds are
      // neighbours in one list.
      head = i % 5 == 0 ? ListAdd(head, text.c_str(), LIST_APPEND, i) : ListAppendPooled(head, &pool, text.c_str(), i);
      ASSERT_NE(head, nullptr);
      expected.push_back(text.substr(0, LIST_TEXT_MAX));
    }
    EXPECT_EQ(Texts(head), expected);
    EXPECT_EQ(head->prev->value, 2999);
    for (int i = 0; i < 1000; ++i) {  // the oldest go, as a scrollback is trimmed
      head = ListPopFront(head);
      expected.erase(expected.begin());
    }
    // Once the next node is removed, the step to at->next lands on the one after it, so the nodes
    // at even positions stay and the head never changes.
    for (ListNode* at = head; at != nullptr && at->next != nullptr; at = at->next) {
      ListNode* gone = at->next;  // every other node from the middle
      head = ListRemove(head, gone);
    }
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < expected.size(); i += 2) kept.push_back(expected[i]);
    EXPECT_EQ(Texts(head), kept);
  }  // the pool goes first: its current chunk stays until its last node is freed
  ListFree(head);
}

// Here the list is freed while the pool still exists, the reverse of the order in the test above.
TEST(Linklist, PooledAppendHonoursTheFailureHook) {
  ListPool pool;
  Linklist head = ListAppendPooled(nullptr, &pool, "kept", 0);
  gListFailAfter = 0;
  // The failed append is not assigned to head, which still owns the "kept" node.
  EXPECT_EQ(ListAppendPooled(head, &pool, "lost", 0), nullptr);
  EXPECT_EQ(Texts(head), TextList{"kept"});
  ListFree(head);
}
