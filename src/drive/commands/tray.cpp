/*
 * Maps START STOP UNIT's load-eject and start bits to four tray and spindle actions, and reads the
 * tray state from one polled media event. TrayOpen and TrayClosed each send their own command, so
 * both can be false when the command fails.
 */
#include "drive/commands/tray.h"

#include "drive/commands/mmc.h"

namespace dorvex {

namespace {

constexpr uint8_t kMediaClass = 0x10;
constexpr uint16_t kMediaEventLength = 8;
constexpr size_t kMediaStatusByte = 5;
constexpr uint8_t kTrayOpenBit = 0x01;

// The media status byte of a polled media event; nothing when the drive fails or sends less.
bool ReadMediaStatus(AtapiDevice& dev, uint8_t& status) {
  if (!GetEventStatus(dev, 1, kMediaClass, kMediaEventLength, 0)) return false;
  // The tray bit sits in byte 5, so an answer of 5 bytes or fewer counts as a failure, not as a
  // closed tray.
  if (dev.Received().size() <= kMediaStatusByte) return false;
  status = dev.GetByte(kMediaStatusByte);
  return true;
}

}  // namespace

bool LoadTray(AtapiDevice& dev) {
  return StartStopUnit(dev, {.loej = 1, .start = 1});
}
bool EjectTray(AtapiDevice& dev) {
  return StartStopUnit(dev, {.loej = 1});
}
bool StopSpindle(AtapiDevice& dev) {
  return StartStopUnit(dev, {});
}
bool StartSpindle(AtapiDevice& dev) {
  return StartStopUnit(dev, {.start = 1});
}

bool TrayOpen(AtapiDevice& dev) {
  uint8_t status = 0;
  // When the read fails, the && returns false without testing the bit, so a failure never reads as
  // open.
  return ReadMediaStatus(dev, status) && (status & kTrayOpenBit) != 0;
}

bool TrayClosed(AtapiDevice& dev) {
  uint8_t status = 0;
  return ReadMediaStatus(dev, status) && (status & kTrayOpenBit) == 0;
}

}  // namespace dorvex
