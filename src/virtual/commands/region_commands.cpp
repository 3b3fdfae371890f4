// REPORT KEY and SEND KEY for the drive's DVD region (RPC phase II). The drive starts with no
// region; every change uses up one of the user's changes, and the last one makes it stick.
#include <bit>

#include "virtual/commands/handlers.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr uint8_t kRpcState = 0x08;      // REPORT KEY key format
constexpr uint8_t kRpcStructure = 0x06;  // SEND KEY key format
constexpr uint8_t kInvalidateAgid = 0x3F;

}  // namespace

// REPORT KEY (A4h): bytes 2-5 LBA; byte 7 key class (0); bytes 8-9 allocation; byte 10 bits
// 7-6 AGID, bits 5-0 key format. Format 08h: 8 bytes, byte 4 type code (7-6), vendor resets
// left (5-3), user changes left (2-0); byte 5 region mask; byte 6 RPC scheme (1: phase II).
Sense ReportKey(Command& c) {
  const DriveModel& m = c.drive.Model();
  if (!m.regionControl) return sense::kInvalidOpcode;
  if (c.Byte(7) != 0) return sense::kInvalidField;
  const uint8_t format = c.Byte(10) & 0x3F;
  if (format == kInvalidateAgid) return sense::kGood;
  if (format != kRpcState) return sense::kInvalidField;
  const RegionState& r = c.drive.State().region;
  Answer a = c.NewAnswer(8);
  a.U16(0, 6);
  a.U8(4, r.TypeCode() << 6 | (r.vendorResets & 7) << 3 | (r.userChanges & 7));
  a.U8(5, r.mask);
  a.U8(6, 1);
  return c.Send(a, c.Be16(8));
}

// SEND KEY (A3h): byte 7 key class (0); bytes 8-9 parameter list length; byte 10 bits 7-6
// AGID, bits 5-0 key format. Format 06h sets the region: 8 bytes, byte 4 the preferred
// region mask with exactly one region playable.
Sense SendKey(Command& c) {
  if (!c.drive.Model().regionControl) return sense::kInvalidOpcode;
  if (c.Byte(7) != 0) return sense::kInvalidField;
  const uint8_t format = c.Byte(10) & 0x3F;
  if (format == kInvalidateAgid) return sense::kGood;
  if (format != kRpcStructure) return sense::kInvalidField;
  const uint16_t length = c.Be16(8);
  const std::span<const uint8_t> p = c.Parameters(length);
  if (length < 8 || p.size() < 8) return sense::kParameterListLength;
  const uint8_t mask = p[4];
  if (std::popcount(static_cast<uint8_t>(~mask)) != 1) return sense::kInvalidParameter;
  RegionState& r = c.drive.State().region;
  if (mask == r.mask) return sense::kGood;  // already this region: no change spent
  if (r.userChanges == 0) return sense::kRegionResetCount;
  r.mask = mask;
  --r.userChanges;
  return sense::kGood;
}

}  // namespace dorvex::vdrive::handlers
