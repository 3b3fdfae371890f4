/*
 * Packs SPC command fields into CDBs and hands each to the device's executor. The direction and
 * length it passes match the CDB's allocation or parameter length, so the device moves exactly the
 * bytes the CDB announces.
 */
#include "drive/commands/spc.h"

#include "drive/commands/cdb.h"

namespace dorvex {

bool Inquiry(AtapiDevice& dev, const InquiryRequest& r) {
  Cdb cdb(0x12);
  cdb[1] = static_cast<uint8_t>(r.cmddt << 1 | r.evpd);
  cdb[2] = r.page;
  cdb[4] = r.allocation;
  cdb[5] = r.control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::In, r.allocation);
}

bool ModeSense10(AtapiDevice& dev, const ModeSenseRequest& r) {
  Cdb cdb(0x5A);
  cdb[1] = static_cast<uint8_t>(r.dbd << 3);
  // The page is cut to 6 bits so it cannot overwrite the page control bits; pageControl 1 with
  // page 0x2A gives 0x6A.
  cdb[2] = static_cast<uint8_t>(r.pageControl << 6 | (r.page & 0x3F));
  cdb.PutBE16(7, r.allocation);
  cdb[9] = r.control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::In, r.allocation);
}

bool ModeSelect10(AtapiDevice& dev, uint8_t sp, uint16_t parameterLength, uint8_t control) {
  Cdb cdb(0x55);
  // 0x10 sets page format, and sp lands in bit 0.
  cdb[1] = static_cast<uint8_t>(0x10 | sp);
  cdb.PutBE16(7, parameterLength);
  cdb[9] = control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::Out, parameterLength);
}

bool ReadBuffer(AtapiDevice& dev, uint32_t offset, uint32_t allocation) {
  constexpr uint32_t kField24 = 0xFFFFFF;
  // The CDB field holds 24 bits, so the executor gets the same truncated length; 0x1000010 becomes
  // 0x10.
  const uint32_t length = allocation & kField24;
  Cdb cdb(0x3C);
  cdb[1] = 0x01;
  cdb[2] = 0x01;
  cdb.PutBE24(3, offset & kField24);
  cdb.PutBE24(6, length);
  return dev.ExecCommand(cdb.bytes, TransferDirection::In, length);
}

}  // namespace dorvex
