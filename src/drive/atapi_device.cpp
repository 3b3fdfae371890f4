/*
 * Keeps the list of optical drives found through the transport back ends and runs SCSI commands on
 * the selected one. The constructor probes and loads the address-based back end. EnumerateDrives
 * then builds drives_ with real drives sorted first and extra drives after them. IdentifyDrives
 * opens each drive in turn to read its INQUIRY data and kind. SelectDrive opens a channel and
 * copies the record's identity into the current-drive fields; ExecCommand sends a CDB over it and
 * turns the answer into result_ and an error code. Received and the Get readers see data only
 * after a successful command.
 */
#include "drive/atapi_device.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "drive/commands/spc.h"
#include "drive/identify/drive_kind.h"
#include "drive/sense.h"
#include "system/text.h"

namespace dorvex {

namespace {

// SCSI status bytes and Linux host/driver status values of sg_io_hdr.
constexpr uint8_t kStatusGood = 0x00;
// ExecCommand tests these codes. kDriverSense is masked out of the driver status so that sense
// data alone does not count as a failure.
constexpr uint8_t kStatusCheckCondition = 0x02;
constexpr uint8_t kStatusBusy = 0x08;
constexpr uint8_t kStatusReservationConflict = 0x18;
constexpr uint8_t kStatusTaskSetFull = 0x28;
constexpr uint16_t kDidNoConnect = 0x01;
constexpr uint16_t kDidTimeOut = 0x03;
constexpr uint16_t kDidBadTarget = 0x04;
constexpr uint16_t kDidBadIntr = 0x05;
constexpr uint16_t kDidParity = 0x06;
constexpr uint16_t kDidReset = 0x08;
constexpr uint16_t kDriverSense = 0x08;

// INQUIRY is tried up to 10 times per drive. Unit attention is polled up to 50 times, 100 ms apart
// (about 5 s). WaitReady polls every 300 ms.
constexpr int kInquireTries = 10;
constexpr int kUnitAttentionTries = 50;
constexpr int64_t kUnitAttentionPauseMs = 100;
constexpr int64_t kReadyPollMs = 300;
// The first host adapter number of the extra (virtual) drives.
constexpr int16_t kFirstExtraHost = 9;

// The tuple compares host first, then path, target and lun.
auto SortKey(const DriveRecord& r) {
  return std::make_tuple(r.address.host, r.address.path, r.address.target, r.address.lun);
}

// Fixed-width INQUIRY fields are cut at the first NUL; trailing blanks stay.
std::string Trimmed(const uint8_t* bytes, size_t n) {
  std::string text(reinterpret_cast<const char*>(bytes), n);
  const auto end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

// The timers start on the real clock; SelectDrive moves them to the clock of the opened channel.
AtapiDevice::AtapiDevice(TransportMode mode, Backends backends)
    : mode_(mode),
      backends_(std::move(backends)),
      clock_(&RealClock::Instance()),
      rateTimer_(RealClock::Instance()),
      commandTimer_(RealClock::Instance()) {
  // Both buffers exist before any command, so Received and the Put writers always have storage.
  EnsureDataIn(kInitialBufferSize);
  EnsureDataOut(kInitialBufferSize);

  // The address-based back end is used only if it probes and the mode is not Spti. Its load error
  // is kept, so enumeration then finds no real drives instead of failing.
  addressBasedAvailable_ = backends_.addressBased && backends_.addressBased->Probe();
  usesAddressBased_ = mode_ != TransportMode::Spti && addressBasedAvailable_;
  if (usesAddressBased_) {
    addressBasedLoadError_ = backends_.addressBased->Load();
  }
  EnumerateDrives();
}

AtapiDevice::~AtapiDevice() {
  CloseDrive();
}

Backend* AtapiDevice::BackendAt(int index) const {
  if (index == 0) return backends_.addressBased.get();
  if (index == 1) return backends_.handleBased.get();
  const size_t extra = static_cast<size_t>(index - 2);
  return index >= 2 && extra < backends_.extra.size() ? backends_.extra[extra].get() : nullptr;
}

std::vector<DriveRecord> AtapiDevice::EnumerateBackend(int backendIndex, bool addressBased) {
  std::vector<DriveRecord> records;
  Backend* backend = BackendAt(backendIndex);
  if (backend == nullptr) return records;
  for (FoundDevice& device : backend->Enumerate()) {
    DriveRecord& record = records.emplace_back();
    record.present = true;
    record.addressBased = addressBased;
    record.backendIndex = backendIndex;
    record.root = device.root;
    record.address = device.address;
    record.storageDescriptor = device.storageDescriptor;
    record.device = std::move(device);
  }
  return records;
}

void AtapiDevice::EnumerateDrives() {
  // The loop runs at most twice. The second pass follows only the switch to the handle-based back
  // end, and that switch cannot recur once usesAddressBased_ is false.
  for (;;) {
    CloseDrive();
    drives_.clear();

    // A back end that was chosen but could not be loaded finds nothing.
    std::vector<DriveRecord> real;
    if (usesAddressBased_) {
      if (!addressBasedLoadError_) real = EnumerateBackend(0, true);
    } else {
      real = EnumerateBackend(1, false);
    }

    // Nodes whose address could not be read get made-up host adapters 2, 3, 4 ... in order.
    int16_t madeUp = 2;
    for (DriveRecord& r : real) {
      // Example: three records with unknown addresses become hosts 2, 3 and 4; known addresses
      // stay as they are.
      if (!r.device.addressKnown) r.address = BusAddress{madeUp++, 0, 0, 0};
    }

    // This applies only in Automatic mode; a forced mode keeps its back end even when it finds
    // fewer drives. The load error is cleared because it no longer applies.
    if (usesAddressBased_ && mode_ == TransportMode::Automatic && backends_.handleBased &&
        backends_.handleBased->CountCdromNodes() > static_cast<int>(real.size())) {
      // The generic driver sees fewer drives than there are block devices: use those.
      usesAddressBased_ = false;
      addressBasedLoadError_.reset();
      continue;
    }

    // Real drives sort by their bus address as a tuple (host numbers of 16 and more are
    // common on Linux); equal keys keep enumeration order.
    std::stable_sort(real.begin(), real.end(), [](const DriveRecord& a, const DriveRecord& b) {
      return SortKey(a) < SortKey(b);
    });

    // Extra drives follow the real ones, on host adapters above every real one.
    int16_t host = kFirstExtraHost;
    // Example: with real hosts 0 and 16, the extra drives get hosts 17, 18 and so on. With no real
    // host above 7 they start at 9.
    for (const DriveRecord& r : real)
      host = std::max<int16_t>(host, static_cast<int16_t>(r.address.host + 1));
    for (size_t e = 0; e < backends_.extra.size(); ++e) {
      // Extra drives take the addressBased flag of the back end in use, and SelectDrive later
      // restores it from their record.
      for (DriveRecord& r : EnumerateBackend(static_cast<int>(e) + 2, usesAddressBased_)) {
        r.address.host = host++;
        real.push_back(std::move(r));
      }
    }

    // The cut comes after sorting and appending, so extra drives are dropped first.
    if (real.size() > kMaxDrives) real.resize(kMaxDrives);
    drives_ = std::move(real);
    break;
  }
  // Runs once, on the final list, after any switch of back end.
  IdentifyDrives();
}

void AtapiDevice::IdentifyDrives() {
  // Each drive is opened, inquired and closed, so no drive is selected afterwards. A drive that
  // fails to open keeps only its enumeration fields.
  for (size_t i = 0; i < drives_.size(); ++i) {
    if (!SelectDrive(i)) continue;
    WaitWhileUnitAttention();
    bool inquired = false;
    // InquireDrive returns false on an all-zero identity too, so such answers are retried.
    for (int attempt = 0; attempt < kInquireTries && !inquired; ++attempt)
      inquired = InquireDrive();
    DriveRecord& record = drives_[i];
    if (inquired) {
      record.vendor = vendor_;
      record.product = product_;
      record.revision = revision_;
      record.vendorSpecific = vendorSpecific_;
      // Vendor, product and display name are set only when an inquiry succeeded.
      record.displayName = PadString(vendor_, 8, ' ', false) + product_;
    }
    // The CD-R capability and the kind are recorded even after a failed inquiry, while the drive
    // is still open.
    record.writesCdr = CanWriteCdr(*this);
    record.driveKind = currentDriveKind_;
    record.driveKindName = DriveKindName(record.driveKind);
    CloseDrive();
  }
}

// Null for an index past the list or for a record not marked present.
const DriveRecord* AtapiDevice::DriveAt(size_t index) const {
  return index < drives_.size() && drives_[index].present ? &drives_[index] : nullptr;
}

bool AtapiDevice::IsDrivePresent(size_t index) const {
  return DriveAt(index) != nullptr;
}

const DriveRecord* AtapiDevice::CurrentDrive() const {
  return currentIndex_ >= 0 ? DriveAt(static_cast<size_t>(currentIndex_)) : nullptr;
}

bool AtapiDevice::SelectDrive(size_t index) {
  const DriveRecord* record = DriveAt(index);
  if (record == nullptr) return false;
  // An open drive is closed first, so a failed open leaves no drive selected.
  CloseDrive();

  usesAddressBased_ = record->addressBased;
  Backend* backend = BackendAt(record->backendIndex);
  int sysError = 0;
  channel_ = backend != nullptr ? backend->Open(record->device, sysError) : nullptr;
  if (!channel_) {
    // On failure result_ carries only kTransport and the system error of the open.
    result_ = CommandResult{};
    result_.code = errcode::kTransport;
    result_.sysError = sysError;
    return false;
  }
  currentIndex_ = static_cast<int>(index);
  address_ = record->address;
  vendor_ = record->vendor;
  product_ = record->product;
  revision_ = record->revision;
  vendorSpecific_ = record->vendorSpecific;
  clock_ = &channel_->GetClock();
  rateTimer_.SetClock(*clock_);
  commandTimer_.SetClock(*clock_);

  // The kind is detected last, once the channel, identity and clocks are set, because detection
  // runs commands through this device.
  currentDriveKind_ = DetectDriveKind(*this);
  return true;
}

void AtapiDevice::CloseDrive() {
  channel_.reset();
  currentIndex_ = -1;
  currentDriveKind_ = DriveKind::kUnknown;
  address_ = BusAddress{};
}

bool AtapiDevice::InquireDrive() {
  // The fields are cleared first, so a failed INQUIRY leaves them empty instead of holding the
  // previous drive's values.
  vendor_.clear();
  product_.clear();
  revision_.clear();
  vendorSpecific_.clear();
  if (!Inquiry(*this, {.allocation = 96})) return false;
  const std::span<const uint8_t> data = Received();
  // Example: with 20 bytes received, field(16, 16) reads 4 bytes and field(32, 4) gives an empty
  // string.
  auto field = [&](size_t from, size_t n) {
    return from < data.size() ? Trimmed(data.data() + from, std::min(n, data.size() - from))
                              : std::string();
  };
  vendor_ = field(8, 8);
  product_ = field(16, 16);
  revision_ = field(32, 4);
  vendorSpecific_ = field(36, 16);
  // Success needs a non-zero byte among bytes 8 to 31 (vendor and product).
  for (size_t i = 8; i < 32 && i < data.size(); ++i) {
    if (data[i] != 0) return true;
  }
  return false;
}

bool AtapiDevice::EnsureDataIn(uint32_t size) {
  // The buffer only grows; the length member records the size asked for, even when the buffer is
  // larger.
  if (dataIn_.size() < size) dataIn_.resize(size);
  dataInLength_ = size;
  return true;
}

bool AtapiDevice::EnsureDataOut(uint32_t size) {
  if (dataOut_.size() < size) dataOut_.resize(size);
  dataOutLength_ = size;
  return true;
}

std::span<const uint8_t> AtapiDevice::Received() const {
  // Empty unless the last command succeeded. The count is clipped to the buffer size.
  if (result_.status != CommandResult::kOk) return {};
  const uint32_t n = std::min<uint32_t>(result_.transferred, static_cast<uint32_t>(dataIn_.size()));
  return {dataIn_.data(), n};
}

bool AtapiDevice::Raise(uint8_t code) {
  // Only the code changes; the status and sense of the command stay in result_. It throws when
  // ThrowOnError is set, so callers may not see the false.
  result_.code = code;
  if (KeepHistory) RecordHistory();
  if (ThrowOnError) throw ErrCodeException(code);
  return false;
}

void AtapiDevice::RecordHistory() {
  // The oldest entry is dropped once there are more than 4096, so the history holds at most 4097.
  if (history_.size() > 4096) history_.pop_front();
  history_.push_back(result_);
}

bool AtapiDevice::Fail(uint8_t code) {
  // Clears result_ first, so no status or sense of the previous command remains.
  result_ = CommandResult{};
  return Raise(code);
}

bool AtapiDevice::ExecCommand(std::span<const uint8_t> cdb, TransferDirection direction,
                              uint32_t length) {
  // With no channel, the command fails without touching the buffers.
  if (!channel_) return Fail(errcode::kTransport);

  // The caller guarantees the buffer holds `length` bytes; grow it rather than overrun.
  if (direction == TransferDirection::In && dataIn_.size() < length) EnsureDataIn(length);
  if (direction == TransferDirection::Out && dataOut_.size() < length) EnsureDataOut(length);

  PassThroughRequest request;
  request.cdb = cdb;
  request.direction = direction;
  request.length = direction == TransferDirection::None ? 0 : length;
  if (request.length > 0) {
    request.data = direction == TransferDirection::Out ? dataOut_.data() : dataIn_.data();
  }
  const double timeoutMs = static_cast<double>(timeoutSeconds_) * 1000.0;
  // Example: 30 s gives 30000 ms; anything from 4e9 ms up is clamped to 4,000,000,000 to fit in
  // uint32_t.
  request.timeoutMs = timeoutMs >= 4.0e9 ? 4'000'000'000u : static_cast<uint32_t>(timeoutMs);

  commandTimer_.Start(true);
  const PassThroughResult answer = channel_->Execute(request);
  commandTimer_.Stop();

  result_ = CommandResult{};
  // result_ is rebuilt for each command, and the stored CDB is cut to the size of result_.cdb.
  std::copy_n(cdb.begin(), std::min<size_t>(cdb.size(), result_.cdb.size()), result_.cdb.begin());
  result_.elapsed = commandTimer_.TotalSeconds();
  result_.sysError = answer.sysError;
  const Sense sense = DecodeSense(std::span<const uint8_t>(
      answer.sense.data(), std::min<size_t>(answer.senseLength, answer.sense.size())));
  result_.senseKey = sense.key;
  result_.asc = sense.asc;
  result_.ascq = sense.ascq;

  // The checks run in order and the first cause wins: the back end's own code, then a system
  // error, host status, SCSI status, overrun and driver status.
  uint8_t code = 0;
  if (answer.failureCode != 0) {
    code = answer.failureCode;
  } else if (answer.sysError != 0) {
    code = errcode::kTransport;
  } else if (answer.hostStatus != 0) {
    switch (answer.hostStatus) {
      case kDidTimeOut:
        code = errcode::kTimeout;
        break;
      case kDidNoConnect:
      case kDidBadTarget:
        code = errcode::kNoConnect;
        break;
      case kDidReset:
        code = errcode::kBusReset;
        break;
      case kDidParity:
        code = errcode::kParity;
        break;
      case kDidBadIntr:
        code = errcode::kPhase;
        break;
      default:
        code = errcode::kTransport;
        break;
    }
  } else if (answer.status == kStatusCheckCondition) {
    // With sense data, the sense key itself becomes the code and the status stays kCheckCondition,
    // not kFailed; WaitReady tells a drive that answered apart from a transport failure by this.
    // Without sense data the code is kNoSense.
    if (answer.senseLength > 0) {
      result_.status = CommandResult::kCheckCondition;
      return Raise(sense.key);
    }
    code = errcode::kNoSense;
  } else if (answer.status == kStatusBusy || answer.status == kStatusTaskSetFull) {
    code = errcode::kBusy;
  } else if (answer.status == kStatusReservationConflict) {
    code = errcode::kReservationConflict;
  } else if (answer.status != kStatusGood) {
    code = errcode::kTransport;
  } else if (answer.resid < 0) {
    // A negative residue means more data arrived than was asked for.
    code = errcode::kOverrun;
  } else if ((answer.driverStatus & ~kDriverSense) != 0) {
    code = errcode::kTransport;
  }

  if (code != 0) {
    result_.status = CommandResult::kFailed;
    result_.timedOut = code == errcode::kTimeout;
    return Raise(code);
  }

  const uint32_t resid = static_cast<uint32_t>(answer.resid);
  // Example: a length of 2048 with a residue of 48 gives 2000 transferred; a residue at or above
  // the length gives 0.
  result_.transferred = resid >= request.length ? 0 : request.length - resid;
  result_.status = CommandResult::kOk;
  if (KeepHistory) RecordHistory();
  return true;
}

bool AtapiDevice::SenseIs(uint8_t key, uint8_t asc, uint8_t ascq) const {
  return result_.senseKey == key && result_.asc == asc && result_.ascq == ascq;
}

bool AtapiDevice::SenseIs(uint8_t key, uint8_t asc) const {
  return result_.senseKey == key && result_.asc == asc;
}

std::string AtapiDevice::SenseCode() const {
  char text[8];
  // Six uppercase hex digits: key, ASC, ASCQ; for example key 2, ASC 04h, ASCQ 01h give "020401".
  std::snprintf(text, sizeof text, "%.2X%.2X%.2X", result_.senseKey, result_.asc, result_.ascq);
  return text;
}

uint8_t AtapiDevice::GetByte(size_t offset) const {
  const auto data = Received();
  // Bytes past what was received read as 0, so the multi-byte readers never overrun and a short
  // answer yields zeros.
  return offset < data.size() ? data[offset] : 0;
}

uint32_t AtapiDevice::GetBE32(size_t offset) const {
  // Big-endian: bytes 00 00 08 00 give 2048.
  return static_cast<uint32_t>(GetByte(offset)) << 24 |
         static_cast<uint32_t>(GetByte(offset + 1)) << 16 |
         static_cast<uint32_t>(GetByte(offset + 2)) << 8 | GetByte(offset + 3);
}

uint32_t AtapiDevice::GetBE24(size_t offset) const {
  return static_cast<uint32_t>(GetByte(offset)) << 16 |
         static_cast<uint32_t>(GetByte(offset + 1)) << 8 | GetByte(offset + 2);
}

uint16_t AtapiDevice::GetBE16(size_t offset) const {
  return static_cast<uint16_t>(GetByte(offset) << 8 | GetByte(offset + 1));
}

void AtapiDevice::PutBE32(size_t offset, uint32_t value) {
  // Growing through EnsureDataOut also sets dataOutLength_ to the end of this value.
  if (offset + 4 > dataOut_.size()) EnsureDataOut(static_cast<uint32_t>(offset + 4));
  dataOut_[offset] = static_cast<uint8_t>(value >> 24);
  dataOut_[offset + 1] = static_cast<uint8_t>(value >> 16);
  dataOut_[offset + 2] = static_cast<uint8_t>(value >> 8);
  dataOut_[offset + 3] = static_cast<uint8_t>(value);
}

void AtapiDevice::PutBE24(size_t offset, uint32_t value) {
  if (offset + 3 > dataOut_.size()) EnsureDataOut(static_cast<uint32_t>(offset + 3));
  dataOut_[offset] = static_cast<uint8_t>(value >> 16);
  dataOut_[offset + 1] = static_cast<uint8_t>(value >> 8);
  dataOut_[offset + 2] = static_cast<uint8_t>(value);
}

void AtapiDevice::PutBE16(size_t offset, uint16_t value) {
  if (offset + 2 > dataOut_.size()) EnsureDataOut(static_cast<uint32_t>(offset + 2));
  dataOut_[offset] = static_cast<uint8_t>(value >> 8);
  dataOut_[offset + 1] = static_cast<uint8_t>(value);
}

bool AtapiDevice::TestUnitReady() {
  // TEST UNIT READY (00h): all zero, no data.
  static constexpr uint8_t kCdb[12] = {};
  return ExecCommand(kCdb, TransferDirection::None, 0);
}

bool AtapiDevice::WaitReady(int32_t seconds, const std::atomic<bool>* stop) {
  // Polls while the drive is becoming ready (sense key 2, ASC 04h) or reports unit attention (key
  // 6). Polling stops on any other answer, on a stop request, or once `seconds` pass when it is
  // positive; zero or less waits with no limit.
  const bool limited = seconds > 0;
  if (limited) rateTimer_.Start(true);
  bool timedOut = false;
  for (;;) {
    TestUnitReady();
    const bool becoming =
        result_.status == CommandResult::kCheckCondition && (SenseIs(2, 0x04) || SenseKeyIs(6));
    if (!becoming) break;
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    if (limited && rateTimer_.LapSeconds() >= static_cast<double>(seconds)) {
      timedOut = true;
      break;
    }
    clock_->SleepMs(kReadyPollMs);
  }
  // A final TUR decides the result: a timeout raises kNotReadyTimeout, a transport failure raises
  // kTransport, and any other answer, sense included, returns true.
  const bool lastOk = TestUnitReady();
  const bool transportFailure = !lastOk && result_.status == CommandResult::kFailed;
  if (limited) rateTimer_.Stop();
  if (timedOut) return Raise(errcode::kNotReadyTimeout);
  if (transportFailure) return Raise(errcode::kTransport);
  return true;
}

void AtapiDevice::WaitWhileUnitAttention() {
  // A drive reports each pending unit attention once; give up after a bound rather than
  // spin on one that keeps reporting it.
  for (int attempt = 0; attempt < kUnitAttentionTries; ++attempt) {
    // Returns on a good answer, or on any answer that is not a CHECK CONDITION with key 6.
    if (TestUnitReady() || !SenseKeyIs(6) || result_.status != CommandResult::kCheckCondition)
      return;
    clock_->SleepMs(kUnitAttentionPauseMs);
  }
}

}  // namespace dorvex
