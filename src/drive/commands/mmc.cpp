/*
 * Turns each SBC/MMC command into a 12-byte Cdb and passes it to AtapiDevice::ExecCommand with a
 * transfer direction and a byte count. The two local helpers cover the drive-to-host and no-data
 * cases, and the Out commands call ExecCommand directly. Read10, Write10 and ReadCd first work out
 * their transfer length from block counts, grow the matching buffer when it is shorter, and only
 * then build the block. No state is kept between calls, so callers read the outcome from
 * LastResult and the answer from DataIn afterwards.
 */
#include "drive/commands/mmc.h"

#include "drive/commands/cdb.h"

namespace dorvex {

namespace {

// Read10 assumes this many bytes per block for every medium; the block length that ReadCapacity
// reports is not used here.
constexpr uint32_t kBlockSize = 2048;

// The transfer length goes only to the executor, so each caller must also put the same count into
// the command's own allocation field.
bool In(AtapiDevice& dev, const Cdb& cdb, uint32_t length) {
  return dev.ExecCommand(cdb.bytes, TransferDirection::In, length);
}

bool NoData(AtapiDevice& dev, const Cdb& cdb) {
  return dev.ExecCommand(cdb.bytes, TransferDirection::None, 0);
}

}  // namespace

bool FormatUnit(AtapiDevice& dev, uint8_t cmplist, uint8_t control, uint16_t parameterLength) {
  Cdb cdb(0x04);
  cdb[1] = cmplist != 0 ? 0x19 : 0x11;
  cdb[5] = control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::Out, parameterLength);
}

bool StartStopUnit(AtapiDevice& dev, const StartStopRequest& r) {
  Cdb cdb(0x1B);
  cdb[1] = r.immed;
  // For example, loej 1 with start 0 gives 0x02 (eject), loej 1 with start 1 gives 0x03 (load),
  // and powerCondition 2 adds 0x20.
  cdb[4] = static_cast<uint8_t>(r.powerCondition << 4 | r.loej << 1 | r.start);
  return NoData(dev, cdb);
}

bool ReadFormatCapacities(AtapiDevice& dev, uint16_t allocation, uint8_t control) {
  Cdb cdb(0x23);
  // The same allocation value is sent to the drive and given to the executor as the expected
  // length, so the two limits agree.
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return In(dev, cdb, allocation);
}

bool ReadCapacity(AtapiDevice& dev) {
  return In(dev, Cdb(0x25), 8);
}

bool Read10(AtapiDevice& dev, uint8_t fua, uint32_t lba, uint16_t blocks, uint8_t control) {
  // Because blocks is 16-bit, the product is at most 65535 × 2048 = 134215680, which always fits
  // in 32 bits; 0 blocks gives length 0.
  const uint32_t length = blocks * kBlockSize;
  // DataIn is grown before the command so the whole answer has room; a buffer that is already
  // longer stays as it is.
  if (dev.DataInLength() < length) dev.EnsureDataIn(length);
  Cdb cdb(0x28);
  cdb[1] = static_cast<uint8_t>(fua << 3);
  cdb.PutBE32(2, lba);
  cdb.PutBE16(7, blocks);
  cdb[9] = control;
  return In(dev, cdb, length);
}

bool Write10(AtapiDevice& dev, const WriteRequest& r) {
  // Widening to 64 bits first lets the overflow test work: 0xFFFF blocks of 0x10000 bytes is
  // 4294901760 and passes, but a block size of 0x10001 fails here before any command is sent, so
  // LastResult still holds the previous command.
  const uint64_t total = uint64_t{r.blocks} * r.blockSize;
  if (total > UINT32_MAX) return false;
  const uint32_t length = static_cast<uint32_t>(total);
  if (dev.DataOutLength() < length) dev.EnsureDataOut(length);
  Cdb cdb(0x2A);
  cdb[1] = static_cast<uint8_t>(r.fua << 3);
  cdb.PutBE32(2, r.lba);
  cdb.PutBE16(7, r.blocks);
  cdb[9] = r.control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::Out, length);
}

bool Seek10(AtapiDevice& dev, uint32_t lba, uint8_t control) {
  Cdb cdb(0x2B);
  cdb.PutBE32(2, lba);
  cdb[9] = control;
  return NoData(dev, cdb);
}

bool SynchronizeCache(AtapiDevice& dev, uint8_t immed, uint32_t lba, uint16_t blocks,
                      uint8_t control) {
  Cdb cdb(0x35);
  cdb[1] = static_cast<uint8_t>(immed << 1);
  cdb.PutBE32(2, lba);
  cdb.PutBE16(7, blocks);
  cdb[9] = control;
  return NoData(dev, cdb);
}

bool ReadTocPmaAtip(AtapiDevice& dev, const TocRequest& r) {
  Cdb cdb(0x43);
  cdb[1] = static_cast<uint8_t>(r.msf << 1);
  // Only the low four bits go into the format field; kTocFormatAtip gives 0x04 and msf 1 gives
  // byte 1 = 0x02.
  cdb[2] = r.format & 0x0F;
  cdb[6] = r.track;
  cdb.PutBE16(7, r.allocation);
  cdb[9] = r.control;
  return In(dev, cdb, r.allocation);
}

bool GetConfiguration(AtapiDevice& dev, const ConfigurationRequest& r) {
  Cdb cdb(0x46);
  cdb[1] = r.rt & 3;
  cdb.PutBE16(2, r.startFeature);
  cdb.PutBE16(7, r.allocation);
  cdb[9] = r.control;
  return In(dev, cdb, r.allocation);
}

bool GetEventStatus(AtapiDevice& dev, uint8_t polled, uint8_t classRequest, uint16_t allocation,
                    uint8_t control) {
  Cdb cdb(0x4A);
  // polled is stored unshifted, so a value of 1 sets bit 0 of byte 1.
  cdb[1] = polled;
  cdb[4] = classRequest;
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return In(dev, cdb, allocation);
}

bool ReadDiscInformation(AtapiDevice& dev, uint16_t allocation, uint8_t control) {
  Cdb cdb(0x51);
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return In(dev, cdb, allocation);
}

bool ReadTrackInformation(AtapiDevice& dev, const TrackInfoRequest& r) {
  Cdb cdb(0x52);
  cdb[1] = r.addressType & 3;
  cdb.PutBE32(2, r.number);
  cdb.PutBE16(7, r.allocation);
  cdb[9] = r.control;
  return In(dev, cdb, r.allocation);
}

bool CloseTrackSession(AtapiDevice& dev, const CloseRequest& r) {
  Cdb cdb(0x5B);
  cdb[1] = r.immed;
  // A session close gives 0x02 and a track close gives 0x01.
  cdb[2] = static_cast<uint8_t>(r.session << 1 | r.track);
  cdb.PutBE16(4, r.trackNumber);
  cdb[9] = r.control;
  return NoData(dev, cdb);
}

bool SendKey(AtapiDevice& dev, const SendKeyRequest& r) {
  Cdb cdb(0xA3);
  cdb[7] = r.keyClass;
  cdb.PutBE16(8, r.parameterLength);
  // For example, agid 2 with keyFormat 1 gives 0x81; AGID bits above the low two are lost in the
  // 8-bit cast.
  cdb[10] = static_cast<uint8_t>(r.agid << 6 | (r.keyFormat & 0x3F));
  cdb[11] = r.control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::Out, r.parameterLength);
}

bool ReportKey(AtapiDevice& dev, const ReportKeyRequest& r) {
  Cdb cdb(0xA4);
  cdb.PutBE32(2, r.lba);
  cdb[7] = r.keyClass;
  cdb.PutBE16(8, r.allocation);
  cdb[10] = static_cast<uint8_t>(r.agid << 6 | (r.keyFormat & 0x3F));
  cdb[11] = r.control;
  return In(dev, cdb, r.allocation);
}

bool GetPerformance(AtapiDevice& dev, const PerformanceRequest& r) {
  Cdb cdb(0xAC);
  cdb[1] = r.dataType & 0x1F;
  cdb.PutBE32(2, r.lba);
  cdb.PutBE16(8, r.maxDescriptors);
  cdb[10] = r.type;
  cdb[11] = r.control;
  // length goes only to the executor, because this command has no allocation field in its block.
  return In(dev, cdb, r.length);
}

bool ReadDvdStructure(AtapiDevice& dev, const DvdStructureRequest& r) {
  Cdb cdb(0xAD);
  cdb.PutBE32(2, r.address);
  cdb[6] = r.layer;
  cdb[7] = r.format;
  cdb.PutBE16(8, r.allocation);
  cdb[10] = static_cast<uint8_t>(r.agid << 6);
  cdb[11] = r.control;
  return In(dev, cdb, r.allocation);
}

bool SetCdSpeed(AtapiDevice& dev, uint8_t rotationControl, uint16_t readSpeed, uint16_t writeSpeed,
                uint8_t control) {
  Cdb cdb(0xBB);
  cdb[1] = rotationControl & 3;
  cdb.PutBE16(2, readSpeed);
  cdb.PutBE16(4, writeSpeed);
  // SET CD SPEED is a 12-byte command, so control sits in byte 11 and not byte 9.
  cdb[11] = control;
  return NoData(dev, cdb);
}

bool ReadCd(AtapiDevice& dev, const ReadCdRequest& r) {
  // With all four fields set, selection is 0x80|0x60|0x10|0x08 = 0xF8; the error bits are left out
  // so that ReadCdSectorSize receives them separately.
  const uint8_t selection = static_cast<uint8_t>((r.sync & 1) << 7 | (r.headerCodes & 3) << 5 |
                                                 (r.userData & 1) << 4 | (r.edcEcc & 1) << 3);
  const int32_t sectorSize = ReadCdSectorSize(r.sectorType, selection, r.errorField);
  // Sub-channel data follows each block: raw P-W or R-W 96 bytes, formatted Q 16.
  int32_t subChannelSize = -1;
  // Values 1 and 4 mean raw sub-channel (96 bytes) and 2 means formatted Q (16 bytes); 3 and 5..7
  // leave -1, which rejects the request below.
  switch (r.subChannel) {
    case 0:
      subChannelSize = 0;
      break;
    case 1:
    case 4:
      subChannelSize = 96;
      break;
    case 2:
      subChannelSize = 16;
      break;
    default:
      break;
  }
  // This is the largest count the 24-bit transfer length in bytes 6-8 can carry, so PutBE24 never
  // cuts blocks short.
  constexpr uint32_t kMaxBlocks = 0xFFFFFF;
  if (sectorSize < 0 || subChannelSize < 0 || r.blocks > kMaxBlocks) return false;
  // For example, 10 blocks with a 2352-byte sector and sub-channel 1 come to 10 × (2352 + 96) =
  // 24480 bytes; the 64-bit product keeps large counts from wrapping before the check.
  const uint64_t total = uint64_t{r.blocks} * static_cast<uint64_t>(sectorSize + subChannelSize);
  if (total > UINT32_MAX) return false;
  const uint32_t length = static_cast<uint32_t>(total);
  if (dev.DataInLength() < length) dev.EnsureDataIn(length);

  Cdb cdb(0xBE);
  cdb[1] = static_cast<uint8_t>((r.sectorType & 7) << 2);
  cdb.PutBE32(2, r.lba);
  cdb.PutBE24(6, r.blocks);
  // The error field goes into bits 2-1, so errorField 1 adds 0x02 to the selection.
  cdb[9] = static_cast<uint8_t>(selection | (r.errorField & 3) << 1);
  cdb[10] = r.subChannel & 7;
  cdb[11] = r.control;
  return In(dev, cdb, length);
}

}  // namespace dorvex
