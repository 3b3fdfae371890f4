#pragma once

#include <cstdint>

#include "drive/atapi_device.h"
#include "drive/commands/vendor_answers.h"
#include "drive/commands/vendor_media_list.h"

// Vendor diagnostic commands (DFh and F3h families) of the drives this program measures:
// error counters while the drive plays a disc, laser power, flash ROM, media ids, the
// firmware's media list and the DVD+R/+RW book type. Each operation sends one 12-byte CDB
// and returns the executor's result; the sense of a failure stays readable on the device.
// Answers land in DataIn; decode them with vendor_answers.h / vendor_media_list.h from
// dev.Received(), which holds only the bytes the drive actually transferred.
namespace dorvex {

// DiagSetMode modes.
inline constexpr uint8_t kDiagModeC1C2 = 0;
inline constexpr uint8_t kDiagModeAtip = 1;  // ATIP on CD, ADIP on DVD
// DiagSession arguments.
inline constexpr uint8_t kDiagSessionStart = 0;
inline constexpr uint8_t kDiagSessionStop = 1;
// DiagRead selectors.
inline constexpr uint8_t kDiagReadCounts = 5;
inline constexpr uint8_t kDiagReadPosition = 9;
// The error-report variant every caller sends.
inline constexpr uint8_t kErrorReportStatus = 0x10;
// Answer sizes.
inline constexpr uint32_t kDiagAnswerLength = 128;
inline constexpr uint32_t kErrorReportLength = 8;
inline constexpr uint32_t kMediaIdVendorLength = 12;
inline constexpr uint16_t kMediaListLength = 0xFFFE;
// LaserDecay / DecodeLaserPower: which pair of the laser power answer.
inline constexpr uint8_t kLaserDvd = 0;
inline constexpr uint8_t kLaserCd = 1;
// SetBooktype modes: store the setting for later recordings, or rewrite the loaded DVD+RW.
inline constexpr uint8_t kBooktypeModeStore = 1;
inline constexpr uint8_t kBooktypeModeWriteNow = 2;

// --- Error counting (DFh) ---

// DF 90 a b, no data. Sent once with (0xAA, 0x00) before an ATIP/ADIP scan.
bool DiagPrepare(AtapiDevice& dev, uint8_t a, uint8_t b);
// DF 07 m, no data. m: kDiagModeC1C2 or kDiagModeAtip.
bool DiagSetMode(AtapiDevice& dev, uint8_t mode);
// DF 01 s, no data. kDiagSessionStart starts counting; kDiagSessionStop returns the drive to
// normal operation (every scan ends with it, stopped or failed).
bool DiagSession(AtapiDevice& dev, uint8_t session);
// DF A0 00 x y z, no data. CD: minute, second, frame in BCD; DVD: 24-bit address, high first.
bool DiagSeek(AtapiDevice& dev, uint8_t x, uint8_t y, uint8_t z);
// DiagSeek to a CD block: BCD minute, second, frame of the LBA. Fields of a time before
// 00:00:00 come out negative and are encoded from their absolute value.
bool DiagSeekCdLba(AtapiDevice& dev, int32_t lba);
// DiagSeek to a DVD address: its low 24 bits, high byte first.
bool DiagSeekDvd(AtapiDevice& dev, uint32_t address);
// DF 97 a b, no data. Keeps C1/C2 counting running; sent with (0, 0).
bool DiagNext(AtapiDevice& dev, uint8_t a, uint8_t b);
// DF 98 a, no data. Keeps ATIP/ADIP counting running; sent with 1.
bool DiagNextAtip(AtapiDevice& dev, uint8_t a);
// DF 82 k, in 128. k: kDiagReadCounts or kDiagReadPosition.
bool DiagRead(AtapiDevice& dev, uint8_t selector);
// DiagRead(5): the counters. Decode with DecodeC1C2Counts or DecodeAtipCounts.
bool DiagReadCounts(AtapiDevice& dev);
// DiagRead(9): the current position. Decode with DecodeCdPosition or DecodeDvdPosition.
bool DiagReadPosition(AtapiDevice& dev);

// --- Error report (F3h) ---

// F3 0E 00 00 00 00 00 00 v, in 8; always sent with kErrorReportStatus. Position and counts
// of one second of CD or one ECC block of DVD: DecodeCdErrorReport / DecodeDvdErrorReport.
bool ErrorReport(AtapiDevice& dev, uint8_t variant);

// --- Drive and disc queries and settings (DFh) ---

// DF 00 04 00 00 00 b6 00 00 flag&1, in 128; sent with (0, 0). Decode: DecodeLaserPower.
bool ReadLaserPower(AtapiDevice& dev, uint8_t b6, uint8_t flag);
// DF 11, in 128. Decode: DecodeFlashId.
bool ReadFlashId(AtapiDevice& dev);
// DF 00 03 01, in 12. Decode: DecodeMediaIdVendor.
bool ReadMediaIdVendor(AtapiDevice& dev);
// DF 00 03 00 00 00 b6 len-hi len-lo, in length; sent with (0, kMediaListLength).
// Decode: DecodeMediaList.
bool ReadMediaList(AtapiDevice& dev, uint8_t b6, uint16_t length);
// DF 00 0F FF, in 128. Firmware that can change the book type rejects it (see
// BooktypeSupported).
bool BooktypeProbe(AtapiDevice& dev);
// DF 00 0F 00, in 128. Decode: DecodeBooktypeSetting.
bool ReadBooktype(AtapiDevice& dev);
// DF 00 0F 00 00 00 00 mode index, no data. mode: kBooktypeModeStore or
// kBooktypeModeWriteNow; index: kBooktypeNormal, kBooktypeDvdRom or kBooktypeDvdPlusRw.
// A failed write-now tells its reason by sense: 5/30/05 unformatted disc, 5/24/00 not
// supported.
bool SetBooktype(AtapiDevice& dev, uint8_t mode, uint8_t index);

// --- Composites ---

// True only when BooktypeProbe is rejected with check condition, sense key 5. A probe that
// succeeds, or fails any other way, means the firmware cannot change the book type.
bool BooktypeSupported(AtapiDevice& dev);

// How far the laser's power has moved from its factory value, in per cent:
// |value - base| x 100 / base of the CD (kLaserCd) or DVD (kLaserDvd) pair of
// ReadLaserPower(0, 0). -1.0 when the command fails, the pair was not transferred, or the
// base is 0 (no reference to measure against).
double LaserDecay(AtapiDevice& dev, uint8_t which);

}  // namespace dorvex
