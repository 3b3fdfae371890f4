#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

// What the drive wrote onto a disc, kept compactly so that a whole DVD written with the test
// pattern costs a few hundred bytes: blocks are kept as runs of consecutive blocks that share
// one body. A block whose bytes 0-3 hold its own address is "stamped": only its 16-bit tail
// offset (bytes 2046-2047 minus the word sum of bytes 0-3) and its bytes 4-2045 are kept, so
// a block set re-stamped for every address is one run. Other blocks keep all 2048 bytes.
namespace dorvex::vdrive {

inline constexpr size_t kWrittenBlockBytes = 2048;

class WrittenData {
 public:
  // At most this many distinct block bodies and runs are kept; blocks beyond read back as
  // zeros (never met by the program's own patterns).
  static constexpr size_t kMaxBodies = 4096;
  static constexpr size_t kMaxRuns = 1u << 18;

  // Keeps `count` 2048-byte blocks of `data` (which holds at least count × 2048 bytes) at lba.
  void Store(uint32_t lba, std::span<const uint8_t> data, uint32_t count);
  // Blocks that read as zeros: what a format leaves.
  void StoreZeros(uint32_t lba, uint32_t count);
  // The first out.size() bytes (at most 2048) of the block at lba; false when it was never
  // written.
  bool Read(uint32_t lba, std::span<uint8_t> out) const;
  void Clear();

  bool Empty() const { return runs_.empty(); }
  size_t RunCount() const { return runs_.size(); }
  // Bytes held, roughly: bodies and runs.
  size_t MemoryBytes() const;

 private:
  enum class Kind : uint8_t { Stamped, Whole, Zero, Lost };
  struct Run {
    uint32_t count = 0;
    Kind kind = Kind::Zero;
    uint16_t tail = 0;  // Stamped: bytes 2046-2047 minus the word sum of bytes 0-3
    uint32_t body = 0;  // Stamped, Whole: index into bodies_
    bool SameContent(const Run& o) const {
      return kind == o.kind && tail == o.tail && body == o.body;
    }
  };

  // The run describing one block: its body found or added.
  Run Classify(uint32_t lba, const uint8_t* block);
  uint32_t BodyIndex(const uint8_t* bytes, size_t size);
  // Puts a run at lba, cutting what it overlaps and joining equal neighbours.
  void Assign(uint32_t lba, Run run);

  std::map<uint32_t, Run> runs_;  // by first block
  std::vector<std::vector<uint8_t>> bodies_;
  std::unordered_multimap<uint64_t, uint32_t> bodyIndex_;  // content hash -> body
  uint32_t lastBody_ = UINT32_MAX;                         // the body met last: checked first
};

}  // namespace dorvex::vdrive
