// Sets and stores of positions for the searches.
//
// A set of exact positions for the proof walk, packed at six bits a card, so that "seen before" never rests on a
// fingerprint that two positions might share.
#pragma once

#include "solver/Board.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A set of fingerprints of tables by open addressing, each kept in 32 bits. It starts small and doubles as it
// fills: a search makes many sets (two for every stage it enters), and most of them stay small; a growing set
// keeps a fold of the key, so that a wrong "seen" comes once in some thousand tables at millions of them, which
// only drops a table from a search that is a heuristic anyway. A set given its size at once (Reset) never grows,
// finds a key's slot from the key's low bits and keeps its high 32 bits, so that it tells keys apart by about 50
// bits. Given a bound, a set stops growing at that many slots; from then on a key not found within a probe takes
// the place of the key at its home slot, so that a very long search keeps its memory bounded and only forgets
// some of the tables it passed long ago. Below the bound it forgets nothing.
class KeySet {
 public:
  explicit KeySet(size_t maxSlots = 0) : max_(maxSlots ? maxSlots : SIZE_MAX) { slots_.assign(1 << 6, 0); }
  // Empties the set and takes all of its `slots` at once (a power of two): it never grows, and a set used again
  // for the same size keeps its memory.
  void Reset(size_t slots) {
    slots_.assign(slots, 0);
    max_ = slots;
    size_ = 0;
    fixed_ = true;
  }
  // Asks the processor to fetch the key's home slot, for an Insert soon after.
  void Prefetch(uint64_t key) const { __builtin_prefetch(&slots_[Home(key, Kept(key))]); }
  // True when the key was not in the set (or has been forgotten).
  bool Insert(uint64_t key) {
    if (!fixed_ && 2 * (size_ + 1) > slots_.size() && slots_.size() < max_) Grow();
    const uint32_t k = Kept(key);
    const size_t mask = slots_.size() - 1, home = Home(key, k);
    const bool full = slots_.size() >= max_;
    for (size_t i = home, probes = 0;; i = (i + 1) & mask, ++probes) {
      if (slots_[i] == k) return false;
      if (slots_[i] == 0) {
        slots_[i] = k;
        ++size_;
        return true;
      }
      if (full && probes == kProbes) {
        slots_[home] = k;
        return true;
      }
    }
  }

  size_t Slots() const { return slots_.size(); }

 private:
  static constexpr size_t kProbes = 16;
  std::vector<uint32_t> slots_;
  size_t max_;
  size_t size_ = 0;
  bool fixed_ = false;

  uint32_t Kept(uint64_t key) const {
    const auto k = static_cast<uint32_t>(fixed_ ? key >> 32 : (key >> 32) ^ key);
    return k ? k : 1;
  }
  size_t Home(uint64_t key, uint32_t kept) const { return (fixed_ ? key : kept) & (slots_.size() - 1); }
  void Grow() {
    std::vector<uint32_t> bigger(slots_.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    for (uint32_t k : slots_) {
      if (!k) continue;
      size_t i = k & mask;
      while (bigger[i] != 0) i = (i + 1) & mask;
      bigger[i] = k;
    }
    slots_.swap(bigger);
  }
};

// Tables packed one after another, for a beam that holds millions of them (a Board is two kilobytes): the stock's
// position, the families out, and for each column its length, hashes and disorder, its faces and their stretches,
// about 400 bytes.
class PackedTables {
 public:
  std::vector<int32_t> node;  // what the owner keeps with each table

  size_t size() const { return at_.size(); }
  bool empty() const { return at_.empty(); }
  void clear() {
    bytes_.clear();
    at_.clear();
    node.clear();
  }
  void Add(const Board& b, int32_t n) {
    at_.push_back(bytes_.size());
    node.push_back(n);
    bytes_.push_back(b.stockPos);
    bytes_.push_back(b.families);
    Put(b.len);
    Put(b.hashA);
    Put(b.hashB);
    Put(b.disorder);
    for (int c = 0; c < kColumns; ++c) {
      bytes_.insert(bytes_.end(), b.col[c].begin(), b.col[c].begin() + b.len[c]);
      bytes_.insert(bytes_.end(), b.stretch[c].begin(), b.stretch[c].begin() + b.len[c]);
    }
  }
  void Get(size_t i, Board& b) const {
    const uint8_t* q = &bytes_[at_[i]];
    b.stockPos = *q++;
    b.families = *q++;
    q = Take(q, b.len);
    q = Take(q, b.hashA);
    q = Take(q, b.hashB);
    q = Take(q, b.disorder);
    for (int c = 0; c < kColumns; ++c) {
      std::memcpy(b.col[c].data(), q, b.len[c]);
      std::memcpy(b.stretch[c].data(), q + b.len[c], b.len[c]);
      q += 2 * b.len[c];
    }
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> at_;  // where each table starts in bytes_

  template <class A>
  void Put(const A& a) {
    const auto* p = reinterpret_cast<const uint8_t*>(a.data());
    bytes_.insert(bytes_.end(), p, p + sizeof(a));
  }
  template <class A>
  static const uint8_t* Take(const uint8_t* q, A& a) {
    std::memcpy(a.data(), q, sizeof(a));
    return q + sizeof(a);
  }
};

}  // namespace tarmelune::solver
