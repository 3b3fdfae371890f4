#include "drive/commands/mmc.h"

#include "drive/commands/cdb.h"

namespace dorvex {

namespace {

constexpr uint32_t kBlockSize = 2048;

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

bool StartStopUnit(AtapiDevice& dev, uint8_t immed, uint8_t powerCondition, uint8_t loej,
                   uint8_t start) {
  Cdb cdb(0x1B);
  cdb[1] = immed;
  cdb[4] = static_cast<uint8_t>(powerCondition << 4 | loej << 1 | start);
  return NoData(dev, cdb);
}

bool ReadFormatCapacities(AtapiDevice& dev, uint16_t allocation, uint8_t control) {
  Cdb cdb(0x23);
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return In(dev, cdb, allocation);
}

bool ReadCapacity(AtapiDevice& dev) {
  return In(dev, Cdb(0x25), 8);
}

bool Read10(AtapiDevice& dev, uint8_t fua, uint32_t lba, uint16_t blocks, uint8_t control) {
  const uint32_t length = blocks * kBlockSize;
  if (dev.DataInLength() < length) dev.EnsureDataIn(length);
  Cdb cdb(0x28);
  cdb[1] = static_cast<uint8_t>(fua << 3);
  cdb.PutBE32(2, lba);
  cdb.PutBE16(7, blocks);
  cdb[9] = control;
  return In(dev, cdb, length);
}

bool Write10(AtapiDevice& dev, uint8_t fua, uint32_t lba, uint32_t blockSize, uint8_t control,
             uint16_t blocks) {
  const uint64_t total = uint64_t{blocks} * blockSize;
  if (total > UINT32_MAX) return false;
  const uint32_t length = static_cast<uint32_t>(total);
  if (dev.DataOutLength() < length) dev.EnsureDataOut(length);
  Cdb cdb(0x2A);
  cdb[1] = static_cast<uint8_t>(fua << 3);
  cdb.PutBE32(2, lba);
  cdb.PutBE16(7, blocks);
  cdb[9] = control;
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

bool ReadTocPmaAtip(AtapiDevice& dev, uint8_t msf, uint8_t format, uint8_t track,
                    uint16_t allocation, uint8_t control) {
  Cdb cdb(0x43);
  cdb[1] = static_cast<uint8_t>(msf << 1);
  cdb[2] = format & 0x0F;
  cdb[6] = track;
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return In(dev, cdb, allocation);
}

bool GetConfiguration(AtapiDevice& dev, uint8_t rt, uint16_t startFeature, uint16_t allocation,
                      uint8_t control) {
  Cdb cdb(0x46);
  cdb[1] = rt & 3;
  cdb.PutBE16(2, startFeature);
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return In(dev, cdb, allocation);
}

bool GetEventStatus(AtapiDevice& dev, uint8_t polled, uint8_t classRequest, uint16_t allocation,
                    uint8_t control) {
  Cdb cdb(0x4A);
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

bool ReadTrackInformation(AtapiDevice& dev, uint8_t addressType, uint32_t number,
                          uint16_t allocation, uint8_t control) {
  Cdb cdb(0x52);
  cdb[1] = addressType & 3;
  cdb.PutBE32(2, number);
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return In(dev, cdb, allocation);
}

bool CloseTrackSession(AtapiDevice& dev, uint8_t immed, uint8_t trackBit, uint8_t sessionBit,
                       uint16_t trackNumber, uint8_t control) {
  Cdb cdb(0x5B);
  cdb[1] = immed;
  cdb[2] = static_cast<uint8_t>(sessionBit << 1 | trackBit);
  cdb.PutBE16(4, trackNumber);
  cdb[9] = control;
  return NoData(dev, cdb);
}

bool SendKey(AtapiDevice& dev, uint8_t keyClass, uint16_t parameterLength, uint8_t agid,
             uint8_t keyFormat, uint8_t control) {
  Cdb cdb(0xA3);
  cdb[7] = keyClass;
  cdb.PutBE16(8, parameterLength);
  cdb[10] = static_cast<uint8_t>(agid << 6 | (keyFormat & 0x3F));
  cdb[11] = control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::Out, parameterLength);
}

bool ReportKey(AtapiDevice& dev, uint32_t lba, uint8_t keyClass, uint16_t allocation, uint8_t agid,
               uint8_t keyFormat, uint8_t control) {
  Cdb cdb(0xA4);
  cdb.PutBE32(2, lba);
  cdb[7] = keyClass;
  cdb.PutBE16(8, allocation);
  cdb[10] = static_cast<uint8_t>(agid << 6 | (keyFormat & 0x3F));
  cdb[11] = control;
  return In(dev, cdb, allocation);
}

bool GetPerformance(AtapiDevice& dev, uint8_t dataType, uint32_t lba, uint16_t maxDescriptors,
                    uint8_t type, uint8_t control, uint32_t length) {
  Cdb cdb(0xAC);
  cdb[1] = dataType & 0x1F;
  cdb.PutBE32(2, lba);
  cdb.PutBE16(8, maxDescriptors);
  cdb[10] = type;
  cdb[11] = control;
  return In(dev, cdb, length);
}

bool ReadDvdStructure(AtapiDevice& dev, uint32_t address, uint8_t layer, uint8_t format,
                      uint16_t allocation, uint8_t agid, uint8_t control) {
  Cdb cdb(0xAD);
  cdb.PutBE32(2, address);
  cdb[6] = layer;
  cdb[7] = format;
  cdb.PutBE16(8, allocation);
  cdb[10] = static_cast<uint8_t>(agid << 6);
  cdb[11] = control;
  return In(dev, cdb, allocation);
}

bool SetCdSpeed(AtapiDevice& dev, uint8_t rotationControl, uint16_t readSpeed, uint16_t writeSpeed,
                uint8_t control) {
  Cdb cdb(0xBB);
  cdb[1] = rotationControl & 3;
  cdb.PutBE16(2, readSpeed);
  cdb.PutBE16(4, writeSpeed);
  cdb[11] = control;
  return NoData(dev, cdb);
}

bool ReadCd(AtapiDevice& dev, uint8_t sectorType, uint32_t lba, uint32_t blocks, uint8_t sync,
            uint8_t headerCodes, uint8_t userData, uint8_t edcEcc, uint8_t errorField,
            uint8_t subChannel, uint8_t control) {
  const uint8_t selection = static_cast<uint8_t>((sync & 1) << 7 | (headerCodes & 3) << 5 |
                                                 (userData & 1) << 4 | (edcEcc & 1) << 3);
  const int32_t sectorSize = ReadCdSectorSize(sectorType, selection, errorField);
  // Sub-channel data follows each block: raw P-W or R-W 96 bytes, formatted Q 16.
  int32_t subChannelSize = -1;
  switch (subChannel) {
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
  constexpr uint32_t kMaxBlocks = 0xFFFFFF;
  if (sectorSize < 0 || subChannelSize < 0 || blocks > kMaxBlocks) return false;
  const uint64_t total = uint64_t{blocks} * static_cast<uint64_t>(sectorSize + subChannelSize);
  if (total > UINT32_MAX) return false;
  const uint32_t length = static_cast<uint32_t>(total);
  if (dev.DataInLength() < length) dev.EnsureDataIn(length);

  Cdb cdb(0xBE);
  cdb[1] = static_cast<uint8_t>((sectorType & 7) << 2);
  cdb.PutBE32(2, lba);
  cdb.PutBE24(6, blocks);
  cdb[9] = static_cast<uint8_t>(selection | (errorField & 3) << 1);
  cdb[10] = subChannel & 7;
  cdb[11] = control;
  return In(dev, cdb, length);
}

}  // namespace dorvex
