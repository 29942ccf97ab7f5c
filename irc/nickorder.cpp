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

constexpr std::size_t kBlockMax = 256;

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

void FreeNickIndex(WindowInfo* window) {
  delete window->nickIndex;
  window->nickIndex = nullptr;
}
