#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drive/command_result.h"
#include "drive/drive_record.h"
#include "drive/transport.h"
#include "system/clock.h"
#include "system/hi_timer.h"
#include "system/os_info.h"

namespace dorvex {

// 0 automatic (the address-based transport when it finds at least as many drives as the
// system has CD/DVD nodes, else the handle-based one), 1 address-based preferred, 2
// handle-based. Address-based: sg on Linux, ASPI on Windows; handle-based: sr, SPTI.
enum class TransportMode : int { Automatic = 0, AspiPreferred = 1, Spti = 2 };

// The back ends a drive object may use. The address-based one is the SCSI generic driver, sg
// (the ASPI manager on Windows), the handle-based one the block devices, sr (SPTI); extra ones
// (virtual drives) are listed after the real drives in either mode.
struct Backends {
  std::unique_ptr<Backend> addressBased;
  std::unique_ptr<Backend> handleBased;
  std::vector<std::unique_ptr<Backend>> extra;
};

// The Linux back ends of this machine, with no extras.
Backends LinuxBackends();
// The back ends of the system the program was built for: the Linux ones, or on Windows the
// ASPI manager (address-based) and SPTI (handle-based).
Backends SystemBackends();

// The drive access object: the drive list, the selected drive, the two data buffers, the
// command executor and the last command's result. The command sets (spc.h, mmc.h,
// vendor.h) and the identification (identify.h) are built on it.
class AtapiDevice {
 public:
  static constexpr size_t kMaxDrives = 16;
  static constexpr uint32_t kInitialBufferSize = 0x18000;

  AtapiDevice(TransportMode mode, Backends backends);
  ~AtapiDevice();
  AtapiDevice(const AtapiDevice&) = delete;
  AtapiDevice& operator=(const AtapiDevice&) = delete;

  // Drive list.
  uint16_t DriveCount() const { return static_cast<uint16_t>(drives_.size()); }
  const DriveRecord* DriveAt(size_t index) const;
  bool IsDrivePresent(size_t index) const;
  const DriveRecord* CurrentDrive() const;
  int CurrentIndex() const { return currentIndex_; }
  bool SelectDrive(size_t index);
  void CloseDrive();
  // The address-based transport is in use: sg on Linux (the ASPI manager on Windows); else the
  // handle-based one, sr (SPTI).
  bool UsesAddressBased() const { return usesAddressBased_; }
  bool AddressBasedAvailable() const { return addressBasedAvailable_; }
  TransportMode Mode() const { return mode_; }
  // The name of the transport in use: "SG" or "SR" on Linux, "ASPI" or "SPTI" on Windows.
#ifdef _WIN32
  std::string DriverName() const { return usesAddressBased_ ? "ASPI" : "SPTI"; }
#else
  std::string DriverName() const { return usesAddressBased_ ? "SG" : "SR"; }
#endif
  // Why the address-based back end could not be loaded, when it was chosen and failed.
  const std::optional<LoadError>& AddressBasedLoadError() const { return addressBasedLoadError_; }

  // Identity of the selected drive.
  const std::string& CurrentVendor() const { return vendor_; }
  const std::string& CurrentProduct() const { return product_; }
  const std::string& CurrentRevision() const { return revision_; }
  const std::string& CurrentVendorSpecific() const { return vendorSpecific_; }
  DriveKind CurrentDriveKind() const { return currentDriveKind_; }
  void SetCurrentDriveKind(DriveKind kind) { currentDriveKind_ = kind; }
  // INQUIRY of the selected drive into the identity texts; true when bytes 8..31 are not
  // all zero.
  bool InquireDrive();

  // Buffers. Answers land at the start of DataIn; parameter data is built in DataOut.
  bool EnsureDataIn(uint32_t size);
  bool EnsureDataOut(uint32_t size);
  uint8_t* DataIn() { return dataIn_.data(); }
  uint8_t* DataOut() { return dataOut_.data(); }
  uint32_t DataInLength() const { return dataInLength_; }
  uint32_t DataOutLength() const { return dataOutLength_; }
  // The bytes of DataIn the last command actually transferred.
  std::span<const uint8_t> Received() const;

  // Executor.
  bool ExecCommand(std::span<const uint8_t> cdb, TransferDirection direction, uint32_t length);
  const CommandResult& LastResult() const { return result_; }
  bool SenseIs(uint8_t key, uint8_t asc, uint8_t ascq) const;
  bool SenseIs(uint8_t key, uint8_t asc) const;
  bool SenseKeyIs(uint8_t key) const { return result_.senseKey == key; }
  // "KKAAQQ" in upper-case hex.
  std::string SenseCode() const;

  // Big-endian reads of DataIn: 0 for bytes the last command did not transfer.
  uint32_t GetBE32(size_t offset) const;
  uint32_t GetBE24(size_t offset) const;
  uint16_t GetBE16(size_t offset) const;
  uint8_t GetByte(size_t offset) const;
  void PutBE32(size_t offset, uint32_t value);
  void PutBE24(size_t offset, uint32_t value);
  void PutBE16(size_t offset, uint16_t value);

  void SetTimeout(float seconds) { timeoutSeconds_ = seconds; }
  float Timeout() const { return timeoutSeconds_; }
  bool TestUnitReady();
  // Polls TEST UNIT READY while the drive is becoming ready, at most `seconds` (0: no bound),
  // and no longer once `stop` is set.
  bool WaitReady(int32_t seconds, const std::atomic<bool>* stop = nullptr);
  void WaitWhileUnitAttention();

  bool ThrowOnError = false;
  bool KeepHistory = false;
  const std::deque<CommandResult>& CommandHistory() const { return history_; }

  // The clock of the selected drive (the real clock when none is selected): every sleep and
  // timing of drive work goes through it.
  Clock& GetClock() const { return *clock_; }
  HiTimer& RateTimer() { return rateTimer_; }

  OSInfo& GetOSInfo() { return osInfo_; }

 private:
  void EnumerateDrives();
  std::vector<DriveRecord> EnumerateBackend(int backendIndex, bool addressBased);
  void IdentifyDrives();
  Backend* BackendAt(int index) const;
  bool Fail(uint8_t code);
  void RecordHistory();
  bool Raise(uint8_t code);

  TransportMode mode_;
  Backends backends_;
  OSInfo osInfo_;
  bool usesAddressBased_ = false;
  bool addressBasedAvailable_ = false;
  std::optional<LoadError> addressBasedLoadError_;

  std::vector<DriveRecord> drives_;
  int currentIndex_ = -1;
  std::unique_ptr<DeviceChannel> channel_;
  BusAddress address_;
  std::string vendor_, product_, revision_, vendorSpecific_;
  DriveKind currentDriveKind_ = DriveKind::kUnknown;

  std::vector<uint8_t> dataIn_, dataOut_;
  uint32_t dataInLength_ = 0, dataOutLength_ = 0;

  Clock* clock_;
  HiTimer rateTimer_;
  HiTimer commandTimer_;
  float timeoutSeconds_ = 108000.0f;
  CommandResult result_;
  std::deque<CommandResult> history_;
};

}  // namespace dorvex
