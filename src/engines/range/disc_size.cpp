/*
 * Measures the recorded size of the disc in blocks after the readiness check. A DVD+RW gives its
 * current capacity once formatted. A complete disc gives the READ CAPACITY result, and any other
 * disc gives its next writable address or the end of its last track. The size is shown, with the
 * layer 0 end on a two-layer DVD.
 */
#include "engines/range/disc_size.h"

#include <string>

#include "drive/commands/mmc.h"
#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "engines/range/disc_ready.h"

namespace dorvex {

namespace {

// READ CAPACITY: the last recorded block + 1.
uint32_t RecordedCapacity(AtapiDevice& dev) {
  // A failed command or a reply shorter than the 4-byte last-block address gives 0, the failure
  // value.
  if (!ReadCapacity(dev) || dev.Received().size() < 4) return 0;
  return dev.GetBE32(0) + 1;
}

}  // namespace

uint32_t DetectDiscSize(AtapiDevice& dev, const StatusFunction& status,
                        const std::atomic<bool>* stop) {
  if (!DiscReadyToMeasure(dev, status, "Detecting disc size ...", stop)) return 0;
  const DiscKind kind = DetectDiscKind(dev);

  uint32_t size = 0;
  if (kind == DiscKind::kDvdPlusRw) {
    if (!Formatted(dev, kind)) {
      SayStatus(status, "Disc is unformatted.");
      return 0;
    }
    size = CurrentCapacity(dev);
  } else if (DiscComplete(dev)) {
    size = RecordedCapacity(dev);
  } else {
    // The next writable address equals the count of blocks before it, e.g. 1000 gives a size of
    // 1000.
    const int64_t next = NextWritable(dev);
    if (next >= 0) {
      size = static_cast<uint32_t>(next);
    } else {
      const uint16_t last = LastTrackNumber(dev);
      // With no writable address, the end of the last track, its start plus its size, is taken
      // instead.
      size = TrackStart(dev, last) + TrackSize(dev, last);
    }
  }

  std::string text = "Disc size : " + std::to_string(size) + " blocks";
  if (IsDvdKind(kind) && LayerCount(dev) == 2) {
    const uint32_t layer0 = Layer0Sectors(dev, true);
    // Computed in 64 bits, so a layer 0 size of 0 shows -1 instead of wrapping.
    text += ", layer 0 end address : " + std::to_string(static_cast<int64_t>(layer0) - 1);
  }
  SayStatus(status, text);
  return size;
}

}  // namespace dorvex
