#include "virtual/preload/command_filter.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

namespace dorvex::vdrive::preload {

namespace {

enum class Pass : uint8_t { Never, Reading, Writing };

constexpr uint8_t kReadOk[] = {
    0x00,                          // TEST UNIT READY
    0x03,                          // REQUEST SENSE
    0x08, 0x28, 0xA8, 0x88,        // READ(6), READ(10), READ(12), READ(16)
    0x3C,                          // READ BUFFER
    0x37,                          // READ DEFECT DATA
    0x25,                          // READ CAPACITY
    0x3E,                          // READ LONG
    0x12,                          // INQUIRY
    0x1A, 0x5A,                    // MODE SENSE(6), MODE SENSE(10)
    0x4D,                          // LOG SENSE
    0x1B,                          // START STOP UNIT
    0x2F, 0x8F,                    // VERIFY(10), VERIFY(16)
    0xA0,                          // REPORT LUNS
    0x9E,                          // SERVICE ACTION IN(16)
    0x1C,                          // RECEIVE DIAGNOSTIC RESULTS
    0xA3,                          // MAINTENANCE IN
    0x5C,                          // READ BUFFER CAPACITY
    0xBC, 0x45, 0x47, 0x48, 0x4B,  // PLAY CD, PLAY AUDIO(10), MSF, TI, PAUSE/RESUME
    0xBE, 0xB9,                    // READ CD, READ CD MSF
    0x51,                          // READ DISC INFORMATION
    0xAD,                          // READ DVD STRUCTURE
    0x44,                          // READ HEADER
    0x52,                          // READ TRACK INFORMATION
    0x42,                          // READ SUB-CHANNEL
    0x43,                          // READ TOC/PMA/ATIP
    0xA4,                          // REPORT KEY
    0xBA,                          // SCAN
    0x46,                          // GET CONFIGURATION
    0x23,                          // READ FORMAT CAPACITIES
    0x4A,                          // GET EVENT STATUS NOTIFICATION
    0xAC,                          // GET PERFORMANCE
    0x2B,                          // SEEK(10)
    0x4E,                          // STOP PLAY/SCAN
};

constexpr uint8_t kWriteOk[] = {
    0x0A, 0x2A, 0xAA, 0x8A,  // WRITE(6), WRITE(10), WRITE(12), WRITE(16)
    0x2E, 0xAE,              // WRITE AND VERIFY(10), (12)
    0x3F, 0xEA,              // WRITE LONG, WRITE LONG(2)
    0x41, 0x93,              // WRITE SAME(10), (16)
    0x19,                    // ERASE(6)
    0x55, 0x15,              // MODE SELECT(10), MODE SELECT(6)
    0x4C,                    // LOG SELECT
    0xA1,                    // BLANK
    0x5B,                    // CLOSE TRACK/SESSION
    0x35,                    // SYNCHRONIZE CACHE
    0x04,                    // FORMAT UNIT
    0x58,                    // REPAIR TRACK
    0x53,                    // RESERVE TRACK
    0xBF,                    // SEND DVD STRUCTURE
    0xA2,                    // SEND EVENT
    0xA3,                    // SEND KEY
    0x54,                    // SEND OPC INFORMATION
    0x5D,                    // SEND CUE SHEET
    0xBB,                    // SET CD SPEED
    0x1E,                    // PREVENT ALLOW MEDIUM REMOVAL
    0xA6,                    // LOAD/UNLOAD MEDIUM
    0xB6,                    // SET STREAMING
    0xA7,                    // SET READ AHEAD
};

constexpr std::array<Pass, 256> MakeTable() {
  std::array<Pass, 256> table{};
  for (uint8_t op : kWriteOk) table[op] = Pass::Writing;
  // Where an opcode is both (A3h: MAINTENANCE IN and SEND KEY), reading wins.
  for (uint8_t op : kReadOk) table[op] = Pass::Reading;
  return table;
}

constexpr std::array<Pass, 256> kTable = MakeTable();

}  // namespace

bool CommandAllowed(uint8_t opcode, bool openForWrite) {
  switch (kTable[opcode]) {
    case Pass::Reading:
      return true;
    case Pass::Writing:
      return openForWrite;
    case Pass::Never:
      break;
  }
  return false;
}

bool ProcessHasRawIo() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_SYS_RAWIO / 32].effective >> (CAP_SYS_RAWIO % 32)) & 1u;
}

}  // namespace dorvex::vdrive::preload
