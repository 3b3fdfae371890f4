#pragma once

#include "drive/atapi_device.h"

// Tray and spindle control on START STOP UNIT, and the tray state from the media event class.
namespace dorvex {

// START STOP UNIT with (loej, start) = (1, 1).
bool LoadTray(AtapiDevice& dev);
// (1, 0).
bool EjectTray(AtapiDevice& dev);
// (0, 0).
bool StopSpindle(AtapiDevice& dev);
// (0, 1).
bool StartSpindle(AtapiDevice& dev);

// GET EVENT STATUS NOTIFICATION, polled, media class (0x10), 8 bytes: bit 0 of byte 5 is
// "door or tray open". TrayOpen is true when the bit is set, TrayClosed when it is clear;
// both are false when the command fails or the drive sends fewer than 6 bytes.
bool TrayOpen(AtapiDevice& dev);
bool TrayClosed(AtapiDevice& dev);

}  // namespace dorvex
