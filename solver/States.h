// A set of exact positions for the proof walk, packed at six bits a card, so that "seen before" never rests on a
// fingerprint that two positions might share.
#pragma once

#include "solver/Board.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarmelune::solver {

class StateSet {
 public:
  StateSet() : slots_(1 << 8, 0) {}  // small: most walks from a table late in a game see few positions

  // Packs the position: the stock position, then each column's faces followed by a 0. With `anyOrder` the columns
  // are packed in an order of their own content, so tables that differ only in the order of their columns are one.
  void Pack(const Board& b, bool anyOrder) {
    order_.resize(kColumns);
    for (int c = 0; c < kColumns; ++c) order_[c] = c;
    if (anyOrder)
      std::sort(order_.begin(), order_.end(), [&](int x, int y) {
        return std::lexicographical_compare(b.col[x].begin(), b.col[x].begin() + b.len[x], b.col[y].begin(),
                                            b.col[y].begin() + b.len[y]);
      });
    packed_.clear();
    acc_ = 0;
    bits_ = 0;
    Put(b.stockPos >> 6);
    Put(b.stockPos & 63);
    for (int c : order_) {
      for (int r = 0; r < b.len[c]; ++r) Put(b.col[c][r]);
      Put(0);
    }
    if (bits_ > 0) packed_.push_back(static_cast<uint8_t>(acc_));
  }

  // Inserts the position last packed; false when it was there already.
  bool InsertPacked() {
    const uint64_t h = Hash(packed_.data(), packed_.size());
    if (2 * (size_ + 1) > slots_.size()) Grow();
    const uint64_t tag = (h >> 40) | 1;  // never 0: a slot of 0 is empty
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const uint64_t s = slots_[i];
      if (s == 0) {
        slots_[i] = (tag << 40) | arena_.size();
        arena_.push_back(static_cast<uint8_t>(packed_.size()));
        arena_.push_back(static_cast<uint8_t>(packed_.size() >> 8));
        arena_.insert(arena_.end(), packed_.begin(), packed_.end());
        ++size_;
        return true;
      }
      if ((s >> 40) == tag && Equal(s & kOffset)) return false;
    }
  }

  size_t size() const { return size_; }
  size_t Bytes() const { return arena_.capacity() + slots_.capacity() * sizeof(uint64_t); }

 private:
  static constexpr uint64_t kOffset = (uint64_t{1} << 40) - 1;
  std::vector<uint64_t> slots_;  // 24-bit tag of the hash, 40-bit offset into the arena
  std::vector<uint8_t> arena_;   // each position: its length in bytes (two bytes), then its bytes
  std::vector<uint8_t> packed_;
  std::vector<int> order_;
  size_t size_ = 0;
  uint32_t acc_ = 0;
  int bits_ = 0;

  static uint64_t Hash(const uint8_t* bytes, size_t n) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t k = 0; k < n; ++k) h = (h ^ bytes[k]) * 0x100000001B3ull;
    return h ^ (h >> 29);
  }
  void Put(uint32_t six) {
    acc_ |= six << bits_;
    bits_ += 6;
    while (bits_ >= 8) {
      packed_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  bool Equal(uint64_t at) const {
    return Length(at) == packed_.size() && std::equal(packed_.begin(), packed_.end(), arena_.begin() + at + 2);
  }
  size_t Length(uint64_t at) const { return arena_[at] | size_t{arena_[at + 1]} << 8; }
  void Grow() {
    std::vector<uint64_t> bigger(slots_.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    for (uint64_t s : slots_) {
      if (s == 0) continue;
      const uint64_t at = s & kOffset;
      size_t i = Hash(&arena_[at + 2], Length(at)) & mask;
      while (bigger[i] != 0) i = (i + 1) & mask;
      bigger[i] = s;
    }
    slots_.swap(bigger);
  }
};

}  // namespace tarmelune::solver
