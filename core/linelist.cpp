// Line list: the one container of the system, a doubly linked list of owned text lines.
#include "core/linelist.h"

#include "core/window.h"
#include "script/errors.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Keeps text lines in a list that is linked in a ring backwards but not forwards: the head's prev
// is the tail, while the tail's next is null. This gives the tail without a walk, and every change
// to a list has to restore both ends. Nodes come either from two heap blocks, node and text, or
// from a pool's chunk, and FreeNode tells which, so callers can mix them. Functions that change a
// list return its head, which may differ from the one passed in. Adding functions return null on
// failure, so the old head must be kept until the result is tested.
int gListFailAfter = -1;
int gListFailCount = 1;

// Set while an allocation failure is being reported: the report prints, and printing adds rows to a
// list, so a second failure inside it must not report again.
static bool gListReporting = false;

// Whether the test hook fails this allocation.
static bool AllocationFails() {
  // With gListFailAfter 1 and gListFailCount 2, the first call succeeds, the second and third
  // fail, and the third also resets both values.
  if (gListFailAfter > 0) {
    --gListFailAfter;
  } else if (gListFailAfter == 0) {
    if (--gListFailCount <= 0) {
      gListFailAfter = -1;
      gListFailCount = 1;
    }
    return true;
  }
  return false;
}

// Zeroed memory is relied on: it makes a new node's next null and clears its aux and link fields.
static void* ListAlloc(std::size_t size) { return AllocationFails() ? nullptr : std::calloc(1, size); }

static void ReportListFailure() {
  if (gListReporting) return;
  gListReporting = true;
  ReportCommandError(gStatusWnd, nullptr, "Linklist", CE_NO_MEMORY);
  gListReporting = false;
}

static int FoldUpper(char c) {
  // Signed on purpose: byte 0xE4 becomes -28 and so orders before all ASCII characters.
  int s = static_cast<signed char>(c);
  return (s >= 'a' && s <= 'z') ? s - ('a' - 'A') : s;
}

int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int d = FoldUpper(*a) - FoldUpper(*b);
    // A zero difference at the end of a means b has ended too. For "ab" and "abc" the result is 0
    // - 67 = -67, so the shorter text comes first.
    if (d != 0 || *a == '\0') return d;
  }
}

// Unsigned, unlike CompareNoCase, and folded to lower case instead of upper. So '_' (95) sorts
// before 'a' (97) as a first character, though CompareNoCase puts it after 'A' (65).
static unsigned char FirstKey(const char* text, ListAddMode mode) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (mode == LIST_SORTED && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
  return c;
}

constexpr std::size_t kPoolChunkSize = 64 * 1024;

// Each pooled node is laid out as [its chunk][the node][its text, NUL, padding to a pointer's alignment].
struct ListPoolChunk {
  std::size_t used;  // bytes of stretch[] handed out
  int live;          // nodes not freed yet
  bool retired;      // no longer a pool's current chunk: freed with its last node
  // Marks where the space begins; the chunk is allocated at kPoolChunkSize, so the array runs far
  // past its declared length.
  alignas(std::max_align_t) unsigned char stretch[1];
};

constexpr std::size_t kPoolStretchSize = kPoolChunkSize - offsetof(ListPoolChunk, stretch);

static std::size_t PooledSize(std::size_t length) {
  std::size_t size = sizeof(ListPoolChunk*) + sizeof(ListNode) + length + 1;
  // Rounds up so that the next node in the chunk starts aligned. With 8-byte pointers, a 96-byte
  // node and 16-byte alignment, a text of 10 needs 8 + 96 + 11 = 115 bytes and takes 128.
  return (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}

// A pooled node's text starts right after the node. A node from ListAlloc never has its text there: the
// heap puts its own header before every block it hands out.
static bool IsPooled(const ListNode* node) { return node->text == reinterpret_cast<const char*>(node + 1); }

// Valid for pooled nodes alone; in front of any other node lies memory that is not ours.
static ListPoolChunk*& ChunkOf(ListNode* node) { return reinterpret_cast<ListPoolChunk**>(node)[-1]; }

static void RetireChunk(ListPoolChunk* chunk) {
  // With nodes still alive the chunk stays, and FreeNode frees it with the last of them.
  chunk->retired = true;
  if (chunk->live == 0) std::free(chunk);
}

static void FreeNode(ListNode* node) {
  // The test rests on the text pointer, so a pooled node's text must not be pointed elsewhere: the
  // node would be taken for a heap block and freed from inside its chunk.
  if (!IsPooled(node)) {
    std::free(node->text);
    std::free(node);
    return;
  }
  ListPoolChunk* chunk = ChunkOf(node);
  if (--chunk->live > 0) return;
  if (chunk->retired)
    std::free(chunk);
  else
    chunk->used = 0;  // the current chunk, emptied: its space is handed out again
}

// Links a new node (its next null) after the tail; the list's head.
static Linklist LinkAtTail(Linklist head, ListNode* node) {
  if (head == nullptr) {
    node->prev = node;
    return node;
  }
  ListNode* tail = head->prev;
  tail->next = node;
  node->prev = tail;
  head->prev = node;
  return head;
}

static ListNode* PooledNode(ListPool* pool, std::size_t length) {
  std::size_t size = PooledSize(length);
  ListPoolChunk* chunk = pool->current;
  // A node with the longest text is far smaller than a chunk, so a fresh chunk is sure to have
  // room.
  if (chunk == nullptr || chunk->used + size > kPoolStretchSize) {
    auto* fresh = static_cast<ListPoolChunk*>(std::malloc(kPoolChunkSize));
    if (fresh == nullptr) return nullptr;
    fresh->used = 0;
    fresh->live = 0;
    fresh->retired = false;
    // Done after the new chunk has been obtained, so a failed allocation leaves the pool as it
    // was.
    if (chunk != nullptr) RetireChunk(chunk);
    pool->current = chunk = fresh;
  }
  unsigned char* at = chunk->stretch + chunk->used;
  chunk->used += size;
  ++chunk->live;
  *reinterpret_cast<ListPoolChunk**>(at) = chunk;
  auto* node = reinterpret_cast<ListNode*>(at + sizeof(ListPoolChunk*));
  // Needed because malloc does not clear, and a reused chunk still holds old nodes.
  std::memset(node, 0, sizeof(ListNode));
  node->text = reinterpret_cast<char*>(node + 1);
  return node;
}

Linklist ListAppendPooled(Linklist head, ListPool* pool, const char* text, int value) {
  if (text == nullptr) text = "";
  std::size_t length = strnlen(text, LIST_TEXT_MAX);
  ListNode* node = AllocationFails() ? nullptr : PooledNode(pool, length);
  if (node == nullptr) {
    ReportListFailure();
    return nullptr;
  }
  std::memcpy(node->text, text, length);
  node->text[length] = '\0';
  node->value = value;
  return LinkAtTail(head, node);
}

void ListPoolRelease(ListPool* pool) {
  if (pool->current != nullptr) RetireChunk(pool->current);
  // Lets the destructor run after an explicit release without retiring the chunk twice.
  pool->current = nullptr;
}

static Linklist AddNode(Linklist head, const char* text, ListAddMode mode, int value) {
  if (text == nullptr) text = "";
  std::size_t length = strnlen(text, LIST_TEXT_MAX);
  ListNode* node = static_cast<ListNode*>(ListAlloc(sizeof(ListNode)));
  char* copy = node != nullptr ? static_cast<char*>(ListAlloc(length + 2)) : nullptr;
  // Covers both failures: the node is either null, which free accepts, or has no text yet.
  if (copy == nullptr) {
    std::free(node);
    ReportListFailure();
    return nullptr;
  }
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  node->text = copy;
  node->value = value;

  if (head == nullptr) return LinkAtTail(head, node);
  ListNode* before = nullptr;
  if (mode != LIST_APPEND) {
    unsigned char key = FirstKey(copy, mode);
    for (ListNode* at = head; at != nullptr; at = at->next) {
      unsigned char atKey = FirstKey(at->text, mode);
      // Stops at the first node that sorts after the new one, so equal texts keep their order of
      // arrival: "b" added to "a", "B", "c" lands between "B" and "c".
      if (key < atKey || (key == atKey && CompareNoCase(copy, at->text) < 0)) {
        before = at;
        break;
      }
    }
  }
  if (before == nullptr) return LinkAtTail(head, node);
  node->next = before;
  node->prev = before->prev;
  // Before the head, prev is the tail, whose next must stay null, so the forward link is not
  // written here.
  if (before == head) {
    before->prev = node;
    return node;
  }
  before->prev->next = node;
  before->prev = node;
  return head;
}

Linklist ListAdd(Linklist head, const char* text, ListAddMode mode, int value) {
  return AddNode(head, text, mode, value);
}

Linklist ListAdd(Linklist head, char* text, ListAddMode mode, int value) {
  // Looks at 691 characters at most: a text of 690 is left alone, a longer one is cut in the
  // caller's buffer.
  if (text != nullptr && strnlen(text, LIST_TEXT_MAX + 1) > static_cast<std::size_t>(LIST_TEXT_MAX)) {
    text[LIST_TEXT_MAX] = '\0';
  }
  return AddNode(head, text, mode, value);
}

static Linklist PushFront(Linklist head, ListNode* node, int removeEqual) {
  if (head == nullptr) return node;
  node->next = head;
  node->prev = head->prev;
  head->prev = node;
  if (!removeEqual) return node;
  // Starts at the old head, so the new node cannot match itself.
  for (ListNode* at = head; at != nullptr; at = at->next) {
    if (CompareNoCase(at->text, node->text) == 0) return ListRemove(node, at);
  }
  return node;
}

Linklist ListPushFront(Linklist head, const char* text, int removeEqual, int value) {
  ListNode* node = ListAdd(nullptr, text, LIST_APPEND, value);
  return node != nullptr ? PushFront(head, node, removeEqual) : nullptr;
}

Linklist ListPushFront(Linklist head, char* text, int removeEqual, int value) {
  ListNode* node = ListAdd(nullptr, text, LIST_APPEND, value);
  return node != nullptr ? PushFront(head, node, removeEqual) : nullptr;
}

Linklist ListPopFront(Linklist head) {
  if (head == nullptr) return nullptr;
  ListNode* second = head->next;
  // Hands the tail pointer on to the new head. With two nodes, that makes the remaining one its
  // own prev.
  if (second != nullptr) second->prev = head->prev;
  FreeNode(head);
  return second;
}

Linklist ListPopBack(Linklist head) {
  if (head == nullptr) return nullptr;
  ListNode* tail = head->prev;
  if (tail == head) {
    FreeNode(head);
    return nullptr;
  }
  ListNode* last = tail->prev;
  last->next = nullptr;
  head->prev = last;
  FreeNode(tail);
  return head;
}

Linklist ListRemove(Linklist head, ListNode* node) {
  if (head == nullptr) return nullptr;
  if (node == nullptr) return head;
  // Both ends go to the pop functions, because the plain unlinking below needs a real neighbour on
  // either side.
  if (node == head) return ListPopFront(head);
  if (node == head->prev) return ListPopBack(head);
  node->prev->next = node->next;
  node->next->prev = node->prev;
  FreeNode(node);
  return head;
}

Linklist ListSplice(Linklist head, ListNode* before, Linklist other) {
  if (other == nullptr) return head;
  if (head == nullptr) return other;
  // Read first, since other's prev is overwritten when it stops being a head.
  ListNode* otherTail = other->prev;
  if (before == nullptr) {
    ListNode* tail = head->prev;
    tail->next = other;
    other->prev = tail;
    head->prev = otherTail;
    return head;
  }
  if (before == head) {
    other->prev = head->prev;
    otherTail->next = head;
    head->prev = otherTail;
    return other;
  }
  ListNode* after = before->prev;
  after->next = other;
  other->prev = after;
  otherTail->next = before;
  before->prev = otherTail;
  return head;
}

Linklist ListMoveToFront(Linklist head, ListNode* node) {
  if (node == nullptr || node == head) return head;
  ListNode* tail = head->prev;
  // The tail's predecessor becomes the new tail. In a list of A and B, moving B leaves A with a
  // null next and B as its prev.
  if (node == tail) {
    ListNode* last = node->prev;
    last->next = nullptr;
    node->prev = last;  // the new tail
  } else {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->prev = tail;
  }
  node->next = head;
  head->prev = node;
  return node;
}

int ListCount(Linklist head) {
  int count = 0;
  for (ListNode* at = head; at != nullptr; at = at->next) ++count;
  return count;
}

// The caller's own pointer still holds the old address afterwards and must be reset.
void ListFree(Linklist head) {
  while (head != nullptr) {
    ListNode* next = head->next;
    FreeNode(head);
    head = next;
  }
}
