/*
 * Turns raw answers of the vendor diagnostic and error-report commands into typed values. Each
 * decoder first checks that the received span covers every byte it reads, then pulls big-endian
 * fields through the Be16/Be24/Be32 helpers. CD times go through CdTimeToLba, so positions and
 * error reports share one LBA scale. Nothing is kept between calls, so an answer can be decoded
 * any number of times.
 */
#include "drive/commands/vendor_answers.h"

#include <algorithm>
#include <cstdlib>

#include "drive/identify/time_math.h"

namespace dorvex {

namespace {

// Reads of an answer the caller has checked to be long enough.
uint16_t Be16(std::span<const uint8_t> a, size_t at) {
  // Bytes 01 2C give 0x012C = 300.
  return static_cast<uint16_t>(a[at] << 8 | a[at + 1]);
}

uint32_t Be24(std::span<const uint8_t> a, size_t at) {
  return static_cast<uint32_t>(a[at]) << 16 | static_cast<uint32_t>(a[at + 1]) << 8 | a[at + 2];
}

uint32_t Be32(std::span<const uint8_t> a, size_t at) {
  // Reads bytes at..at+3 by putting byte at above the 24-bit read of the next three.
  return static_cast<uint32_t>(a[at]) << 24 | Be24(a, at + 1);
}

// Offsets of the laser power pairs: base, then the measured value.
constexpr size_t kLaserCdBase = 6;
constexpr size_t kLaserDvdBase = 18;
constexpr size_t kFlashIdAnswerLength = 128;

}  // namespace

uint8_t FromBcd(uint8_t bcd) {
  // 0x59 gives 5 x 10 + 9 = 59, while 0x1A gives 20 because the nibbles are not checked.
  return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

int32_t CdTimeToLba(const CdTime& time) {
  return MsfToLba(time.minute, time.second, time.frame);
}

std::optional<C1C2Counts> DecodeC1C2Counts(std::span<const uint8_t> answer) {
  // Both counters need four bytes; 00 0A 00 02 gives c1 10 and c2 2.
  if (answer.size() < 4) return std::nullopt;
  return C1C2Counts{Be16(answer, 0), Be16(answer, 2)};
}

std::optional<AtipCounts> DecodeAtipCounts(std::span<const uint8_t> answer, bool dvd) {
  // 13 bytes are required even on CD, where only bytes 5 and 12 are read, because byte 12 is the
  // last field used.
  if (answer.size() < 13) return std::nullopt;
  AtipCounts counts;
  counts.errors = answer[5];
  counts.continuous = answer[12];
  counts.units = dvd ? Be16(answer, 6) : kAtipUnitsPerSecond;
  return counts;
}

std::optional<CdPosition> DecodeCdPosition(std::span<const uint8_t> answer) {
  if (answer.size() < 3) return std::nullopt;
  CdPosition position;
  // The position is BCD, unlike the error report's binary time. Bytes 12 34 56 give 12:34:56,
  // which is LBA 54000 + 2550 + 56 - 150 = 56456.
  position.time = CdTime{FromBcd(answer[0]), FromBcd(answer[1]), FromBcd(answer[2])};
  position.lba = CdTimeToLba(position.time);
  return position;
}

std::optional<uint32_t> DecodeDvdPosition(std::span<const uint8_t> answer) {
  if (answer.size() < 3) return std::nullopt;
  return Be24(answer, 0);
}

std::optional<CdErrorReport> DecodeCdErrorReport(std::span<const uint8_t> answer) {
  if (answer.size() < 8) return std::nullopt;
  CdErrorReport report;
  // Byte 0 is skipped, and the time bytes are used as binary without FromBcd.
  report.time = CdTime{answer[1], answer[2], answer[3]};
  report.lba = CdTimeToLba(report.time);
  report.c1 = Be16(answer, 4);
  report.c2 = Be16(answer, 6);
  return report;
}

std::optional<DvdErrorReport> DecodeDvdErrorReport(std::span<const uint8_t> answer,
                                                   bool dualLayer) {
  if (answer.size() < 8) return std::nullopt;
  DvdErrorReport report;
  // A dual-layer address skips byte 0 and keeps 24 bits, while a single-layer address takes all
  // four bytes.
  report.address = dualLayer ? Be24(answer, 1) : Be32(answer, 0);
  report.pi = Be16(answer, 4);
  report.pif = Be16(answer, 6);
  return report;
}

std::optional<LaserPowerPair> DecodeLaserPower(std::span<const uint8_t> answer, uint8_t which) {
  if (which > 1) return std::nullopt;
  // which 1 selects the CD pair at offset 6 and which 0 the DVD pair at offset 18, so the answer
  // needs at least 10 or 22 bytes.
  const size_t at = which == 1 ? kLaserCdBase : kLaserDvdBase;
  if (answer.size() < at + 4) return std::nullopt;
  return LaserPowerPair{Be16(answer, at), Be16(answer, at + 2)};
}

double LaserDecayPercent(const LaserPowerPair& pair) {
  // A base of 0 gives no reference to measure against.
  if (pair.base == 0) return -1.0;
  const double base = pair.base;
  const double value = pair.value;
  // Base 200 and value 180 give |180 - 200| x 100 / 200 = 10.0 per cent.
  return std::abs(value - base) * 100.0 / base;
}

std::optional<FlashId> DecodeFlashId(std::span<const uint8_t> answer) {
  if (answer.size() < 2) return std::nullopt;
  // Only the first 128 bytes are tested for being all zero, and an all-zero answer means no flash
  // id rather than id 0/0.
  const auto bytes = answer.first(std::min(answer.size(), kFlashIdAnswerLength));
  if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) {
    return std::nullopt;
  }
  return FlashId{answer[0], answer[1]};
}

std::string DecodeMediaIdVendor(std::span<const uint8_t> answer, size_t chars) {
  const auto field = answer.first(std::min(answer.size(), chars));
  // Without a zero byte, the text takes every byte up to chars or up to the transferred length.
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

std::optional<uint8_t> DecodeBooktypeSetting(std::span<const uint8_t> answer) {
  if (answer.empty()) return std::nullopt;
  const uint8_t setting = answer[0];
  // Any byte other than 1 or 2 folds into kBooktypeNormal, so unknown settings read as normal.
  return setting == kBooktypeDvdRom || setting == kBooktypeDvdPlusRw ? setting : kBooktypeNormal;
}

}  // namespace dorvex
