#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace dorvex {

// The latest value of a small record that one writer updates and readers look at from other
// threads, without a lock: a sequence counter around the copy (odd while a write is under way).
// The writer never waits; a reader that overlaps a write copies again, so it always gets one
// whole value as the writer stored it. The words are stored with release and loaded with
// acquire instead of fences around relaxed copies: a reader that sees any word of a write under
// way then sees its odd count, and ThreadSanitizer, which does not follow fences, can check it
// (on x86 both are plain moves).
template <class T>
class Published {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(std::is_default_constructible_v<T>);

 public:
  // One writer.
  void Store(const T& value) {
    uint64_t words[kWords] = {};
    std::memcpy(words, &value, sizeof(T));
    const uint64_t seq = sequence_.load(std::memory_order_relaxed);
    sequence_.store(seq + 1, std::memory_order_relaxed);
    for (size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_release);
    sequence_.store(seq + 2, std::memory_order_release);
  }

  // Any thread.
  T Load() const {
    uint64_t words[kWords];
    for (;;) {
      const uint64_t before = sequence_.load(std::memory_order_acquire);
      if ((before & 1) != 0) {
        std::this_thread::yield();
        continue;
      }
      for (size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_acquire);
      if (sequence_.load(std::memory_order_relaxed) == before) break;
    }
    T value;
    std::memcpy(&value, words, sizeof(T));
    return value;
  }

  // How many values have been stored.
  uint64_t Version() const { return sequence_.load(std::memory_order_acquire) / 2; }

 private:
  static constexpr size_t kWords = (sizeof(T) + 7) / 8;
  std::atomic<uint64_t> sequence_{0};
  std::atomic<uint64_t> words_[kWords]{};
};

}  // namespace dorvex
