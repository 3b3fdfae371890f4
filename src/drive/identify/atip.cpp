#include "drive/identify/atip.h"

#include "drive/commands/mmc.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/time_math.h"

namespace dorvex {

namespace {
// ATIP descriptor (READ TOC/PMA/ATIP format 4): lead-in start at bytes 8-10, lead-out start
// at bytes 12-14. Disc information: the same two times at bytes 17-19 and 21-23.
constexpr size_t kAtipTimes = 8;
constexpr size_t kDiscInfoTimes = 17;

// The time a disc without ATIP reports (FF FF FF in its disc information).
bool IsAbsentAtipTime(uint32_t time) {
  return time == AtipTimeNumber(0xFF, 0xFF, 0xFF);
}
}  // namespace

uint32_t AtipTime(AtapiDevice& dev, uint8_t which) {
  size_t p = kAtipTimes;
  const bool atip = ReadTocPmaAtip(dev, {.msf = 1, .format = kTocFormatAtip, .allocation = 256}) &&
                    !(dev.GetByte(0) == 0 && dev.GetByte(1) == 2);
  if (!atip) {
    if (!ReadDiscInformation(dev, 256, 0)) return 0;
    p = kDiscInfoTimes;
  }
  if (which != kAtipLeadIn) p += 4;
  if (dev.Received().size() < p + 3) return 0;
  const uint32_t time = AtipTimeNumber(dev.GetByte(p), dev.GetByte(p + 1), dev.GetByte(p + 2));
  // A disc without ATIP reports FF FF FF there: no time at all.
  return IsAbsentAtipTime(time) ? 0 : time;
}

std::string LeadInText(AtapiDevice& dev) {
  return AtipTimeText(AtipTime(dev, kAtipLeadIn));
}

std::string LeadOutText(AtapiDevice& dev) {
  return AtipTimeText(AtipTime(dev, kAtipLeadOut));
}

uint8_t DyeType(AtapiDevice& dev, DiscKind kind) {
  if (kind < DiscKind::kCdRom || !IsCdKind(kind)) return 0;
  if (IsCdRwKind(kind)) return 3;
  // The units digit of the lead-in frame tells the dye: 0-4 cyanine, 5-9 phthalocyanine. A
  // pressed disc has no ATIP and so no dye.
  const uint32_t leadIn = AtipTime(dev, kAtipLeadIn);
  if (leadIn == 0) return 0;
  return leadIn % 10 <= 4 ? 1 : 2;
}

}  // namespace dorvex
