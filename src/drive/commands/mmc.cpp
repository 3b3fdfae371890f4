#include "drive/commands/mmc.h"

#include "drive/commands/cdb.h"

namespace dorvex {

bool GetConfiguration(AtapiDevice& dev, uint8_t rt, uint16_t startFeature, uint16_t allocation,
                      uint8_t control) {
  Cdb cdb(0x46);
  cdb[1] = rt & 3;
  cdb.PutBE16(2, startFeature);
  cdb.PutBE16(7, allocation);
  cdb[9] = control;
  return dev.ExecCommand(cdb.bytes, TransferDirection::In, allocation);
}

}  // namespace dorvex
