#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Decoders of the vendor commands' answers. Each takes the bytes the drive actually
// transferred (AtapiDevice::Received()) and gives nothing when the fields it needs were not
// all transferred: a short answer is treated like a failed command, never padded.
namespace dorvex {

// A CD time. ATIP-style tables key on Number(): minute x 10000 + second x 100 + frame.
struct CdTime {
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t frame = 0;
  uint32_t Number() const { return minute * 10000u + second * 100u + frame; }
  bool operator==(const CdTime&) const = default;
};

// A BCD byte as a number: high nibble x 10 + low nibble, not validated (A-F digits count as
// 10-15).
uint8_t FromBcd(uint8_t bcd);
// LBA of a CD time: minute x 4500 + second x 75 + frame - 150.
int32_t CdTimeToLba(const CdTime& time);

// DiagReadCounts in C1/C2 mode. Needs bytes 0-3.
struct C1C2Counts {
  uint16_t c1 = 0;  // bytes 0-1
  uint16_t c2 = 0;  // bytes 2-3
};
std::optional<C1C2Counts> DecodeC1C2Counts(std::span<const uint8_t> answer);

// DiagReadCounts in ATIP/ADIP mode. Needs bytes 0-12 (and 6-7 on DVD).
struct AtipCounts {
  uint8_t errors = 0;      // byte 5
  uint8_t continuous = 0;  // byte 12
  uint16_t units = 0;      // DVD: bytes 6-7; CD: 75, one second of ATIP frames
};
inline constexpr uint16_t kAtipUnitsPerSecond = 75;
std::optional<AtipCounts> DecodeAtipCounts(std::span<const uint8_t> answer, bool dvd);

// DiagReadPosition on CD: bytes 0-2 minute, second, frame in BCD.
struct CdPosition {
  CdTime time;      // decoded from BCD
  int32_t lba = 0;  // CdTimeToLba(time)
};
std::optional<CdPosition> DecodeCdPosition(std::span<const uint8_t> answer);
// DiagReadPosition on DVD: bytes 0-2, the 24-bit address.
std::optional<uint32_t> DecodeDvdPosition(std::span<const uint8_t> answer);

// ErrorReport on CD: bytes 1-3 minute, second, frame (binary), C1 bytes 4-5, C2 bytes 6-7.
struct CdErrorReport {
  CdTime time;
  int32_t lba = 0;  // CdTimeToLba(time)
  uint16_t c1 = 0;
  uint16_t c2 = 0;
};
std::optional<CdErrorReport> DecodeCdErrorReport(std::span<const uint8_t> answer);

// ErrorReport on DVD: the ECC block's address (bytes 0-3 in a single-layer scan, bytes 1-3 in
// a dual-layer scan), PI bytes 4-5, PIF bytes 6-7.
struct DvdErrorReport {
  uint32_t address = 0;
  uint16_t pi = 0;
  uint16_t pif = 0;
};
std::optional<DvdErrorReport> DecodeDvdErrorReport(std::span<const uint8_t> answer, bool dualLayer);

// One pair of ReadLaserPower: CD (which = 1) at bytes 6-7 and 8-9, DVD (which = 0) at bytes
// 18-19 and 20-21. The base is the factory value the second is measured against.
struct LaserPowerPair {
  uint16_t base = 0;
  uint16_t value = 0;
};
std::optional<LaserPowerPair> DecodeLaserPower(std::span<const uint8_t> answer, uint8_t which);
// |value - base| x 100 / base; -1.0 when base is 0.
double LaserDecayPercent(const LaserPowerPair& pair);

// ReadFlashId: byte 0 manufacturer id, byte 1 device id (FindFlashRom's key). Valid only when
// both were transferred and at least one byte of the answer (up to 128) is non-zero.
struct FlashId {
  uint8_t manufacturer = 0;
  uint8_t device = 0;
};
std::optional<FlashId> DecodeFlashId(std::span<const uint8_t> answer);

// ReadMediaIdVendor: the manufacturer id, 8 characters for DVD+R/+RW, 12 for DVD-R/-RW.
// The text ends at the first zero byte or at the end of what was transferred.
inline constexpr size_t kDvdPlusMediaIdVendorChars = 8;
inline constexpr size_t kDvdMinusMediaIdVendorChars = 12;
std::string DecodeMediaIdVendor(std::span<const uint8_t> answer, size_t chars);

// ReadBooktype byte 0 as the book type list index: 1 and 2 as they are, anything else 0.
inline constexpr uint8_t kBooktypeNormal = 0;
inline constexpr uint8_t kBooktypeDvdRom = 1;
inline constexpr uint8_t kBooktypeDvdPlusRw = 2;
std::optional<uint8_t> DecodeBooktypeSetting(std::span<const uint8_t> answer);

}  // namespace dorvex
