/*
 * Reads the input as a scan journal through JournalStream, with the refill callback handing out at
 * most `piece` bytes per call. The code traps when a rejected header comes without an error text,
 * when more records arrive than half the input's bytes, or when a rate label is longer than 255
 * bytes.
 */
#include "journal_replay.h"

#include <algorithm>
#include <cstring>

#include "engines/journal/journal_stream.h"

namespace dorvex::fuzz {

void ReplayJournal(const uint8_t* data, size_t size) {
  if (size == 0) return;
  // The first byte sets the piece size, 1 + (byte % 64) * 97, so from 1 to 6112 bytes; a byte of
  // 2, for example, gives 195.
  const size_t piece = 1 + data[0] % 64 * 97;
  const char* at = reinterpret_cast<const char*>(data + 1);
  size_t left = size - 1;
  JournalStream stream([&](char* out, size_t room) -> long long {
    const size_t n = std::min({room, left, piece});
    std::memcpy(out, at, n);
    at += n;
    left -= n;
    return static_cast<long long>(n);
  });
  JournalHeader header;
  if (!stream.ReadHeader(header)) {
    if (stream.Error().empty()) __builtin_trap();
    return;
  }
  JournalRecord record;
  size_t records = 0;
  while (stream.Next(record)) {
    // Every record takes at least two bytes of the input.
    if (++records > size / 2) __builtin_trap();
    if (record.type == JournalRecord::Type::kRate && record.rate.label.size() > 255) {
      __builtin_trap();
    }
  }
}

}  // namespace dorvex::fuzz
