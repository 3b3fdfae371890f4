#pragma once

#include <cstdint>

// The request blocks (SRBs) of the ASPI for Win32 interface, as its public programming
// documentation lays them out: byte-packed, the first eight bytes shared by every request.
// Used by the ASPI back end and by the test's ASPI provider, which answers them.
namespace dorvex::aspi {

// Request codes (SRB_Cmd).
inline constexpr uint8_t kHostAdapterInquiry = 0x00;
inline constexpr uint8_t kGetDeviceType = 0x01;
inline constexpr uint8_t kExecuteScsiCommand = 0x02;
inline constexpr uint8_t kAbortRequest = 0x03;
inline constexpr uint8_t kGetSetTimeouts = 0x08;

// Request status (SRB_Status; also bits 8-15 of GetASPI32SupportInfo's answer).
inline constexpr uint8_t kPending = 0x00;
inline constexpr uint8_t kCompleted = 0x01;
inline constexpr uint8_t kAborted = 0x02;
inline constexpr uint8_t kError = 0x04;
inline constexpr uint8_t kInvalidCommand = 0x80;
inline constexpr uint8_t kInvalidHostAdapter = 0x81;
inline constexpr uint8_t kNoDevice = 0x82;
inline constexpr uint8_t kOldManager = 0xE1;
inline constexpr uint8_t kIllegalMode = 0xE2;
inline constexpr uint8_t kNoAspi = 0xE3;
inline constexpr uint8_t kNoAdapters = 0xE8;

// Request flags (SRB_Flags).
inline constexpr uint8_t kDataIn = 0x08;
inline constexpr uint8_t kDataOut = 0x10;  // also "set" in a timeouts request
inline constexpr uint8_t kEventNotify = 0x40;

// Host adapter status (SRB_HaStat).
inline constexpr uint8_t kHaOk = 0x00;
inline constexpr uint8_t kHaTimeout = 0x09;
inline constexpr uint8_t kHaCommandTimeout = 0x0B;
inline constexpr uint8_t kHaMessageReject = 0x0D;
inline constexpr uint8_t kHaBusReset = 0x0E;
inline constexpr uint8_t kHaParityError = 0x0F;
inline constexpr uint8_t kHaRequestSenseFailed = 0x10;
inline constexpr uint8_t kHaSelectionTimeout = 0x11;
inline constexpr uint8_t kHaDataOverrun = 0x12;
inline constexpr uint8_t kHaUnexpectedBusFree = 0x13;
inline constexpr uint8_t kHaPhaseError = 0x14;

// Target status (SRB_TargStat): the SCSI status byte.
inline constexpr uint8_t kTargetGood = 0x00;
inline constexpr uint8_t kTargetCheckCondition = 0x02;
inline constexpr uint8_t kTargetBusy = 0x08;
inline constexpr uint8_t kTargetReservationConflict = 0x18;

// Peripheral device type of a CD/DVD drive.
inline constexpr uint8_t kDeviceTypeCdrom = 0x05;
// Sense bytes an execute request carries.
inline constexpr uint8_t kSenseLength = 14;

#pragma pack(push, 1)

struct SrbHeader {
  uint8_t command;
  uint8_t status;
  uint8_t hostAdapter;
  uint8_t flags;
  uint32_t reserved;
};

struct SrbHostAdapterInquiry {
  SrbHeader header;
  uint8_t adapterCount;
  uint8_t adapterScsiId;
  char managerId[16];
  char adapterId[16];
  uint8_t adapterUnique[16];
  uint16_t reserved;
};

struct SrbGetDeviceType {
  SrbHeader header;
  uint8_t target;
  uint8_t lun;
  uint8_t deviceType;
  uint8_t reserved;
};

struct SrbExecuteScsiCommand {
  SrbHeader header;
  uint8_t target;
  uint8_t lun;
  uint16_t reserved1;
  uint32_t bufferLength;
  uint8_t* buffer;
  uint8_t senseLength;
  uint8_t cdbLength;
  uint8_t hostAdapterStatus;
  uint8_t targetStatus;
  void* post;  // the event to set on completion (with kEventNotify)
  void* reserved2;
  uint8_t reserved3[16];
  uint8_t cdb[16];
  uint8_t sense[kSenseLength + 2];
};

struct SrbAbort {
  SrbHeader header;
  void* request;  // the execute request to abort
};

struct SrbGetSetTimeouts {
  SrbHeader header;
  uint8_t target;
  uint8_t lun;
  uint32_t timeout;  // in half-seconds
};

#pragma pack(pop)

// GetASPI32SupportInfo (no arguments): bits 8-15 the status, bits 0-7 the adapter count.
// SendASPI32Command (one request block): the request's status. Both with C calling.
using GetSupportInfoFunction = uint32_t (*)();
using SendCommandFunction = uint32_t (*)(void*);

}  // namespace dorvex::aspi
