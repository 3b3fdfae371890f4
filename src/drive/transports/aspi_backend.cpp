/*
 * Drives CD/DVD devices through the ASPI manager library on Windows. Load must run before
 * Enumerate or Open; without it they return nothing or fail. The backend and every open channel
 * share one AspiManager, so the library stays loaded while any of them lives. Each channel reuses
 * one heap request block. Execute sets the manager's time limit, fills and sends an execute
 * request, waits on an event or by polling until the status leaves pending, aborts a request that
 * overstays, and lets ExecuteOutcome translate the finished block.
 */
#include "drive/transports/aspi_backend.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "drive/command_result.h"
#include "drive/transports/aspi_abi.h"
#include "drive/transports/aspi_outcome.h"
#include "drive/transports/windows_handle.h"

namespace dorvex {

namespace {

// Every adapter gets 16 × 8 = 128 device-type requests during enumeration.
constexpr int kTargets = 16;
constexpr int kLuns = 8;
// How long past its own time limit a request may stay pending before it is aborted: the
// manager times commands out itself, this only guards against one that never answers.
constexpr DWORD kGraceMs = 10'000;
// After an abort is sent, the request is polled for this long before it is given up.
constexpr DWORD kAbortWaitMs = 5'000;

}  // namespace

// The loaded library and its two entry points; shared by the back end and its open drives,
// so that the library stays loaded while one is in use.
class AspiManager {
 public:
  // Each failed step sets `error` and returns null. The partly built manager is then destroyed,
  // and its destructor frees any module already loaded.
  static std::shared_ptr<AspiManager> Load(const std::string& library,
                                           std::optional<LoadError>& error) {
    // A plain new is used because the constructor is private and make_shared cannot reach it.
    auto manager = std::shared_ptr<AspiManager>(new AspiManager);
    manager->module_ = LoadLibraryA(library.c_str());
    if (manager->module_ == nullptr) {
      error = LoadError{"Error FS 002", "LoadLibrary:\nWNASPI32.DLL not found."};
      return nullptr;
    }
    manager->supportInfo_ = reinterpret_cast<aspi::GetSupportInfoFunction>(
        reinterpret_cast<void*>(GetProcAddress(manager->module_, "GetASPI32SupportInfo")));
    if (manager->supportInfo_ == nullptr) {
      error = LoadError{"Error FS 003", "GetProcAddress:\nGetASPI32SupportInfo not fount."};
      return nullptr;
    }
    manager->send_ = reinterpret_cast<aspi::SendCommandFunction>(
        reinterpret_cast<void*>(GetProcAddress(manager->module_, "SendASPI32Command")));
    if (manager->send_ == nullptr) {
      error = LoadError{"Error FS 004", "GetProcAddress:\npfnSendASPI32Command not found."};
      return nullptr;
    }
    // Only bits 8-15, the status, are used; the adapter count in bits 0-7 is read later by an
    // inquiry request.
    const auto status = static_cast<uint8_t>(manager->supportInfo_() >> 8);
    // The assignment also clears `error` when the status is completed, so a successful Load
    // returns an empty optional.
    if ((error = aspi::SupportStatusError(status))) return nullptr;
    return manager;
  }

  ~AspiManager() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  AspiManager(const AspiManager&) = delete;
  AspiManager& operator=(const AspiManager&) = delete;

  // Only the low byte is kept. Callers read the outcome from the request block's own status
  // instead.
  uint8_t Send(void* request) { return static_cast<uint8_t>(send_(request)); }

 private:
  AspiManager() = default;

  HMODULE module_ = nullptr;
  aspi::GetSupportInfoFunction supportInfo_ = nullptr;
  aspi::SendCommandFunction send_ = nullptr;
};

namespace {

class AspiChannel final : public DeviceChannel {
 public:
  // One request block per channel, allocated once and reused by every Execute.
  AspiChannel(std::shared_ptr<AspiManager> manager, BusAddress address)
      : manager_(std::move(manager)),
        address_(address),
        request_(std::make_unique<aspi::SrbExecuteScsiCommand>()) {}

  PassThroughResult Execute(const PassThroughRequest& request) override {
    PassThroughResult failed;
    // Preset so that the abandoned and timed-out paths return the same object with only the code
    // changed.
    failed.failureCode = errcode::kTransport;
    // A request the manager never gave back still belongs to it: the drive is not used again.
    if (abandoned_) return failed;
    SetTimeouts(request.timeoutMs);

    aspi::SrbExecuteScsiCommand& srb = *request_;
    // Clearing also resets the status to kPending (0), which WaitForCompletion relies on, and it
    // drops the previous command's sense and target state.
    std::memset(&srb, 0, sizeof srb);
    srb.header.command = aspi::kExecuteScsiCommand;
    srb.header.hostAdapter = static_cast<uint8_t>(address_.host);
    srb.target = static_cast<uint8_t>(address_.target);
    srb.lun = static_cast<uint8_t>(address_.lun);
    // With no data buffer the flags stay 0, a no-data transfer. Any direction other than Out is
    // sent as data in.
    if (request.data != nullptr) {
      srb.header.flags =
          request.direction == TransferDirection::Out ? aspi::kDataOut : aspi::kDataIn;
      srb.buffer = request.data;
      srb.bufferLength = request.length;
    }
    srb.senseLength = aspi::kSenseLength;
    // A CDB longer than 16 bytes is cut to 16; a 12-byte CDB copies all 12.
    srb.cdbLength = static_cast<uint8_t>(std::min<size_t>(request.cdb.size(), sizeof srb.cdb));
    std::copy_n(request.cdb.begin(), srb.cdbLength, srb.cdb);

    // The event is manual-reset and starts unsignalled. If it cannot be created, the request goes
    // without event notification and the wait falls back to polling.
    WinHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (done) {
      srb.header.flags |= aspi::kEventNotify;
      srb.post = done.Get();
    }
    manager_->Send(&srb);
    if (!WaitForCompletion(srb, done, request.timeoutMs)) {
      failed.failureCode = errcode::kTimeout;
      return failed;
    }
    return aspi::ExecuteOutcome(srb);
  }

  Clock& GetClock() override { return RealClock::Instance(); }

 private:
  // Tells the manager the time limit of every device (in half-seconds) when it changed.
  void SetTimeouts(uint32_t timeoutMs) {
    // timeoutSentMs_ starts at 0, so a request with a 0 ms limit sends nothing and the manager's
    // own limit stays.
    if (timeoutMs == timeoutSentMs_) return;
    aspi::SrbGetSetTimeouts srb{};
    srb.header.command = aspi::kGetSetTimeouts;
    // 0xFF in adapter, target and LUN addresses every device at once.
    srb.header.hostAdapter = 0xFF;
    srb.header.flags = aspi::kDataOut;
    srb.target = 0xFF;
    srb.lun = 0xFF;
    // Integer division truncates: 30000 ms gives 60 half-seconds, and 700 ms gives 1.
    srb.timeout = timeoutMs / 500;
    manager_->Send(&srb);
    timeoutSentMs_ = timeoutMs;
  }

  // Waits for the request to leave the pending state; false when it had to be abandoned.
  bool WaitForCompletion(aspi::SrbExecuteScsiCommand& srb, const WinHandle& done,
                         uint32_t timeoutMs) {
    // The manager writes the status outside this thread, so each read through the volatile
    // reference fetches it again.
    volatile uint8_t& status = srb.header.status;
    // The limit is the command's time plus 10 s, held below INFINITE so the wait is always
    // bounded; 5000 ms gives 15000.
    const DWORD limit =
        static_cast<DWORD>(std::min<uint64_t>(uint64_t{timeoutMs} + kGraceMs, INFINITE - 1));
    const ULONGLONG start = GetTickCount64();
    while (status == aspi::kPending) {
      if (done) {
        // The wait result is not used; the status is checked again below, and elapsed time is
        // measured from `start` across repeated waits.
        WaitForSingleObject(done.Get(), limit);
      } else {
        Sleep(0);
      }
      if (status != aspi::kPending) break;
      if (GetTickCount64() - start >= limit) {
        aspi::SrbAbort abort{};
        abort.header.command = aspi::kAbortRequest;
        abort.header.hostAdapter = srb.header.hostAdapter;
        // The abort names the request by its address, which is why the block must not move while
        // pending.
        abort.request = &srb;
        manager_->Send(&abort);
        const ULONGLONG aborted = GetTickCount64();
        while (status == aspi::kPending && GetTickCount64() - aborted < kAbortWaitMs) Sleep(10);
        if (status == aspi::kPending) {
          // From now on every Execute returns a transport failure without sending anything.
          abandoned_ = true;
          // The manager may still write into the request and the event: keep both.
          request_.release();
          return false;
        }
        // The abort took effect: true is returned and ExecuteOutcome reads whatever status the
        // manager left.
        break;
      }
    }
    return true;
  }

  std::shared_ptr<AspiManager> manager_;
  BusAddress address_;
  // On the heap: an abandoned request stays valid memory for the manager.
  std::unique_ptr<aspi::SrbExecuteScsiCommand> request_;
  // Zero means no limit has been sent to the manager yet.
  uint32_t timeoutSentMs_ = 0;
  bool abandoned_ = false;
};

}  // namespace

AspiBackend::AspiBackend(std::string library) : library_(std::move(library)) {}

AspiBackend::~AspiBackend() = default;

// Loads into a temporary that is released on return; manager_ is left untouched.
bool AspiBackend::Probe() {
  std::optional<LoadError> error;
  return AspiManager::Load(library_, error) != nullptr;
}

std::optional<LoadError> AspiBackend::Load() {
  std::optional<LoadError> error;
  // A failed Load leaves manager_ null, so Enumerate then returns no drives and Open fails.
  manager_ = AspiManager::Load(library_, error);
  return error;
}

std::vector<FoundDevice> AspiBackend::Enumerate() {
  std::vector<FoundDevice> found;
  if (!manager_) return found;
  // The first inquiry, sent to adapter 0, gives the total number of host adapters.
  aspi::SrbHostAdapterInquiry inquiry{};
  inquiry.header.command = aspi::kHostAdapterInquiry;
  manager_->Send(&inquiry);
  if (inquiry.header.status != aspi::kCompleted) return found;
  const int adapters = inquiry.adapterCount;
  for (int adapter = 0; adapter < adapters; ++adapter) {
    aspi::SrbHostAdapterInquiry one{};
    one.header.command = aspi::kHostAdapterInquiry;
    one.header.hostAdapter = static_cast<uint8_t>(adapter);
    manager_->Send(&one);
    // Scanning stops at the first adapter that does not answer completed.
    if (one.header.status != aspi::kCompleted) break;
    for (int target = 0; target < kTargets; ++target) {
      for (int lun = 0; lun < kLuns; ++lun) {
        aspi::SrbGetDeviceType type{};
        type.header.command = aspi::kGetDeviceType;
        type.header.hostAdapter = static_cast<uint8_t>(adapter);
        type.target = static_cast<uint8_t>(target);
        type.lun = static_cast<uint8_t>(lun);
        manager_->Send(&type);
        if (type.header.status != aspi::kCompleted || type.deviceType != aspi::kDeviceTypeCdrom) {
          continue;
        }
        FoundDevice device;
        device.addressKnown = true;
        // The path is always 0. The root and path strings stay empty, and Open uses only the
        // address.
        device.address = BusAddress{static_cast<int16_t>(adapter), 0, static_cast<int16_t>(target),
                                    static_cast<int16_t>(lun)};
        found.push_back(std::move(device));
      }
    }
  }
  return found;
}

std::unique_ptr<DeviceChannel> AspiBackend::Open(const FoundDevice& device, int& sysError) {
  if (!manager_) {
    sysError = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  sysError = 0;
  // The channel holds its own share of the manager, so the library outlives this backend if
  // needed.
  return std::make_unique<AspiChannel>(manager_, device.address);
}

}  // namespace dorvex
