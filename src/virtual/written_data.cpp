/*
 * Keeps written blocks compactly as runs of consecutive addresses in a map keyed by first block,
 * each run tagged Stamped, Whole, Zero or Lost. Block bodies are stored once in bodies_, found
 * through a hash multimap plus a last-hit shortcut. Store classifies each block, grows a pending
 * run while SameContent holds, and hands each finished run to Assign. Assign splices the run in,
 * cutting what it overlaps and joining equal neighbours. Read rebuilds one block from its run.
 */
#include "virtual/written_data.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dorvex::vdrive {

namespace {

// The stamped body lies between the four leading address bytes and the two-byte trailer.
constexpr size_t kStampedBodyBytes = kWrittenBlockBytes - 6;  // bytes 4-2045

// Big-endian: lba 0x00012345 gives {00, 01, 23, 45}.
std::array<uint8_t, 4> AddressBytes(uint32_t lba) {
  return {static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16),
          static_cast<uint8_t>(lba >> 8), static_cast<uint8_t>(lba)};
}

// The sum of the two little-endian 16-bit words of the address bytes.
uint16_t AddressSum(const std::array<uint8_t, 4>& a) {
  // For {00, 01, 23, 45}: 0x0100 + 0x4523 = 0x4623, wrapping modulo 65536.
  return static_cast<uint16_t>((a[0] | a[1] << 8) + (a[2] | a[3] << 8));
}

// Used only as a lookup key, since BodyIndex confirms every match with memcmp. Words are taken in
// native byte order, and the size is mixed in at the end.
uint64_t Hash(const uint8_t* bytes, size_t size) {
  uint64_t h = 0xCBF29CE484222325ull;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    h = (h ^ w) * 0x100000001B3ull;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
  return h ^ size;
}

}  // namespace

// Returns the index of an identical stored body, adding the body if it is new. Returns UINT32_MAX
// once kMaxBodies bodies exist.
uint32_t WrittenData::BodyIndex(const uint8_t* bytes, size_t size) {
  const auto same = [&](uint32_t i) {
    return bodies_[i].size() == size && std::memcmp(bodies_[i].data(), bytes, size) == 0;
  };
  // Consecutive blocks often repeat a body, so the previous hit is tried before hashing.
  if (lastBody_ < bodies_.size() && same(lastBody_)) return lastBody_;
  const uint64_t h = Hash(bytes, size);
  for (auto [it, end] = bodyIndex_.equal_range(h); it != end; ++it) {
    if (same(it->second)) return lastBody_ = it->second;
  }
  if (bodies_.size() >= kMaxBodies) return UINT32_MAX;
  bodies_.emplace_back(bytes, bytes + size);
  const auto index = static_cast<uint32_t>(bodies_.size() - 1);
  bodyIndex_.emplace(h, index);
  return lastBody_ = index;
}

// A block is Stamped when its first four bytes equal its own address. Storing the trailer minus
// the address sum lets blocks that differ only in those bytes share a run. For example, a trailer
// of 0x4700 at sum 0x4623 keeps tail 0x00DD.
WrittenData::Run WrittenData::Classify(uint32_t lba, const uint8_t* block) {
  Run run;
  run.count = 1;
  const auto address = AddressBytes(lba);
  if (std::equal(address.begin(), address.end(), block)) {
    run.kind = Kind::Stamped;
    const auto value = static_cast<uint16_t>(block[2046] | block[2047] << 8);
    run.tail = static_cast<uint16_t>(value - AddressSum(address));
    run.body = BodyIndex(block + 4, kStampedBodyBytes);
  } else {
    run.kind = Kind::Whole;
    run.body = BodyIndex(block, kWrittenBlockBytes);
  }
  // With the body store full, the block is kept as Lost and reads back as zeros.
  if (run.body == UINT32_MAX) run = Run{1, Kind::Lost, 0, 0};
  return run;
}

void WrittenData::Store(uint32_t lba, std::span<const uint8_t> data, uint32_t count) {
  // Only whole blocks present in data are stored.
  count = std::min<uint32_t>(count, static_cast<uint32_t>(data.size() / kWrittenBlockBytes));
  Run pending;
  uint32_t pendingStart = lba;
  for (uint32_t i = 0; i < count; ++i) {
    Run run = Classify(lba + i, data.data() + size_t{i} * kWrittenBlockBytes);
    // Once runs_ reaches kMaxRuns, new blocks are kept as Lost.
    if (runs_.size() >= kMaxRuns) run = Run{1, Kind::Lost, 0, 0};
    if (pending.count && pending.SameContent(run)) {
      ++pending.count;
      continue;
    }
    if (pending.count) Assign(pendingStart, pending);
    pending = run;
    pendingStart = lba + i;
  }
  if (pending.count) Assign(pendingStart, pending);
}

void WrittenData::StoreZeros(uint32_t lba, uint32_t count) {
  if (count) Assign(lba, Run{count, Kind::Zero, 0, 0});
}

// Overwrites blocks [lba, lba+count). The end is computed in 64 bits, so it cannot wrap.
void WrittenData::Assign(uint32_t lba, Run run) {
  const uint64_t end = uint64_t{lba} + run.count;
  // Cut the run that starts before lba and reaches into the new one.
  auto it = runs_.lower_bound(lba);
  if (it != runs_.begin()) {
    auto before = std::prev(it);
    const uint64_t beforeEnd = uint64_t{before->first} + before->second.count;
    if (beforeEnd > lba) {
      Run tail = before->second;
      before->second.count = lba - before->first;
      // A run at 10 with count 20, overwritten at 15 for 5, becomes 10 for 5 plus a tail at 20 for
      // 10.
      if (beforeEnd > end) {
        tail.count = static_cast<uint32_t>(beforeEnd - end);
        runs_.emplace(static_cast<uint32_t>(end), tail);
      }
    }
  }
  // Drop the runs inside, keep the part of the last one beyond the end.
  it = runs_.lower_bound(lba);
  while (it != runs_.end() && it->first < end) {
    const uint64_t itEnd = uint64_t{it->first} + it->second.count;
    if (itEnd > end) {
      Run tail = it->second;
      tail.count = static_cast<uint32_t>(itEnd - end);
      it = runs_.erase(it);
      runs_.emplace(static_cast<uint32_t>(end), tail);
      break;
    }
    it = runs_.erase(it);
  }
  // No run starts at lba any more, so the emplace always inserts.
  it = runs_.emplace(lba, run).first;
  // Join equal neighbours.
  if (it != runs_.begin()) {
    auto before = std::prev(it);
    if (uint64_t{before->first} + before->second.count == lba && before->second.SameContent(run)) {
      before->second.count += run.count;
      runs_.erase(it);
      it = before;
    }
  }
  auto after = std::next(it);
  if (after != runs_.end() && uint64_t{it->first} + it->second.count == after->first &&
      after->second.SameContent(it->second)) {
    it->second.count += after->second.count;
    runs_.erase(after);
  }
}

// Returns false for an address no run covers. Otherwise it copies at most one block into out,
// zero-filled for Zero and Lost runs.
bool WrittenData::Read(uint32_t lba, std::span<uint8_t> out) const {
  auto it = runs_.upper_bound(lba);
  if (it == runs_.begin()) return false;
  --it;
  if (uint64_t{it->first} + it->second.count <= lba) return false;
  const Run& run = it->second;
  std::array<uint8_t, kWrittenBlockBytes> block{};
  switch (run.kind) {
    case Kind::Stamped: {
      const auto address = AddressBytes(lba);
      std::copy(address.begin(), address.end(), block.begin());
      std::copy(bodies_[run.body].begin(), bodies_[run.body].end(), block.begin() + 4);
      const auto value = static_cast<uint16_t>(run.tail + AddressSum(address));
      block[2046] = static_cast<uint8_t>(value);
      block[2047] = static_cast<uint8_t>(value >> 8);
      break;
    }
    case Kind::Whole:
      std::copy(bodies_[run.body].begin(), bodies_[run.body].end(), block.begin());
      break;
    case Kind::Zero:
    case Kind::Lost:
      break;
  }
  std::copy_n(block.begin(), std::min(out.size(), block.size()), out.begin());
  return true;
}

void WrittenData::Clear() {
  runs_.clear();
  bodies_.clear();
  bodyIndex_.clear();
  lastBody_ = UINT32_MAX;
}

// An estimate: 48 and 32 approximate the per-node overhead of the map and the multimap.
size_t WrittenData::MemoryBytes() const {
  size_t bytes = runs_.size() * (sizeof(Run) + 48) + bodyIndex_.size() * 32;
  for (const auto& b : bodies_) bytes += b.capacity() + sizeof(b);
  return bytes;
}

}  // namespace dorvex::vdrive
