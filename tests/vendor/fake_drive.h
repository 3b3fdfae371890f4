/*
 * Lets the vendor-command tests drive a real AtapiDevice against queued answers. FakeDrive creates
 * one FakeState and shares it with its FakeBackend and with every FakeChannel that Open returns.
 * Tests queue Replies and read Sent records through FakeDrive, while the device reaches the same
 * queue through the channel. Each Execute logs the request, then takes the oldest queued Reply and
 * turns it into a pass-through result. That result is a system error, a check condition with fixed
 * sense, or data copied into the caller's buffer.
 */
#pragma once

// A one-drive back end whose answers are scripted per command, recording every CDB. Commands
// without a scripted answer are rejected with 05/20/00 (invalid command), as firmware of
// another family answers the vendor commands.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/sense.h"
#include "system/clock.h"

namespace dorvex::vendortest {

struct Sent {
  std::vector<uint8_t> cdb;
  TransferDirection direction = TransferDirection::None;
  uint32_t length = 0;
  // Records whether the request supplied a data pointer, whatever its direction.
  bool hadBuffer = false;
};

struct Reply {
  std::vector<uint8_t> data;   // bytes transferred (cut to the requested length)
  std::optional<Sense> sense;  // check condition with this sense
  // When non-zero, this takes precedence over both sense and data.
  int sysError = 0;            // the pass-through call itself failed
};

inline Reply Data(std::vector<uint8_t> bytes) {
  return Reply{std::move(bytes), {}, 0};
}
inline Reply Rejected(uint8_t key, uint8_t asc, uint8_t ascq) {
  return Reply{{}, Sense{key, asc, ascq}, 0};
}

struct FakeState {
  VirtualClock clock;
  std::deque<Reply> replies;
  std::vector<Sent> sent;
};

class FakeChannel : public DeviceChannel {
 public:
  explicit FakeChannel(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}

  PassThroughResult Execute(const PassThroughRequest& request) override {
    state_->sent.push_back(Sent{{request.cdb.begin(), request.cdb.end()},
                                request.direction,
                                request.length,
                                request.data != nullptr});
    // Used when the queue is empty, so unscripted commands get the invalid-command rejection.
    Reply reply = Rejected(5, 0x20, 0);
    if (!state_->replies.empty()) {
      reply = std::move(state_->replies.front());
      state_->replies.pop_front();
    }
    PassThroughResult result;
    if (reply.sysError != 0) {
      result.sysError = reply.sysError;
      return result;
    }
    if (reply.sense) {
      // SCSI status 2 is CHECK CONDITION; it is reported with 18 bytes of fixed-format sense.
      result.status = 2;
      result.driverStatus = 0x08;
      EncodeFixedSense(*reply.sense, std::span<uint8_t>(result.sense.data(), 18));
      result.senseLength = 18;
      return result;
    }
    uint32_t copied = 0;
    if (request.direction == TransferDirection::In && request.data != nullptr) {
      // Copies the shorter of the reply and the requested length. A 128-byte reply to an 8-byte
      // request copies 8, and a 3-byte reply to a 128-byte request copies 3.
      copied = static_cast<uint32_t>(std::min<size_t>(reply.data.size(), request.length));
      std::copy_n(reply.data.begin(), copied, request.data);
    }
    // The residue reports a short transfer; in the second case above it is 125. Out and no-buffer
    // requests copy nothing, so their residue is the full length.
    result.resid = static_cast<int32_t>(request.length - copied);
    return result;
  }

  Clock& GetClock() override { return state_->clock; }

 private:
  std::shared_ptr<FakeState> state_;
};

class FakeBackend : public Backend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}
  std::string Name() const override { return "SR"; }
  bool Probe() override { return true; }
  // Always reports exactly one device, with a known all-zero bus address.
  std::vector<FoundDevice> Enumerate() override {
    FoundDevice device;
    device.root = "sr0";
    device.path = "/dev/sr0";
    device.addressKnown = true;
    device.address = BusAddress{0, 0, 0, 0};
    return {device};
  }
  // Each opened channel shares the same state, and the int argument is not touched.
  std::unique_ptr<DeviceChannel> Open(const FoundDevice&, int&) override {
    return std::make_unique<FakeChannel>(state_);
  }

 private:
  std::shared_ptr<FakeState> state_;
};

// The drive object over the fake, drive 0 selected, with the selection's own commands
// forgotten.
class FakeDrive {
 public:
  // state_ is declared before dev_, so it exists when dev_'s initializer calls MakeBackends.
  // Reordering the two fields would hand the backend an empty pointer.
  FakeDrive() : state_(std::make_shared<FakeState>()), dev_(TransportMode::Spti, MakeBackends()) {
    dev_.SelectDrive(0);
    // The reply queue is empty during SelectDrive, so each command it sends is answered with the
    // default rejection.
    state_->sent.clear();
  }

  AtapiDevice& dev() { return dev_; }
  void Queue(Reply reply) { state_->replies.push_back(std::move(reply)); }
  const std::vector<Sent>& sent() const { return state_->sent; }
  void ClearSent() { state_->sent.clear(); }

 private:
  // Only the handleBased slot of Backends is filled.
  Backends MakeBackends() {
    Backends backends;
    backends.handleBased = std::make_unique<FakeBackend>(state_);
    return backends;
  }

  std::shared_ptr<FakeState> state_;
  AtapiDevice dev_;
};

}  // namespace dorvex::vendortest
