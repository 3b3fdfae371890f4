/*
 * Waits for the drive, detects the disc kind and reads its total capacity. It clamps that capacity
 * into 0 to 7FFFFFFFh, shows it with an unformatted note for a DVD+RW, and returns it.
 */
#include "engines/range/disc_raw_size.h"

#include <algorithm>
#include <string>

#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "engines/range/disc_ready.h"

namespace dorvex {

uint32_t DetectDiscRawSize(AtapiDevice& dev, const StatusFunction& status,
                           const std::atomic<bool>* stop) {
  if (!DiscReadyToMeasure(dev, status, "Detecting disc raw size ...", stop)) return 0;
  const DiscKind kind = DetectDiscKind(dev);
  const int64_t capacity = TotalCapacity(dev, kind);
  // A negative capacity becomes 0, which callers read as failure; anything above 7FFFFFFFh is cut
  // to 7FFFFFFFh.
  const uint32_t size = static_cast<uint32_t>(std::clamp<int64_t>(capacity, 0, 0x7FFFFFFF));
  std::string text = "Disc raw size : " + std::to_string(size) + " blocks";
  if (kind == DiscKind::kDvdPlusRw && !Formatted(dev, kind)) text += " (Unformatted)";
  SayStatus(status, text);
  return size;
}

}  // namespace dorvex
