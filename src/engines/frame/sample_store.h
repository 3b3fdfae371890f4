#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace dorvex {

// An append-only list that one writer (a test's worker) fills while any number of readers look
// at what it has published so far. Nothing ever moves once appended: entries live in chunks of
// growing size (1024, 2048, 4096, ...) that are never reallocated, and the writer publishes the
// count after the entry is in place. The writer never waits for a reader and a reader never
// waits for the writer; a reader sees exactly the first size() entries.
template <class T>
class SampleStore {
 public:
  SampleStore() = default;
  SampleStore(const SampleStore&) = delete;
  SampleStore& operator=(const SampleStore&) = delete;

  // Writer only.
  void push_back(const T& value) {
    const size_t n = count_.load(std::memory_order_relaxed);
    const Slot slot = SlotOf(n);
    if (!chunks_[slot.chunk]) chunks_[slot.chunk] = std::make_unique<T[]>(ChunkSize(slot.chunk));
    chunks_[slot.chunk][slot.offset] = value;
    count_.store(n + 1, std::memory_order_release);
  }

  // The entries published so far.
  size_t size() const { return count_.load(std::memory_order_acquire); }
  bool empty() const { return size() == 0; }
  // An entry below size().
  const T& operator[](size_t i) const {
    const Slot slot = SlotOf(i);
    return chunks_[slot.chunk][slot.offset];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }

  // A copy of the published entries from `from` on.
  std::vector<T> Snapshot(size_t from = 0) const {
    const size_t n = size();
    std::vector<T> out;
    if (from >= n) return out;
    out.reserve(n - from);
    for (size_t i = from; i < n; ++i) out.push_back((*this)[i]);
    return out;
  }

  // Iterates over the entries published when begin() was called.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator(const SampleStore* store, size_t i) : store_(store), i_(i) {}
    reference operator*() const { return (*store_)[i_]; }
    pointer operator->() const { return &(*store_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const SampleStore* store_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  static constexpr size_t kFirstChunk = 1024;
  static constexpr size_t kChunks = 40;  // far more entries than memory can hold

  struct Slot {
    size_t chunk;
    size_t offset;
  };
  // Chunk k holds kFirstChunk << k entries and starts at kFirstChunk * (2^k - 1).
  static Slot SlotOf(size_t i) {
    const size_t k = static_cast<size_t>(std::bit_width(i / kFirstChunk + 1)) - 1;
    return {k, i - kFirstChunk * ((size_t{1} << k) - 1)};
  }
  static size_t ChunkSize(size_t k) { return kFirstChunk << k; }

  // Written by the writer before the count that covers them is published.
  std::unique_ptr<T[]> chunks_[kChunks];
  std::atomic<size_t> count_{0};
};

}  // namespace dorvex
