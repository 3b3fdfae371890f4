/*
 * Fuzz harness that replays arbitrary bytes as a drive's answers. Input is a read cursor over the
 * bytes, and ReplayChannel uses it for each command: an outcome byte, two length bytes, then sense
 * bytes or payload. ReplayBackend exposes one device backed by that channel. ReplayAnswers selects
 * the device and runs disc detection, every query and every decoder in a fixed order, so each of
 * them parses fuzzed data. Once the bytes run out, every further command fails with a system
 * error, and the sequence still runs to its end.
 */
#include "answer_replay.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "drive/atapi_device.h"
#include "drive/commands/vendor.h"
#include "drive/identify/identify.h"
#include "drive/info/disc_info.h"
#include "drive/info/drive_info.h"
#include "drive/info/media_list.h"
#include "drive/sense.h"

namespace dorvex::fuzz {
namespace {

// Reading past the end is harmless: Byte then returns 0 and Copy copies nothing, so the cursor
// never reads beyond size_.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  size_t Copy(uint8_t* out, size_t n) {
    // Takes the smaller of n and the bytes left; with size 10, at 7 and n 8, take is 3.
    const size_t take = std::min(n, size_ - std::min(at_, size_));
    if (take > 0) std::memcpy(out, data_ + at_, take);
    at_ += take;
    return take;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class ReplayChannel : public DeviceChannel {
 public:
  explicit ReplayChannel(Input& input) : input_(input) {}

  // The outcome's low two bits choose the answer: 1 is a check condition with three sense bytes, 2
  // a system error, 3 a negative resid, and 0 a data transfer.
  PassThroughResult Execute(const PassThroughRequest& request) override {
    // Advances the clock 1 ms for every command, including failed ones.
    clock_.AdvanceSeconds(0.001);
    PassThroughResult result;
    if (input_.Empty()) {
      result.sysError = 5;  // EIO
      return result;
    }
    const uint8_t outcome = input_.Byte();
    // Combines two bytes into a length from 0 to 65535; bytes missing at the end count as 0.
    const size_t declared = static_cast<size_t>(input_.Byte()) << 8 | input_.Byte();
    switch (outcome % 4) {
      case 1: {
        const Sense sense{input_.Byte(), input_.Byte(), input_.Byte()};
        result.status = 2;
        result.driverStatus = 0x08;
        EncodeFixedSense(sense, std::span<uint8_t>(result.sense.data(), 18));
        // Bits 2 to 6 of the outcome give a length from 0 to 31, which may differ from the 18
        // bytes encoded. For example, outcome 0x25 selects case 1 with length 9.
        result.senseLength = static_cast<uint8_t>(outcome >> 2 & 0x1F);
        return result;
      }
      case 2:
        result.sysError = 5;
        return result;
      case 3:
        result.resid = -static_cast<int32_t>(declared);
        return result;
      default:
        break;
    }
    size_t filled = 0;
    // Data is copied only for inbound requests that have a buffer, and at most the smaller of
    // `declared` and the request's length; the rest of the buffer is left as it was.
    if (request.direction == TransferDirection::In && request.data != nullptr) {
      filled = input_.Copy(request.data, std::min<size_t>(declared, request.length));
    }
    // Resid is the shortfall: a request of 36 bytes given 20 gets a resid of 16.
    result.resid = static_cast<int32_t>(request.length - filled);
    return result;
  }
  Clock& GetClock() override { return clock_; }

 private:
  // Refers to the Input owned by ReplayAnswers, which outlives the device and this channel.
  Input& input_;
  VirtualClock clock_;
};

class ReplayBackend : public Backend {
 public:
  explicit ReplayBackend(Input& input) : input_(input) {}
  std::string Name() const override { return "REPLAY"; }
  bool Probe() override { return true; }
  std::vector<FoundDevice> Enumerate() override {
    FoundDevice d;
    d.root = "rp0";
    d.addressKnown = true;
    d.address = BusAddress{0, 0, 0, 0};
    return {d};
  }
  std::unique_ptr<DeviceChannel> Open(const FoundDevice&, int&) override {
    return std::make_unique<ReplayChannel>(input_);
  }

 private:
  Input& input_;
};

// Runs every decoder on the last answer received and discards the results, so each one parses
// whatever bytes the previous command left.
void DecodeEverything(AtapiDevice& dev) {
  const std::span<const uint8_t> answer = dev.Received();
  DecodeC1C2Counts(answer);
  DecodeAtipCounts(answer, true);
  DecodeAtipCounts(answer, false);
  DecodeCdPosition(answer);
  DecodeDvdPosition(answer);
  DecodeCdErrorReport(answer);
  DecodeDvdErrorReport(answer, true);
  DecodeLaserPower(answer, 0);
  DecodeLaserPower(answer, 1);
  DecodeFlashId(answer);
  DecodeMediaIdVendor(answer, 12);
  DecodeBooktypeSetting(answer);
  DecodeMediaList(answer);
}

}  // namespace

void ReplayAnswers(const uint8_t* data, size_t size) {
  Input input(data, size);
  Backends backends;
  backends.handleBased = std::make_unique<ReplayBackend>(input);
  AtapiDevice dev(TransportMode::Spti, std::move(backends));
  if (!dev.SelectDrive(0)) return;

  // The detected kind is passed to the queries below that take one.
  const DiscKind kind = DetectDiscKind(dev);
  DecodeEverything(dev);
  QueryDiscInfo(dev);
  QueryDriveInfo(dev);
  QueryMediaList(dev);
  LayerCount(dev);
  Layer0Sectors(dev, true);
  LeadInText(dev);
  DyeType(dev, kind);
  TotalCapacity(dev, kind);
  DataEnd(dev, kind);
  FreeBlocks(dev, kind);
  FirstTrackStart(dev, 2);
  LastTrackLength(dev, 1);
  TrackCount(dev);
  MaxReadSpeed(dev);
  MaxWriteSpeed(dev);
  DiscManufacturer(dev, kind);
  ReadMediaList(dev, 0, 0xFFFE);
  // A second pass over the decoders, this time on the answer left by ReadMediaList.
  DecodeEverything(dev);
  LaserDecay(dev, 1);
  BooktypeSupported(dev);
}

}  // namespace dorvex::fuzz
