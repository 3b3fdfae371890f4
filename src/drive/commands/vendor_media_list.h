#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drive/commands/vendor_answers.h"

// The firmware's list of known media (ReadMediaList): 16-byte records from byte 0.
namespace dorvex {

// Record classes (byte 0). 0 ends the table; 6-9 and 14-255 are not shown.
inline constexpr uint8_t kMediaClassEnd = 0;
inline constexpr uint8_t kMediaClassCdR = 1;
inline constexpr uint8_t kMediaClassCdRw = 2;
inline constexpr uint8_t kMediaClassLsCdr = 3;
inline constexpr uint8_t kMediaClassUsRw = 4;
inline constexpr uint8_t kMediaClassHsRw = 5;
inline constexpr uint8_t kMediaClassDvdPlusR = 10;
inline constexpr uint8_t kMediaClassDvdPlusRw = 11;
inline constexpr uint8_t kMediaClassDvdMinusR = 12;
inline constexpr uint8_t kMediaClassDvdMinusR2 = 13;
inline constexpr size_t kMediaListRecordSize = 16;
inline constexpr size_t kMediaIdChars = 11;

// One shown record.
struct MediaListEntry {
  // 1-based position of the record in the answer, skipped records counted.
  uint32_t recordNumber = 0;
  uint8_t mediaClass = 0;  // byte 0
  uint8_t speed = 0;       // byte 1: highest speed, X
  // CD classes 1-5: bytes 2-4, ATIP lead-in start (from BCD).
  CdTime leadIn;
  // CD classes 1, 3 and 5: bytes 5-7, last possible lead-out start (from BCD).
  bool hasLeadOut = false;
  CdTime leadOut;
  // DVD classes 10-13: bytes 2-12, up to the first zero byte.
  std::string mediaId;
};

// The class's name as the media list shows it ("CD-R", "LS-CDR", "DVD+RW", ...); empty for a
// class that is not shown.
const char* MediaClassName(uint8_t mediaClass);
bool IsCdMediaClass(uint8_t mediaClass);
bool IsDvdMediaClass(uint8_t mediaClass);

// Walks the complete 16-byte records of the answer: a record whose byte 2 is 0 is skipped
// (whatever its class); class 0 then ends the walk; classes not shown are skipped. A partial
// record at the end of what was transferred is ignored.
std::vector<MediaListEntry> DecodeMediaList(std::span<const uint8_t> answer);

}  // namespace dorvex
