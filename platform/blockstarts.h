// The first index of each block of a list kept in blocks, as sums of the block sizes (a Fenwick tree): an
// entry going into or out of a block updates a few sums, not the start of every block after it. Used by the
// list box's item store and the nick list's index.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class BlockStarts {
 public:
  // From the sizes of blocks (anything with size()), after a block was split or removed.
  template <typename Blocks>
  void rebuild(const Blocks& blocks) {
    sums_.assign(blocks.size() + 1, 0);
    for (std::size_t k = 1; k < sums_.size(); ++k) {
      sums_[k] += static_cast<int>(blocks[k - 1].size());
      std::size_t parent = k + lowBit(k);
      if (parent < sums_.size()) sums_[parent] += sums_[k];
    }
  }
  void clear() { sums_.clear(); }
  void add(std::size_t block, int by) {
    for (std::size_t k = block + 1; k < sums_.size(); k += lowBit(k)) sums_[k] += by;
  }
  int start(std::size_t block) const {
    int sum = 0;
    for (std::size_t k = block; k > 0; k -= lowBit(k)) sum += sums_[k];
    return sum;
  }
  // The block of an index below the count (no block is empty) and the offset in it.
  std::pair<std::size_t, std::size_t> locate(int index) const {
    std::size_t block = 0;
    std::size_t step = 1;
    while (step * 2 < sums_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (block + step < sums_.size() && sums_[block + step] <= index) {
        block += step;
        index -= sums_[block];
      }
    }
    return {block, static_cast<std::size_t>(index)};
  }

 private:
  static std::size_t lowBit(std::size_t k) { return k & (0 - k); }
  std::vector<int> sums_;  // sums_[k]: the sizes of the lowBit(k) blocks up to block k - 1
};
