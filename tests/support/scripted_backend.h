/*
 * Fakes a device back end whose devices answer commands through a test-supplied function.
 * ScriptedBackend enumerates a fixed device list, and Open gives each device a Channel. All
 * channels share one Shared object, which holds a virtual clock, the script, a log of exchanges
 * and the roots that refuse to open. Each command is logged, advances the clock by 1 ms and is
 * then answered by the script. Since the script is read on every call, a test may set or replace
 * it at any time.
 */
#pragma once

// A back end for tests: a fixed list of devices, each answering through a script.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/sense.h"
#include "system/clock.h"

namespace dorvex::testing {

// What the script sees of one command, and what it answers.
struct Exchange {
  std::vector<uint8_t> cdb;
  TransferDirection direction;
  uint32_t length;
  // Records whether the request carried a data pointer. dataOut is filled only for outgoing
  // transfers.
  bool hadBuffer;
  std::vector<uint8_t> dataOut;
};
using Script = std::function<PassThroughResult(const Exchange&, uint8_t* data)>;

// Status 2 is CHECK CONDITION, with 18 bytes of fixed-format sense built from the key, ASC and
// ASCQ.
inline PassThroughResult CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
  PassThroughResult r;
  r.status = 2;
  r.driverStatus = 0x08;
  EncodeFixedSense({key, asc, ascq}, std::span<uint8_t>(r.sense.data(), 18));
  r.senseLength = 18;
  return r;
}

// Answers INQUIRY with the given identity and everything else with 05/20/00.
inline Script InquiryOnly(const std::string& vendor, const std::string& product) {
  return [vendor, product](const Exchange& x, uint8_t* data) {
    if (x.cdb[0] != 0x12) return CheckCondition(5, 0x20, 0);
    // The buffer must hold at least 36 bytes, since the vendor (8 to 15), product (16 to 31) and
    // revision (32 to 35) fields are written whatever the length. Blanks pad short names.
    std::memset(data, 0, x.length);
    std::memset(data + 8, ' ', 28);
    std::memcpy(data + 8, vendor.data(), std::min<size_t>(vendor.size(), 8));
    std::memcpy(data + 16, product.data(), std::min<size_t>(product.size(), 16));
    std::memcpy(data + 32, "1.00", 4);
    PassThroughResult r;
    // A 96-byte request leaves a residue of 60. A request under 36 bytes gives a negative residue.
    r.resid = static_cast<int32_t>(x.length) - 36;
    return r;
  };
}

class ScriptedBackend : public Backend {
 public:
  // Held by the backend, by each channel and by the test, which reads the log and drives the
  // clock.
  struct Shared {
    VirtualClock clock;
    Script script;
    std::vector<Exchange> log;
    std::set<std::string> unopenable;
  };

  ScriptedBackend(std::string name, std::vector<FoundDevice> devices,
                  std::shared_ptr<Shared> shared)
      : name_(std::move(name)), devices_(std::move(devices)), shared_(std::move(shared)) {}

  std::string Name() const override { return name_; }
  bool Probe() override { return probe; }
  std::optional<LoadError> Load() override { return loadError; }
  std::vector<FoundDevice> Enumerate() override { return devices_; }
  int CountCdromNodes() override { return cdromNodes; }
  std::unique_ptr<DeviceChannel> Open(const FoundDevice& device, int& sysError) override {
    // A root listed here fails to open with EACCES and no channel.
    if (shared_->unopenable.count(device.root)) {
      sysError = 13;  // EACCES
      return nullptr;
    }
    // Every open channel shares one Shared object, so the log holds the commands of all devices in
    // the order sent.
    return std::make_unique<Channel>(shared_);
  }

  bool probe = true;
  std::optional<LoadError> loadError;
  int cdromNodes = 0;

 private:
  class Channel : public DeviceChannel {
   public:
    explicit Channel(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    PassThroughResult Execute(const PassThroughRequest& request) override {
      Exchange x{{request.cdb.begin(), request.cdb.end()},
                 request.direction,
                 request.length,
                 request.data != nullptr,
                 {}};
      // The outgoing data is copied, so the log keeps it after the caller reuses its buffer.
      if (request.direction == TransferDirection::Out && request.data) {
        x.dataOut.assign(request.data, request.data + request.length);
      }
      // The clock moves before the script runs, so each answer sees time 1 ms later. A thousand
      // commands advance it by one second.
      shared_->clock.AdvanceSeconds(0.001);
      shared_->log.push_back(x);
      // With no script set, every command succeeds with an empty result.
      return shared_->script ? shared_->script(x, request.data) : PassThroughResult{};
    }
    Clock& GetClock() override { return shared_->clock; }

   private:
    std::shared_ptr<Shared> shared_;
  };

  std::string name_;
  std::vector<FoundDevice> devices_;
  std::shared_ptr<Shared> shared_;
};

inline FoundDevice Device(const std::string& root, int16_t host, int16_t path, int16_t target,
                          int16_t lun, bool addressKnown = true) {
  FoundDevice d;
  d.root = root;
  d.path = "/dev/" + root;
  d.addressKnown = addressKnown;
  // An unknown address leaves `address` at its default.
  if (addressKnown) d.address = BusAddress{host, path, target, lun};
  return d;
}

// A drive object over one scripted device, sr0, answering through `shared`'s script. No drive
// is selected yet.
inline std::unique_ptr<AtapiDevice> ScriptedDevice(
    const std::shared_ptr<ScriptedBackend::Shared>& shared) {
  // The single device sr0 is installed as the handle-based back end.
  Backends b;
  b.handleBased = std::make_unique<ScriptedBackend>(
      "SR", std::vector<FoundDevice>{Device("sr0", 0, 0, 0, 0)}, shared);
  return std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(b));
}

}  // namespace dorvex::testing
