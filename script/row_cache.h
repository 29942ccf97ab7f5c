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
  struct Slot {
    std::array<char, kKeyLimit> key{};
    std::uint8_t length = 0;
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
  std::array<char, RowCache::kKeyLimit> key;
  std::uint32_t hash = 2166136261u;
  std::size_t length = 0;
  while (length < keyLength && word[length] != '\0') {
    char c = word[length];
    key[length++] = FoldLower(c);
    hash = (hash ^ static_cast<unsigned char>(FoldLower(c))) * 16777619u;
    if (c == stop) break;
  }
  RowCache::Slot& slot = cache.slots[hash % RowCache::kSlots];
  if (slot.used && slot.length == length && std::memcmp(slot.key.data(), key.data(), length) == 0) return slot.index;
  int index = scan(word);
  std::memcpy(slot.key.data(), key.data(), length);
  slot.length = static_cast<std::uint8_t>(length);
  slot.used = true;
  slot.index = index;
  return index;
}
