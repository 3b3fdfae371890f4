#pragma once

#include <cstdint>
#include <string>

// CD addresses and times: 75 frames a second, LBA 0 is the time 00:02:00. An ATIP time is
// kept as the number minute * 10000 + second * 100 + frame.
namespace dorvex {

int32_t MsfToLba(int32_t minute, int32_t second, int32_t frame);
int32_t LbaMinute(int32_t lba);
int32_t LbaSecond(int32_t lba);
int32_t LbaFrame(int32_t lba);
// Two decimal digits of |value| packed in one byte (59 -> 0x59).
uint8_t ToBcd(int32_t value);

// An ATIP time number from its parts, and back.
inline uint32_t AtipTimeNumber(uint32_t minute, uint32_t second, uint32_t frame) {
  return minute * 10000 + second * 100 + frame;
}
// "MM:SS:FF" of an ATIP time number (972703 -> "97:27:03").
std::string AtipTimeText(uint32_t time);
// The block address of an ATIP time number.
int32_t AtipTimeToLba(uint32_t time);

}  // namespace dorvex
