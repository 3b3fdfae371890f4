/*
 * Builds and parses the RPC-II region mask and carries it through SEND KEY and REPORT KEY.
 * SetRegion writes an 8-byte parameter list into DataOut before sending, and ReportRegion reads
 * the mask byte from what the drive returned.
 */
#include "drive/commands/region.h"

#include <algorithm>

#include "drive/commands/mmc.h"

namespace dorvex {

namespace {

constexpr uint8_t kRpcStructure = 6;
constexpr uint8_t kRpcState = 8;
constexpr uint16_t kRpcLength = 8;
constexpr size_t kMaskByte = 5;

}  // namespace

uint8_t RegionMask(int region) {
  // For example, region 2 gives 1 << 1 = 0x02 and 0xFF ^ 0x02 = 0xFD, so only bit 1 is clear.
  return static_cast<uint8_t>(0xFF ^ (1u << (region - 1)));
}

int RegionFromMask(uint8_t mask) {
  const uint8_t allowed = static_cast<uint8_t>(~mask);
  // Bits are scanned from bit 7 down, so a mask that clears several bits yields the highest
  // region; 0xFD inverts to 0x02 and gives 2.
  for (int region = 8; region >= 1; --region) {
    if ((allowed >> (region - 1)) & 1) return region;
  }
  return 0;
}

bool SetRegion(AtapiDevice& dev, int region) {
  if (region < 1 || region > 8) return false;
  if (dev.DataOutLength() < kRpcLength) dev.EnsureDataOut(kRpcLength);
  uint8_t* out = dev.DataOut();
  // The whole list is zeroed so its reserved bytes hold no leftovers of an earlier transfer in
  // DataOut.
  std::fill_n(out, kRpcLength, uint8_t{0});
  out[1] = 0x06;  // data length: the six bytes that follow
  out[4] = RegionMask(region);
  return SendKey(dev, {.parameterLength = kRpcLength, .keyFormat = kRpcStructure});
}

int ReportRegion(AtapiDevice& dev) {
  if (!ReportKey(dev, {.allocation = kRpcLength, .keyFormat = kRpcState})) return -1;
  if (dev.Received().size() <= kMaskByte) return -1;
  return RegionFromMask(dev.GetByte(kMaskByte));
}

}  // namespace dorvex
