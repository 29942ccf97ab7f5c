// Line list: the one container of the system, a doubly linked list of owned text lines.
#pragma once

#include <cstdint>

// A node keeps at most this many characters of its text; longer text is cut.
constexpr int LIST_TEXT_MAX = 690;

struct ListNode {
  std::int32_t aux1;  // aux1 to aux6 are defined by each use of the list
  std::int32_t aux2;
  std::int32_t aux3;
  std::int32_t aux4;
  std::int32_t aux5;
  std::int32_t value;  // given by the caller when the node was added
  std::int32_t aux6;
  char* text;  // own heap copy, NUL-terminated, at most LIST_TEXT_MAX characters
  void* link1;  // link1 to link5 are defined by each use; never read, followed or freed here
  void* link2;
  void* link3;
  void* link4;
  void* link5;
  ListNode* next;  // null at the tail
  ListNode* prev;  // the head's prev is the tail (itself in a one-node list)
};

// A list is held as its head node, null when empty. Every operation returns the head to keep.
using Linklist = ListNode*;

enum ListAddMode {
  LIST_APPEND = 0,
  LIST_SORTED = 1,       // by first character with A-Z folded to lower case, then CompareNoCase
  LIST_SORTED_CASE = 2,  // by first character as stored, then CompareNoCase
};

// The system's case-insensitive comparison: a-z folded to upper case, the first difference returned as
// the difference of the folded characters taken as signed 8-bit values (bytes from 128 up order first).
int CompareNoCase(const char* a, const char* b);

// Adds a copy of text (null reads as ""); null on allocation failure, reported with the tag "Linklist",
// the list then unchanged. The char* form also cuts the caller's own text at LIST_TEXT_MAX.
Linklist ListAdd(Linklist head, const char* text, ListAddMode mode, int value);
Linklist ListAdd(Linklist head, char* text, ListAddMode mode, int value);

// Puts a copy of text in front and returns it as the new head; with removeEqual, the first older node
// whose text equals it (CompareNoCase) is freed. Null on allocation failure, the list then unchanged.
Linklist ListPushFront(Linklist head, const char* text, int removeEqual, int value);
Linklist ListPushFront(Linklist head, char* text, int removeEqual, int value);

// A pool of nodes for a list that grows at its tail and loses nodes mostly at its head (a window's
// scrollback): each node and its text share one stretch of a large chunk, so adding a row allocates
// nothing until a chunk is full, and a chunk is freed when the last of its nodes is. Pooled nodes mix
// freely with others in every operation below; ListFree and the rest give them back to their chunk.
struct ListPoolChunk;
struct ListPool;
// The pool takes no more nodes; its chunks go as their nodes are freed.
void ListPoolRelease(ListPool* pool);

struct ListPool {
  ListPoolChunk* current = nullptr;  // where new nodes go
  ListPool() = default;
  ListPool(const ListPool&) = delete;
  ListPool& operator=(const ListPool&) = delete;
  ~ListPool() { ListPoolRelease(this); }
};

// Appends a copy of text (cut at LIST_TEXT_MAX) as a pooled node; null on allocation failure, reported
// as ListAdd does.
Linklist ListAppendPooled(Linklist head, ListPool* pool, const char* text, int value);

Linklist ListPopFront(Linklist head);
Linklist ListPopBack(Linklist head);
// node must belong to the list of head; a null node leaves the list as it is.
Linklist ListRemove(Linklist head, ListNode* node);
// Joins the whole of other before node (after the tail when node is null); other is no list afterwards.
Linklist ListSplice(Linklist head, ListNode* before, Linklist other);
Linklist ListMoveToFront(Linklist head, ListNode* node);
int ListCount(Linklist head);
void ListFree(Linklist head);

// Test hook: when 0 or more, that many node or text allocations succeed and the next gListFailCount
// (at least one) fail; then it turns itself off (-1) and gListFailCount is 1 again.
extern int gListFailAfter;
extern int gListFailCount;
