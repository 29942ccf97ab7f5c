// Nick list order: a channel's nick list indexed by nick (a hash table) and by place (the entries in
// blocks), so that finding a nick, its line index or the place a nick goes does not walk the list.
#include "irc/nickorder.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "core/linelist.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/blockstarts.h"

namespace {

unsigned char Fold(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
}

// Nicks as CompareNoCase compares them: only A-Z and a-z folded.
std::uint32_t HashNick(const char* nick) {
  std::uint64_t hash = 14695981039346656037ull;
  for (; *nick; ++nick) hash = (hash ^ Fold(*nick)) * 1099511628211ull;
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool SameNick(const char* a, const char* b) {
  for (; *a && Fold(*a) == Fold(*b); ++a, ++b) {
  }
  return *a == '\0' && *b == '\0';
}

ListNode sRemovedMark{};  // the node of a cell whose entry was removed

// The entries by nick: open addressing with linear probing, at most half the cells taken, so that a
// look-up reads one or two cells and the node's nick only when the hashes agree.
class NickTable {
 public:
  ListNode* find(const char* nick) const {
    if (cells_.empty()) return nullptr;
    std::uint32_t hash = HashNick(nick);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      const Cell& cell = cells_[at];
      if (!cell.node) return nullptr;
      if (cell.node != &sRemovedMark && cell.hash == hash && SameNick(cell.node->text, nick)) return cell.node;
    }
  }
  // False when the nick is there already.
  bool add(ListNode* node) {
    if ((taken_ + removed_ + 1) * 2 > cells_.size()) grow();
    std::uint32_t hash = HashNick(node->text);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      Cell& cell = cells_[at];
      if (!cell.node) {
        cell = Cell{hash, node};
        ++taken_;
        return true;
      }
      if (cell.node != &sRemovedMark && cell.hash == hash && SameNick(cell.node->text, node->text)) return false;
    }
  }
  void remove(ListNode* node) {
    if (cells_.empty()) return;
    std::uint32_t hash = HashNick(node->text);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      Cell& cell = cells_[at];
      if (!cell.node) return;
      if (cell.node == node) {
        cell.node = &sRemovedMark;
        --taken_;
        ++removed_;
        return;
      }
    }
  }
  void clear() {
    cells_.clear();
    taken_ = removed_ = 0;
  }
  // The cell that a look-up of the nick reads first, asked of the memory ahead of it.
  void prefetch(const char* nick) const {
    if (!cells_.empty()) __builtin_prefetch(&cells_[HashNick(nick) & mask()], 1);
  }

 private:
  struct Cell {
    std::uint32_t hash;
    ListNode* node;  // null: never taken
  };
  std::size_t mask() const { return cells_.size() - 1; }
  // Twice the cells for the entries there (removed cells are dropped on the way).
  void grow() {
    std::vector<Cell> old;
    old.swap(cells_);
    std::size_t size = 16;
    while (size < (taken_ + 1) * 4) size *= 2;
    cells_.assign(size, Cell{0, nullptr});
    for (const Cell& cell : old) {
      if (!cell.node || cell.node == &sRemovedMark) continue;
      std::size_t at = cell.hash & mask();
      while (cells_[at].node) at = (at + 1) & mask();
      cells_[at] = cell;
    }
    removed_ = 0;
  }
  std::vector<Cell> cells_;
  std::size_t taken_ = 0;
  std::size_t removed_ = 0;
};

// A place in the order: the group in the top byte, then the first seven bytes of the nick as
// CompareNoCase orders them (folded to upper case, signed, the terminator and what follows it 0), so
// that most comparisons need not read the nick.
struct Key {
  std::uint64_t order;
  const char* nick;
};

Key MakeKey(int group, const char* nick) {
  std::uint64_t order = static_cast<std::uint64_t>(group);
  bool ended = false;
  for (int i = 0; i < 7; ++i) {
    int folded = 0;
    if (!ended) {
      int c = static_cast<signed char>(nick[i]);
      if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
      folded = c + 128;
      ended = nick[i] == '\0';
    }
    order = order << 8 | static_cast<std::uint64_t>(folded);
  }
  return Key{order, nick};
}

struct Slot {
  std::uint64_t order;  // Key::order of the node
  ListNode* node;
};

// Below 0 when the key goes before the slot's node, 0 when equal, above 0 after it.
int CompareKey(const Key& key, const Slot& slot) {
  if (key.order != slot.order) return key.order < slot.order ? -1 : 1;
  return CompareNoCase(key.nick, slot.node->text);
}

// The same for two slots: a node's nick is read only when the first bytes agree.
int CompareSlots(const Slot& a, const Slot& b) {
  if (a.order != b.order) return a.order < b.order ? -1 : 1;
  return CompareNoCase(a.node->text, b.node->text);
}

constexpr std::size_t kBlockMax = 256;
constexpr std::size_t kBlockFill = kBlockMax * 3 / 4;  // blocks made at once leave room for inserts
constexpr std::size_t kAddAhead = 8;  // held nicks whose cells are asked of the memory ahead of their turn

}  // namespace

// The entries in list order, in blocks of at most kBlockMax, so that a node goes in or out by moving the
// entries of one block and a few sums of the block sizes; and the entries by nick.
struct NickIndex {
  bool ready = false;  // stands for the window's list
  int count = 0;
  std::vector<std::vector<Slot>> blocks;
  BlockStarts starts;
  std::vector<Slot> lasts;  // each block's last entry: the search across the blocks reads one array
  NickTable byNick;
  std::vector<ListNode*> held;  // nodes not yet in the list nor known by nick, in the order they came

  void clear() {
    count = 0;
    blocks.clear();
    starts.clear();
    lasts.clear();
    byNick.clear();
  }
  std::pair<std::size_t, std::size_t> locate(int row) const { return starts.locate(row); }
  void insert(int row, const Slot& slot) {
    if (blocks.empty()) {
      blocks.emplace_back();
      starts.rebuild(blocks);
      lasts.push_back(slot);
    }
    std::size_t block;
    std::size_t offset;
    if (row >= count) {
      block = blocks.size() - 1;
      offset = blocks[block].size();
    } else {
      std::tie(block, offset) = locate(row);
    }
    std::vector<Slot>& nodes = blocks[block];
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(offset), slot);
    ++count;
    if (nodes.size() > kBlockMax) {
      std::vector<Slot> upper(nodes.begin() + kBlockMax / 2, nodes.end());
      nodes.resize(kBlockMax / 2);
      lasts[block] = nodes.back();
      lasts.insert(lasts.begin() + static_cast<std::ptrdiff_t>(block) + 1, upper.back());
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
      starts.rebuild(blocks);
      return;
    }
    lasts[block] = nodes.back();
    starts.add(block, 1);
  }
  void erase(int row) {
    auto [block, offset] = locate(row);
    std::vector<Slot>& nodes = blocks[block];
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(offset));
    --count;
    if (nodes.empty()) {
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(block));
      lasts.erase(lasts.begin() + static_cast<std::ptrdiff_t>(block));
      starts.rebuild(blocks);
      return;
    }
    lasts[block] = nodes.back();
    starts.add(block, -1);
  }
  // The line index of the first entry whose key goes after the key (after: true) or does not go before it.
  int search(const Key& key, bool after) const {
    auto goesPast = [&](const Slot& slot) {
      int order = CompareKey(key, slot);
      return after ? order < 0 : order <= 0;
    };
    std::size_t low = 0, high = blocks.size();
    while (low < high) {
      std::size_t middle = (low + high) / 2;
      if (goesPast(lasts[middle])) high = middle;
      else low = middle + 1;
    }
    if (low == blocks.size()) return count;
    const std::vector<Slot>& nodes = blocks[low];
    std::size_t first = 0, last = nodes.size();
    while (first < last) {
      std::size_t middle = (first + last) / 2;
      if (goesPast(nodes[middle])) last = middle;
      else first = middle + 1;
    }
    return starts.start(low) + static_cast<int>(first);
  }
  ListNode* at(int row) const {
    auto [block, offset] = locate(row);
    return blocks[block][offset].node;
  }
  // The held slots (sorted, none equal to an entry) put among the entries; *places gets the line index of
  // each, and *before the entry that follows each run of held slots (null: the end), indexed by the run's
  // first held slot. Few slots go into their blocks one by one; many are merged into the blocks in one pass
  // over them, so that neither costs more for each slot than moving a block's entries.
  void merge(const std::vector<Slot>& sorted, std::vector<int>* places, std::vector<ListNode*>* before) {
    places->assign(sorted.size(), 0);
    before->assign(sorted.size(), nullptr);
    if (sorted.empty()) return;
    if (sorted.size() * (kBlockMax / 2) < static_cast<std::size_t>(count)) insertEach(sorted, places, before);
    else mergeIntoBlocks(sorted, places, before);
  }
  void insertEach(const std::vector<Slot>& sorted, std::vector<int>* places, std::vector<ListNode*>* before) {
    for (std::size_t r = 0; r < sorted.size(); ++r) {
      int row = search(Key{sorted[r].order, sorted[r].node->text}, true);
      insert(row, sorted[r]);
      (*places)[r] = row;
    }
    for (std::size_t r = 0; r < sorted.size();) {
      std::size_t end = r;
      while (end + 1 < sorted.size() && (*places)[end + 1] == (*places)[end] + 1) ++end;
      int after = (*places)[end] + 1;
      (*before)[r] = after < count ? at(after) : nullptr;
      r = end + 1;
    }
  }
  // Each block takes the held slots that go before its last entry (the last block the rest too), merged
  // in place from its end; a block grown past kBlockMax is cut into blocks of kBlockFill.
  void mergeIntoBlocks(const std::vector<Slot>& sorted, std::vector<int>* places, std::vector<ListNode*>* before) {
    if (blocks.empty()) blocks.emplace_back();
    std::vector<std::vector<Slot>> made;
    made.reserve(blocks.size() + sorted.size() / kBlockFill + 1);
    std::size_t next = 0;  // the first held slot not yet put
    int line = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      std::vector<Slot>& nodes = blocks[b];
      const bool lastBlock = b + 1 == blocks.size();
      std::size_t end = next;
      while (end < sorted.size() && (lastBlock || CompareSlots(sorted[end], nodes.back()) < 0)) ++end;
      if (end > next) {
        std::size_t kept = nodes.size();
        nodes.resize(kept + (end - next));
        for (std::size_t to = nodes.size(), held = end; held > next;) {
          if (kept > 0 && CompareSlots(sorted[held - 1], nodes[kept - 1]) < 0) nodes[--to] = nodes[--kept];
          else nodes[--to] = sorted[--held];
        }
        // The held slots are in the block in their order: their lines, and the entry after each run (the
        // block ends with an entry, the last block aside, whose runs have none).
        std::size_t held = next, runStart = next;
        bool inRun = false;
        for (std::size_t at = 0; at < nodes.size(); ++at) {
          if (held < end && nodes[at].node == sorted[held].node) {
            if (!inRun) runStart = held;
            inRun = true;
            (*places)[held++] = line + static_cast<int>(at);
          } else if (inRun) {
            (*before)[runStart] = nodes[at].node;
            inRun = false;
          }
        }
        next = end;
      }
      line += static_cast<int>(nodes.size());
      if (nodes.size() <= kBlockMax) {
        made.push_back(std::move(nodes));
        continue;
      }
      for (std::size_t from = 0; from < nodes.size(); from += kBlockFill) {
        std::size_t to = std::min(nodes.size(), from + kBlockFill);
        made.emplace_back(nodes.begin() + static_cast<std::ptrdiff_t>(from), nodes.begin() + static_cast<std::ptrdiff_t>(to));
      }
    }
    blocks.swap(made);
    count = line;
    lasts.clear();
    for (const std::vector<Slot>& nodes : blocks) lasts.push_back(nodes.back());
    starts.rebuild(blocks);
  }
};

namespace {

Slot SlotOf(ListNode* node) { return Slot{MakeKey(NickGroup(node->value), node->text).order, node}; }

// Whether the first of two nodes (both of a group) goes before the second.
bool GoesBefore(ListNode* first, ListNode* second) {
  return CompareKey(MakeKey(NickGroup(first->value), first->text), SlotOf(second)) < 0;
}

}  // namespace

int NickGroup(int bits) {
  if (bits & NICK_OP) return 0;
  if (bits & NICK_HALFOP) return 1;
  if (bits & NICK_VOICE) return 2;
  return bits == NICK_ON_CHANNEL ? 3 : -1;
}

bool NickOrderReady(WindowInfo* window) {
  NickIndex* index = window->nickIndex;
  if (!index) index = window->nickIndex = new NickIndex;
  if (!window->nickList) {
    // Emptied here or elsewhere (a NAMES burst frees the list at its start).
    index->clear();
    index->ready = true;
    return true;
  }
  if (index->ready) return true;
  for (ListNode* node = window->nickList; node; node = node->next) {
    if (NickGroup(node->value) < 0) return false;
    if (node->next && (NickGroup(node->next->value) < 0 || !GoesBefore(node, node->next))) return false;
  }
  index->clear();
  for (ListNode* node = window->nickList; node; node = node->next) {
    if (!index->byNick.add(node)) {  // one nick in two groups
      index->clear();
      return false;
    }
    index->insert(index->count, SlotOf(node));
  }
  index->ready = true;
  return true;
}

ListNode* FindNickEntry(WindowInfo* window, const char* nick, int* index) {
  *index = 0;
  NickIndex* order = window->nickIndex;
  ListNode* node = order->byNick.find(nick);
  if (!node) return nullptr;
  *index = order->search(MakeKey(NickGroup(node->value), node->text), false);
  return node;
}

ListNode* FindNickPlace(WindowInfo* window, const char* nick, int bits, int* index) {
  NickIndex* order = window->nickIndex;
  *index = order->search(MakeKey(NickGroup(bits), nick), true);
  return *index < order->count ? order->at(*index) : nullptr;
}

ListNode* NickAtLine(WindowInfo* window, int index) {
  NickIndex* order = window->nickIndex;
  return index >= 0 && index < order->count ? order->at(index) : nullptr;
}

void AddNickOrder(WindowInfo* window, ListNode* node, int index) {
  NickIndex* order = window->nickIndex;
  order->insert(index, SlotOf(node));
  order->byNick.add(node);
}

void RemoveNickOrder(WindowInfo* window, ListNode* node, int index) {
  NickIndex* order = window->nickIndex;
  order->erase(index);
  order->byNick.remove(node);
}

void DropNickOrder(WindowInfo* window) {
  if (!window->nickIndex) return;
  window->nickIndex->clear();
  window->nickIndex->ready = false;
}

void HoldNickEntry(WindowInfo* window, ListNode* node) { window->nickIndex->held.push_back(node); }

std::size_t HeldNickCount(WindowInfo* window) { return window->nickIndex ? window->nickIndex->held.size() : 0; }

ListNode* PlaceHeldNicks(WindowInfo* window, std::vector<ListNode*>* nodes, std::vector<int>* lines) {
  NickIndex* order = window->nickIndex;
  // The held nodes up to the first whose nick has an entry (one held earlier, or in the list) are known
  // by nick in one tight pass, whose cells the memory fetches side by side.
  std::size_t known = 0;
  const std::vector<ListNode*>& waiting = order->held;
  while (known < waiting.size()) {
    if (known + kAddAhead < waiting.size()) order->byNick.prefetch(waiting[known + kAddAhead]->text);
    if (!order->byNick.add(waiting[known])) break;
    ++known;
  }
  ListNode* named = known < order->held.size() ? order->held[known] : nullptr;
  nodes->assign(order->held.begin(), order->held.begin() + static_cast<std::ptrdiff_t>(known));
  order->held.erase(order->held.begin(), order->held.begin() + static_cast<std::ptrdiff_t>(known + (named ? 1 : 0)));
  const std::size_t held = nodes->size();
  std::vector<Slot> sorted;
  sorted.reserve(held);
  for (ListNode* node : *nodes) sorted.push_back(SlotOf(node));
  std::vector<std::uint32_t> byOrder(held);
  for (std::size_t k = 0; k < held; ++k) byOrder[k] = static_cast<std::uint32_t>(k);
  std::sort(byOrder.begin(), byOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
    return CompareSlots(sorted[a], sorted[b]) < 0;
  });
  std::vector<Slot> inOrder;
  inOrder.reserve(held);
  for (std::uint32_t k : byOrder) inOrder.push_back(sorted[k]);
  std::vector<int> places;
  std::vector<ListNode*> before;
  order->merge(inOrder, &places, &before);

  // Each run of held nodes goes into the list as one piece, before the entry that follows it.
  std::size_t runStart = 0;
  for (std::size_t r = 0; r < held; ++r) {
    if (r + kAddAhead < held && before[r + kAddAhead]) __builtin_prefetch(before[r + kAddAhead], 1);
    ListNode* node = inOrder[r].node;
    node->next = nullptr;
    if (r == runStart) {
      node->prev = node;
    } else {
      ListNode* head = inOrder[runStart].node;
      ListNode* tail = head->prev;
      tail->next = node;
      node->prev = tail;
      head->prev = node;
    }
    if (r + 1 == held || places[r + 1] != places[r] + 1) {
      window->nickList = ListSplice(window->nickList, before[runStart], inOrder[runStart].node);
      runStart = r + 1;
    }
  }

  // The line index of each held node, in the order they came, among the entries there before it and the
  // held nodes that came earlier: its place less the held nodes placed above it that came later.
  std::vector<std::uint32_t> rankOf(held);
  for (std::size_t r = 0; r < held; ++r) rankOf[byOrder[r]] = static_cast<std::uint32_t>(r);
  std::vector<int> earlier(held + 1, 0);  // a Fenwick tree over the ranks of the nodes that came
  lines->resize(held);
  for (std::size_t k = 0; k < held; ++k) {
    std::size_t rank = rankOf[k];
    int above = 0;
    for (std::size_t i = rank; i > 0; i -= i & (0 - i)) above += earlier[i];
    for (std::size_t i = rank + 1; i <= held; i += i & (0 - i)) ++earlier[i];
    (*lines)[k] = places[rank] - static_cast<int>(rank) + above;
  }
  return named;
}

void FreeNickIndex(WindowInfo* window) {
  if (window->nickIndex)
    for (ListNode* node : window->nickIndex->held) ListFree(node);
  delete window->nickIndex;
  window->nickIndex = nullptr;
}
