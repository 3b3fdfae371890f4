/*
 * Reads the drive's RPC state with REPORT KEY format 08h and turns it into the status lines of the
 * region setting. It also predicts how many user changes a region change would leave. In
 * RegionStatusLines, ReadRpcState runs first because on failure the sense of that failed command
 * is what is shown. On success a second region query follows through ReportRegion: 0 means not
 * set, and a negative result adds no line.
 */
#include "drive/info/region_status.h"

#include <array>

#include "drive/commands/mmc.h"
#include "drive/commands/region.h"
#include "drive/tables/sense_table.h"

namespace dorvex {

namespace {

constexpr uint8_t kRpcStateFormat = 8;
constexpr uint16_t kRpcStateLength = 8;

constexpr std::array<const char*, 4> kTypeCodeLines = {
    "Type Code : No drive region setting",
    "Type Code : Drive region is set",
    "Type Code : Drive region is set, with additional restrictions required to make a change",
    "Type Code : Drive region has been set permanently, but may be reset by the vendor if "
    "necessary",
};

}  // namespace

// Byte 4: type code (bits 7-6), vendor resets (5-3), user changes (2-0); byte 5 the region
// mask; byte 6 the RPC scheme.
std::optional<RpcState> ReadRpcState(AtapiDevice& dev) {
  if (!ReportKey(dev, {.allocation = kRpcStateLength, .keyFormat = kRpcStateFormat}))
    return std::nullopt;
  // Bytes 4 to 6 are decoded below, so a shorter answer counts as a failure.
  if (dev.Received().size() < 7) return std::nullopt;
  const uint8_t byte4 = dev.GetByte(4);
  // Byte 4 = 4Bh (01 001 011) gives type code 1, 1 vendor reset and 3 user changes.
  return RpcState{static_cast<uint8_t>(byte4 >> 6), static_cast<uint8_t>((byte4 >> 3) & 7),
                  static_cast<uint8_t>(byte4 & 7), dev.GetByte(5), dev.GetByte(6)};
}

std::vector<std::string> RegionStatusLines(AtapiDevice& dev) {
  std::vector<std::string> lines;
  const std::optional<RpcState> state = ReadRpcState(dev);
  if (!state) {
    lines.push_back(SenseText(dev));
    // Sense key 5 with ASC 24h and ASCQ 00h (invalid field) adds the hint after the sense text.
    if (dev.SenseIs(5, 0x24, 0x00)) lines.emplace_back("RPC maybe disabled.");
    return lines;
  }
  // The shift already gives 0 to 3; the mask keeps the index inside the four lines.
  lines.emplace_back(kTypeCodeLines[state->typeCode & 3]);
  lines.push_back("# of Vendor Resets Available : " + std::to_string(state->vendorResets));
  lines.push_back("# of User Controlled Changes Available : " + std::to_string(state->userChanges));
  const int region = ReportRegion(dev);
  if (region == 0) lines.emplace_back("Drive region not set yet.");
  if (region > 0) lines.push_back("Drive DVD region : " + std::to_string(region));
  return lines;
}

int ChangesLeftAfter(const RpcState& state, int region) {
  // If the drive already holds the target region's mask, no change is used up. Otherwise the count
  // drops by one but never below 0, so 0 stays 0 and 3 becomes 2.
  if (state.mask == RegionMask(region)) return state.userChanges;
  return state.userChanges > 0 ? state.userChanges - 1 : 0;
}

}  // namespace dorvex
