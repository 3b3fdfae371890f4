#pragma once

// A one-drive back end that records every command (CDB, direction, length, the data sent)
// and answers from a script; unscripted commands get `fallback`. Each command advances the
// drive's virtual clock by `commandNanos`, so timed runs measure a known time.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/sense.h"
#include "system/clock.h"

namespace dorvex::cmdtest {

struct Sent {
  std::vector<uint8_t> cdb;
  TransferDirection direction = TransferDirection::None;
  uint32_t length = 0;
  std::vector<uint8_t> dataOut;
};

struct Reply {
  std::vector<uint8_t> data;   // data-in bytes, cut to the requested length
  std::optional<Sense> sense;  // check condition with this sense
};

inline Reply Good(std::vector<uint8_t> bytes = {}) {
  return Reply{std::move(bytes), {}};
}
inline Reply Check(uint8_t key, uint8_t asc, uint8_t ascq) {
  return Reply{{}, Sense{key, asc, ascq}};
}

struct Script {
  VirtualClock clock;
  int64_t commandNanos = 0;
  std::deque<Reply> replies;
  Reply fallback = Good();
  std::vector<Sent> sent;
};

class RecordingChannel : public DeviceChannel {
 public:
  explicit RecordingChannel(std::shared_ptr<Script> script) : script_(std::move(script)) {}

  PassThroughResult Execute(const PassThroughRequest& request) override {
    Sent sent{{request.cdb.begin(), request.cdb.end()}, request.direction, request.length, {}};
    if (request.direction == TransferDirection::Out && request.data != nullptr) {
      sent.dataOut.assign(request.data, request.data + request.length);
    }
    script_->sent.push_back(std::move(sent));
    script_->clock.Advance(std::chrono::nanoseconds(script_->commandNanos));

    Reply reply = script_->fallback;
    if (!script_->replies.empty()) {
      reply = std::move(script_->replies.front());
      script_->replies.pop_front();
    }
    PassThroughResult result;
    if (reply.sense) {
      result.status = 2;
      result.driverStatus = 0x08;
      EncodeFixedSense(*reply.sense, std::span<uint8_t>(result.sense.data(), 18));
      result.senseLength = 18;
      result.resid = static_cast<int32_t>(request.length);
      return result;
    }
    uint32_t moved = request.direction == TransferDirection::Out ? request.length : 0;
    if (request.direction == TransferDirection::In && request.data != nullptr) {
      moved = static_cast<uint32_t>(std::min<size_t>(reply.data.size(), request.length));
      std::copy_n(reply.data.begin(), moved, request.data);
    }
    result.resid = static_cast<int32_t>(request.length - moved);
    return result;
  }

  Clock& GetClock() override { return script_->clock; }

 private:
  std::shared_ptr<Script> script_;
};

class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  std::string Name() const override { return "SR"; }
  bool Probe() override { return true; }
  std::vector<FoundDevice> Enumerate() override {
    FoundDevice device;
    device.root = "sr0";
    device.path = "/dev/sr0";
    device.addressKnown = true;
    device.address = BusAddress{0, 0, 0, 0};
    return {device};
  }
  std::unique_ptr<DeviceChannel> Open(const FoundDevice&, int&) override {
    return std::make_unique<RecordingChannel>(script_);
  }
  int CountCdromNodes() override { return 1; }

 private:
  std::shared_ptr<Script> script_;
};

// The drive object over the recording back end with drive 0 selected; the commands of the
// enumeration and selection are forgotten.
class RecordingDrive {
 public:
  RecordingDrive() : script_(std::make_shared<Script>()), dev_(TransportMode::Spti, Make(script_)) {
    dev_.SelectDrive(0);
    script_->sent.clear();
  }

  AtapiDevice& dev() { return dev_; }
  Script& script() { return *script_; }
  void Queue(Reply reply) { script_->replies.push_back(std::move(reply)); }
  const std::vector<Sent>& sent() const { return script_->sent; }

 private:
  static Backends Make(const std::shared_ptr<Script>& script) {
    Backends backends;
    backends.handleBased = std::make_unique<RecordingBackend>(script);
    return backends;
  }

  std::shared_ptr<Script> script_;
  AtapiDevice dev_;
};

// A 12-byte CDB from its leading bytes.
inline std::vector<uint8_t> Cdb12(std::initializer_list<uint8_t> lead) {
  std::vector<uint8_t> cdb(lead);
  cdb.resize(12, 0);
  return cdb;
}

}  // namespace dorvex::cmdtest
