#include "drive/commands/vendor.h"

#include "drive/commands/cdb.h"
#include "drive/identify/time_math.h"

namespace dorvex {

namespace {

constexpr uint8_t kOpDiag = 0xDF;
constexpr uint8_t kOpErrorReport = 0xF3;
constexpr uint8_t kSenseIllegalRequest = 5;

bool NoData(AtapiDevice& dev, const Cdb& cdb) {
  return dev.ExecCommand(cdb.bytes, TransferDirection::None, 0);
}

bool DataIn(AtapiDevice& dev, const Cdb& cdb, uint32_t length) {
  return dev.ExecCommand(cdb.bytes, TransferDirection::In, length);
}

}  // namespace

bool DiagPrepare(AtapiDevice& dev, uint8_t a, uint8_t b) {
  // byte 1: 90h; byte 2: a; byte 3: b.
  Cdb cdb(kOpDiag);
  cdb[1] = 0x90;
  cdb[2] = a;
  cdb[3] = b;
  return NoData(dev, cdb);
}

bool DiagSetMode(AtapiDevice& dev, uint8_t mode) {
  // byte 1: 07h; byte 2: mode (0 C1/C2, 1 ATIP/ADIP).
  Cdb cdb(kOpDiag);
  cdb[1] = 0x07;
  cdb[2] = mode;
  return NoData(dev, cdb);
}

bool DiagSession(AtapiDevice& dev, uint8_t session) {
  // byte 1: 01h; byte 2: 0 start, 1 stop counting.
  Cdb cdb(kOpDiag);
  cdb[1] = 0x01;
  cdb[2] = session;
  return NoData(dev, cdb);
}

bool DiagSeek(AtapiDevice& dev, uint8_t x, uint8_t y, uint8_t z) {
  // byte 1: A0h; bytes 3-5: BCD minute, second, frame (CD) or 24-bit address (DVD).
  Cdb cdb(kOpDiag);
  cdb[1] = 0xA0;
  cdb[3] = x;
  cdb[4] = y;
  cdb[5] = z;
  return NoData(dev, cdb);
}

bool DiagSeekCdLba(AtapiDevice& dev, int32_t lba) {
  return DiagSeek(dev, ToBcd(LbaMinute(lba)), ToBcd(LbaSecond(lba)), ToBcd(LbaFrame(lba)));
}

bool DiagSeekDvd(AtapiDevice& dev, uint32_t address) {
  return DiagSeek(dev, static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                  static_cast<uint8_t>(address));
}

bool DiagNext(AtapiDevice& dev, uint8_t a, uint8_t b) {
  // byte 1: 97h; byte 2: a; byte 3: b.
  Cdb cdb(kOpDiag);
  cdb[1] = 0x97;
  cdb[2] = a;
  cdb[3] = b;
  return NoData(dev, cdb);
}

bool DiagNextAtip(AtapiDevice& dev, uint8_t a) {
  // byte 1: 98h; byte 2: a.
  Cdb cdb(kOpDiag);
  cdb[1] = 0x98;
  cdb[2] = a;
  return NoData(dev, cdb);
}

bool DiagRead(AtapiDevice& dev, uint8_t selector) {
  // byte 1: 82h; byte 2: 5 counters, 9 position. In, 128 bytes.
  Cdb cdb(kOpDiag);
  cdb[1] = 0x82;
  cdb[2] = selector;
  return DataIn(dev, cdb, kDiagAnswerLength);
}

bool DiagReadCounts(AtapiDevice& dev) {
  return DiagRead(dev, kDiagReadCounts);
}

bool DiagReadPosition(AtapiDevice& dev) {
  return DiagRead(dev, kDiagReadPosition);
}

bool ErrorReport(AtapiDevice& dev, uint8_t variant) {
  // byte 1: 0Eh; byte 8: variant (10h). In, 8 bytes.
  Cdb cdb(kOpErrorReport);
  cdb[1] = 0x0E;
  cdb[8] = variant;
  return DataIn(dev, cdb, kErrorReportLength);
}

bool ReadLaserPower(AtapiDevice& dev, uint8_t b6, uint8_t flag) {
  // bytes 1-2: 00 04; byte 6: b6; byte 9: bit 0 flag. In, 128 bytes.
  Cdb cdb(kOpDiag);
  cdb[2] = 0x04;
  cdb[6] = b6;
  cdb[9] = flag & 1;
  return DataIn(dev, cdb, kDiagAnswerLength);
}

bool ReadFlashId(AtapiDevice& dev) {
  // byte 1: 11h. In, 128 bytes.
  Cdb cdb(kOpDiag);
  cdb[1] = 0x11;
  return DataIn(dev, cdb, kDiagAnswerLength);
}

bool ReadMediaIdVendor(AtapiDevice& dev) {
  // bytes 1-3: 00 03 01. In, 12 bytes.
  Cdb cdb(kOpDiag);
  cdb[2] = 0x03;
  cdb[3] = 0x01;
  return DataIn(dev, cdb, kMediaIdVendorLength);
}

bool ReadMediaList(AtapiDevice& dev, uint8_t b6, uint16_t length) {
  // bytes 1-3: 00 03 00; byte 6: b6; bytes 7-8: allocation. In, allocation bytes.
  Cdb cdb(kOpDiag);
  cdb[2] = 0x03;
  cdb[6] = b6;
  cdb.PutBE16(7, length);
  return DataIn(dev, cdb, length);
}

bool BooktypeProbe(AtapiDevice& dev) {
  // bytes 1-3: 00 0F FF. In, 128 bytes.
  Cdb cdb(kOpDiag);
  cdb[2] = 0x0F;
  cdb[3] = 0xFF;
  return DataIn(dev, cdb, kDiagAnswerLength);
}

bool ReadBooktype(AtapiDevice& dev) {
  // bytes 1-3: 00 0F 00. In, 128 bytes.
  Cdb cdb(kOpDiag);
  cdb[2] = 0x0F;
  return DataIn(dev, cdb, kDiagAnswerLength);
}

bool SetBooktype(AtapiDevice& dev, uint8_t mode, uint8_t index) {
  // bytes 1-3: 00 0F 00; byte 7: mode (1 store, 2 write now); byte 8: book type index.
  Cdb cdb(kOpDiag);
  cdb[2] = 0x0F;
  cdb[7] = mode;
  cdb[8] = index;
  return NoData(dev, cdb);
}

bool BooktypeSupported(AtapiDevice& dev) {
  if (BooktypeProbe(dev)) return false;
  return dev.LastResult().status == CommandResult::kCheckCondition &&
         dev.SenseKeyIs(kSenseIllegalRequest);
}

double LaserDecay(AtapiDevice& dev, uint8_t which) {
  if (!ReadLaserPower(dev, 0, 0)) return -1.0;
  const auto pair = DecodeLaserPower(dev.Received(), which);
  return pair ? LaserDecayPercent(*pair) : -1.0;
}

}  // namespace dorvex
