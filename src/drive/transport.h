#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "system/clock.h"

namespace dorvex {

// 0 data out (DataOut to the drive), 1 data in (into DataIn), 2 no data.
enum class TransferDirection : uint8_t { Out = 0, In = 1, None = 2 };

// host adapter : path (channel) : target : LUN; -1 when unknown.
struct BusAddress {
  int16_t host = -1;
  int16_t path = -1;
  int16_t target = -1;
  int16_t lun = -1;
};

// One device node that a back end's enumeration found.
struct FoundDevice {
  std::string root;  // short name shown in the drive list: "sg1", "sr0", "vd0"
  std::string path;  // what Open takes: "/dev/sg1", or the virtual drive's name
  // False when the node opened but its address could not be read: the drive list then
  // makes an address up (host adapter 2, 3, ... in enumeration order).
  bool addressKnown = false;
  BusAddress address;
  // The storage descriptor; bytes 28..31 hold the bus type as a little-endian 32-bit value
  // (1 SCSI, 2 ATAPI, 4 IEEE 1394, 7 USB). Filled by the block-device back end only.
  std::array<uint8_t, 40> storageDescriptor{};
};

struct PassThroughRequest {
  std::span<const uint8_t> cdb;
  TransferDirection direction = TransferDirection::None;
  uint8_t* data = nullptr;  // null when length is 0 or direction is None
  uint32_t length = 0;
  uint32_t timeoutMs = 0;
};

// Linux sg_io_hdr outcome fields, whatever the back end (the Windows back ends translate).
struct PassThroughResult {
  // errno of a failed ioctl (GetLastError() of a failed call on Windows); 0 when the request
  // reached the device
  int sysError = 0;
  uint8_t status = 0;        // SCSI status: 0 good, 2 check condition, 8 busy, 0x18, 0x28
  uint16_t hostStatus = 0;   // DID_OK 0, DID_NO_CONNECT 1, DID_BAD_TARGET 4, DID_TIME_OUT 3, ...
  uint16_t driverStatus = 0; // DRIVER_OK 0, DRIVER_SENSE 8, ...
  int32_t resid = 0;         // requested minus transferred; negative on overrun
  std::array<uint8_t, 32> sense{};
  uint8_t senseLength = 0;   // bytes of sense written
  // A failure the transport has already named with one of the executor's codes (errcode::),
  // for outcomes without a Linux status of their own (ASPI host adapter states, the SPTI
  // call's timeout); 0 otherwise.
  uint8_t failureCode = 0;
};

// One open device.
class DeviceChannel {
 public:
  virtual ~DeviceChannel() = default;
  virtual PassThroughResult Execute(const PassThroughRequest& request) = 0;
  // The clock commands on this device run on (real or virtual).
  virtual Clock& GetClock() = 0;
};

// Why a back end cannot be used, as the user will read it.
struct LoadError {
  std::string caption;  // "Error FS 002"
  std::string text;     // "SCSI generic driver (sg) not loaded."
};

// A source of drives: the SCSI generic driver, the block devices, or virtual drives.
class Backend {
 public:
  virtual ~Backend() = default;
  // "SG", "SR" or "VIRTUAL".
  virtual std::string Name() const = 0;
  // True when the back end can be used at all (quiet; nothing shown).
  virtual bool Probe() = 0;
  // Prepares the back end for use; the reason when it cannot be used.
  virtual std::optional<LoadError> Load() { return std::nullopt; }
  virtual std::vector<FoundDevice> Enumerate() = 0;
  // Opens a device; on failure returns null and sets sysError to the errno.
  virtual std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) = 0;
  // Number of CD/DVD nodes the system has of this kind (the block back end: /dev/srN).
  virtual int CountCdromNodes() { return 0; }
};

}  // namespace dorvex
