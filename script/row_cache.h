// A direct-mapped cache of table look-ups keyed by the folded start of a word.
#pragma once

#include "script/texthelpers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Holds the row index a scan found for a word's folded first kKeyLimit - 1 characters; a later word with
// the same key takes it without scanning. A slot holds one key, so an unbounded set of words only
// overwrites slots.
struct RowCache {
  static constexpr std::size_t kKeyLimit = 16;
  static constexpr std::size_t kSlots = 1024;
  // The folded key, zero-padded, as two words compared at once, with its length.
  struct Key {
    std::uint64_t words[2];
    std::uint8_t length;
  };
  struct Slot {
    Key key{};
    bool used = false;
    int index = -1;
  };
  std::array<Slot, kSlots> slots{};
};

// Finds the row index for word, cut at keyLength characters (below RowCache::kKeyLimit) or just after
// the first stop character (when stop is not NUL: for tables where no row looks past it), calling
// scan(word) on a miss.
template <typename Scan>
int CachedRowIndex(RowCache& cache, const char* word, std::size_t keyLength, Scan scan, char stop = '\0') {
  if (keyLength >= RowCache::kKeyLimit) return scan(word);  // a key too short to decide; never with today's tables
  // The folded characters go straight into the key's words (a byte store read back as a word would stall).
  RowCache::Key key{};
  std::size_t length = 0;
  while (length < keyLength && word[length] != '\0') {
    char c = word[length];
    key.words[length / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(FoldLower(c))) << (8 * (length % 8));
    ++length;
    if (c == stop) break;
  }
  key.length = static_cast<std::uint8_t>(length);
  std::uint64_t mixed = (key.words[0] * 0x9E3779B97F4A7C15ull) ^ (key.words[1] * 0xC2B2AE3D27D4EB4Full) ^ length;
  RowCache::Slot& slot = cache.slots[(mixed >> 40) % RowCache::kSlots];
  if (slot.used && slot.key.length == key.length && slot.key.words[0] == key.words[0] &&
      slot.key.words[1] == key.words[1]) {
    return slot.index;
  }
  int index = scan(word);
  slot.key = key;
  slot.used = true;
  slot.index = index;
  return index;
}
