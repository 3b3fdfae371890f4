#pragma once

// A drive whose answers a test gives per command: the handler sees the CDB and returns the
// bytes to transfer, or nothing for a rejected command (05/24/00). TEST UNIT READY and
// INQUIRY answer by themselves unless the handler takes them.

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "../support/scripted_backend.h"

namespace dorvex::identifytest {

using Bytes = std::vector<uint8_t>;
using Handler = std::function<std::optional<Bytes>(const testing::Exchange&)>;

class AnswerDrive {
 public:
  explicit AnswerDrive(Handler handler) : shared_(std::make_shared<Shared>()) {
    shared_->script = [handler = std::move(handler)](const testing::Exchange& x, uint8_t* data) {
      std::optional<Bytes> answer = handler(x);
      if (!answer && x.cdb[0] == 0x00) answer = Bytes{};
      if (!answer && x.cdb[0] == 0x12) answer = Inquiry();
      if (!answer) return testing::CheckCondition(5, 0x24, 0);
      PassThroughResult r;
      const size_t n = std::min<size_t>(answer->size(), x.length);
      if (n > 0 && data != nullptr) std::memcpy(data, answer->data(), n);
      r.resid = static_cast<int32_t>(x.length - n);
      return r;
    };
    Backends backends;
    backends.extra.push_back(std::make_unique<testing::ScriptedBackend>(
        "answers", std::vector<FoundDevice>{testing::Device("vd0", 9, 0, 0, 0)}, shared_));
    dev_ = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
    dev_->SelectDrive(0);
  }

  AtapiDevice& Dev() { return *dev_; }
  // The commands sent since the drive object was built.
  const std::vector<testing::Exchange>& Log() const { return shared_->log; }

  static Bytes Inquiry() {
    Bytes b(96, 0);
    b[0] = 0x05;
    std::memcpy(&b[8], "TESTER  TEST DRIVE      1.00", 28);
    return b;
  }

 private:
  using Shared = testing::ScriptedBackend::Shared;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<AtapiDevice> dev_;
};

inline void PutBE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void PutBE16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace dorvex::identifytest
