#pragma once

// The frame of the engine tests' fake drives: one scripted device as a drive object with its
// drive selected, the log of the commands sent, the drive's virtual clock, a hook before each
// answer, failures of the n-th call of a command, and the helpers that build answers.

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/sense.h"
#include "support/scripted_backend.h"
#include "system/clock.h"

namespace dorvex::testing {

class ScriptedDrive {
 public:
  ScriptedDrive(const ScriptedDrive&) = delete;
  ScriptedDrive& operator=(const ScriptedDrive&) = delete;

  AtapiDevice& Dev() { return *dev_; }
  VirtualClock& Clock() { return shared_->clock; }
  const std::vector<Exchange>& Log() const { return shared_->log; }
  void ClearLog() { shared_->log.clear(); }

  // The commands of the log with this operation code (and byte 1, when >= 0).
  std::vector<Exchange> Sent(uint8_t op, int sub = -1) const {
    std::vector<Exchange> out;
    for (const Exchange& x : shared_->log) {
      if (x.cdb[0] == op && (sub < 0 || x.cdb[1] == sub)) out.push_back(x);
    }
    return out;
  }

  // Bytes i to i+3 as a big-endian number.
  static int64_t Be32(const std::vector<uint8_t>& b, size_t i) {
    return int64_t{b[i]} << 24 | int64_t{b[i + 1]} << 16 | int64_t{b[i + 2]} << 8 | b[i + 3];
  }

  // Fail the n-th command (1-based) with this operation code (and DFh sub-code).
  struct CallFailure {
    uint8_t op;
    int sub;
    int call;
    Sense sense;
  };
  std::vector<CallFailure> callFailures;
  // Runs before each command is answered.
  std::function<void(const Exchange&)> onCommand;

 protected:
  using Result = PassThroughResult;

  ScriptedDrive() = default;
  ~ScriptedDrive() = default;

  // Opens the drive object and selects the drive; `answer` answers each command after
  // onCommand and the call failures. Called from the fake drive's constructor body, once its
  // own members are set; the log then starts empty. Without `keepWrittenData` the data of
  // each command is dropped from the log (a write test sends megabytes).
  void Open(Script answer, bool keepWrittenData = true) {
    shared_->script = [this, answer = std::move(answer), keepWrittenData](const Exchange& x,
                                                                          uint8_t* data) {
      if (!keepWrittenData) {
        shared_->log.back().dataOut.clear();
        shared_->log.back().dataOut.shrink_to_fit();
      }
      if (onCommand) onCommand(x);
      if (auto sense = CallFails(x)) return Fail(*sense);
      return answer(x, data);
    };
    dev_ = ScriptedDevice(shared_);
    dev_->SelectDrive(0);
    shared_->log.clear();
  }

  // The first bytes of `bytes` the command asked for, the rest as residue.
  static Result Data(const Exchange& x, uint8_t* data, const std::vector<uint8_t>& bytes) {
    Result r;
    const size_t n = std::min<size_t>(bytes.size(), x.length);
    if (data != nullptr && n > 0) std::memcpy(data, bytes.data(), n);
    r.resid = static_cast<int32_t>(x.length - n);
    return r;
  }
  static Result Zeros(const Exchange& x, uint8_t* data) {
    if (data != nullptr && x.length > 0) std::memset(data, 0, x.length);
    return Result{};
  }
  static Result Fail(const Sense& s) { return CheckCondition(s.key, s.asc, s.ascq); }

  static uint8_t Bcd(int32_t v) { return static_cast<uint8_t>(v / 10 * 16 + v % 10); }
  static int32_t FromBcd(uint8_t b) { return b / 16 * 10 + b % 16; }

 private:
  std::optional<Sense> CallFails(const Exchange& x) {
    const int sub = x.cdb[0] == 0xDF ? x.cdb[1] : -1;
    const int n = ++calls_[x.cdb[0] << 8 | (sub & 0xFF)];
    for (const CallFailure& f : callFailures) {
      if (f.op == x.cdb[0] && (f.sub < 0 || f.sub == sub) && f.call == n) return f.sense;
    }
    return std::nullopt;
  }

  std::shared_ptr<ScriptedBackend::Shared> shared_ = std::make_shared<ScriptedBackend::Shared>();
  std::unique_ptr<AtapiDevice> dev_;
  std::map<int, int> calls_;
};

}  // namespace dorvex::testing
