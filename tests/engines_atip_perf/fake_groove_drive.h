#pragma once

// A drive for the ATIP/ADIP and performance tests: a recordable (or recorded) disc whose groove
// the drive follows in its measuring mode, with the disc and track information, formatting,
// writing, reading and seeking of a writer. The groove position moves a fixed step on every
// position read; positions can be queued, made to jump or stand still. Reads, writes and seeks
// take time on the drive's virtual clock, and any command can be made to fail by its operation
// code and call number.

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/identify/time_math.h"
#include "support/scripted_drive.h"

namespace dorvex::aptest {

using testing::Exchange;

namespace profile {
inline constexpr uint16_t kCdRom = 0x08;
inline constexpr uint16_t kCdR = 0x09;
inline constexpr uint16_t kDvdMinusR = 0x11;
inline constexpr uint16_t kDvdMinusRw = 0x13;
inline constexpr uint16_t kDvdPlusRw = 0x1A;
inline constexpr uint16_t kDvdPlusR = 0x1B;
inline constexpr uint16_t kDvdPlusRDl = 0x2B;
}  // namespace profile

struct FakeDisc {
  uint16_t profile = profile::kCdR;
  uint8_t layers = 1;
  uint32_t layer0Sectors = 0;
  uint8_t discStatus = 0;  // 0 blank, 1 appendable, 2 complete
  bool lastSessionComplete = false;
  uint16_t firstTrackInLastSession = 1;
  uint16_t lastTrack = 1;
  uint32_t trackStart = 0;
  uint32_t trackSize = 359849;
  bool nwaValid = true;
  uint32_t nwa = 0;
  bool formatted = true;  // READ FORMAT CAPACITIES: formatted, else unformatted
  // READ(10) and SEEK(10) of blocks at or past this fail with 05/21/00; so do writes past
  // writableEnd.
  int64_t readableEnd = 400000;
  int64_t writableEnd = 400000;

  bool Dvd() const { return profile >= 0x10; }
};

// How a FORMAT UNIT goes on: the drive reports 02/04/04 for `busyPolls` TEST UNIT READYs, then
// `endSense` (none: ready, the disc formatted).
struct FormatBehaviour {
  bool rejected = false;  // FORMAT UNIT itself fails with 05/26/00
  int busyPolls = 3;
  std::optional<Sense> endSense;
};

class FakeGrooveDrive final : public testing::ScriptedDrive {
 public:
  FakeGrooveDrive() {
    Open([this](const Exchange& x, uint8_t* data) { return Answer(x, data); },
         /*keepWrittenData=*/false);
  }

  // Operation codes of the log, in order (DFh commands as DF00h + byte 1).
  std::vector<int> Ops() const {
    std::vector<int> out;
    for (const Exchange& x : Log()) out.push_back(x.cdb[0] == 0xDF ? 0xDF00 + x.cdb[1] : x.cdb[0]);
    return out;
  }

  FakeDisc disc;
  FormatBehaviour format;
  // Groove position (LBA of a CD, ADIP address of a DVD) and its step per position read.
  int64_t groove = 0;
  int64_t grooveStep = 25;
  // Positions reported before the groove model, one per read.
  std::deque<int64_t> queuedPositions;
  // When the groove is about to report a key, it reports (and continues from) the value.
  std::map<int64_t, int64_t> jumps;
  // Every position read reports this (a drive that never finds the groove).
  std::optional<int64_t> stuckAt;
  // Counts of the last reported position: errors, continuous errors, units (DVD).
  std::function<std::tuple<uint8_t, uint8_t, uint16_t>(int64_t)> counts = [](int64_t) {
    return std::tuple<uint8_t, uint8_t, uint16_t>{0, 0, 16};
  };
  // Seconds a SEEK(10) takes (0: only the transport's millisecond).
  double seekSeconds = 0.0;
  // KB/s of reads and writes.
  double readKbps = 10800.0;
  double writeKbps = 5400.0;
  // WRITE(10)s answering 02/04/08 before the next one is taken (a negative count: always).
  int busyWrites = 0;
  // What was written: (LBA, blocks) of each WRITE(10) taken, and the write parameters page of
  // the last MODE SELECT (page bytes from 0).
  std::vector<std::pair<int64_t, int64_t>> writes;
  std::vector<uint8_t> writePage;
  int formatPollsLeft = -1;  // TEST UNIT READYs until a running format ends; -1: none runs

 private:
  static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  }
  void Spend(double seconds) {
    if (seconds > 0.0) Clock().AdvanceSeconds(seconds);
  }

  Result Answer(const Exchange& x, uint8_t* data) {
    switch (x.cdb[0]) {
      case 0x12:
        return testing::InquiryOnly("FAKE", "GROOVE DRIVE")(x, data);
      case 0x00:
        return TestUnitReady();
      case 0x1B:  // START STOP UNIT
      case 0xBB:  // SET CD SPEED
      case 0x35:  // SYNCHRONIZE CACHE
      case 0x5B:  // CLOSE TRACK/SESSION
        return Result{};
      case 0x04:
        return FormatUnit();
      case 0x23:
        return FormatCapacities(x, data);
      case 0x28:
        return Read(x, data);
      case 0x2A:
        return Write(x);
      case 0x2B:
        return Seek(x);
      case 0x46:
        return Data(x, data,
                    {0, 0, 0, 8, 0, 0, static_cast<uint8_t>(disc.profile >> 8),
                     static_cast<uint8_t>(disc.profile)});
      case 0x51:
        return DiscInformation(x, data);
      case 0x52:
        return TrackInformation(x, data);
      case 0x55:  // MODE SELECT: the page after the 8-byte header
        writePage.assign(x.dataOut.begin() + std::min<size_t>(8, x.dataOut.size()),
                         x.dataOut.end());
        return Result{};
      case 0x5A:
        return ModeSense(x, data);
      case 0xAD:
        return PhysicalFormat(x, data);
      case 0xDF:
        return Vendor(x, data);
      default:
        return Fail({5, 0x20, 0x00});
    }
  }

  Result TestUnitReady() {
    if (formatPollsLeft < 0) return Result{};
    if (formatPollsLeft > 0) {
      --formatPollsLeft;
      return Fail({2, 0x04, 0x04});
    }
    if (format.endSense) return Fail(*format.endSense);
    formatPollsLeft = -1;
    disc.formatted = true;
    return Result{};
  }

  Result FormatUnit() {
    if (format.rejected) return Fail({5, 0x26, 0x00});
    formatPollsLeft = format.busyPolls;
    return Result{};
  }

  // Header, then the current descriptor: blocks, type (2 formatted with format type 26h, 1
  // unformatted), block length 2048.
  Result FormatCapacities(const Exchange& x, uint8_t* data) {
    std::vector<uint8_t> d(12, 0);
    d[3] = 8;
    Put32(d, 4, static_cast<uint32_t>(disc.writableEnd));
    d[8] = disc.formatted ? (0x26 << 2 | 2) : 1;
    d[10] = 0x08;
    return Data(x, data, d);
  }

  Result Read(const Exchange& x, uint8_t* data) {
    const int64_t lba = Be32(x.cdb, 2);
    const int64_t blocks = x.cdb[7] << 8 | x.cdb[8];
    if (lba + blocks > disc.readableEnd) return Fail({5, 0x21, 0x00});
    Spend(static_cast<double>(blocks) * 2.0 / readKbps);
    return Zeros(x, data);
  }

  Result Write(const Exchange& x) {
    if (busyWrites != 0) {
      if (busyWrites > 0) --busyWrites;
      return Fail({2, 0x04, 0x08});
    }
    const int64_t lba = Be32(x.cdb, 2);
    const int64_t blocks = x.cdb[7] << 8 | x.cdb[8];
    if (lba + blocks > disc.writableEnd) return Fail({5, 0x21, 0x00});
    Spend(static_cast<double>(blocks) * 2.0 / writeKbps);
    writes.emplace_back(lba, blocks);
    return Result{};
  }

  Result Seek(const Exchange& x) {
    const int64_t lba = Be32(x.cdb, 2);
    if (lba >= disc.readableEnd) return Fail({5, 0x21, 0x00});
    // The transport has already spent one millisecond.
    Spend(seekSeconds - 0.001);
    return Result{};
  }

  Result DiscInformation(const Exchange& x, uint8_t* data) {
    std::vector<uint8_t> d(34, 0);
    d[1] = 32;
    d[2] = static_cast<uint8_t>(disc.discStatus | (disc.lastSessionComplete ? 0x0C : 0x04));
    d[3] = 1;
    d[4] = 1;
    d[5] = static_cast<uint8_t>(disc.firstTrackInLastSession);
    d[6] = static_cast<uint8_t>(disc.lastTrack);
    d[10] = static_cast<uint8_t>(disc.firstTrackInLastSession >> 8);
    d[11] = static_cast<uint8_t>(disc.lastTrack >> 8);
    return Data(x, data, d);
  }

  Result TrackInformation(const Exchange& x, uint8_t* data) {
    std::vector<uint8_t> d(36, 0);
    d[1] = 34;
    d[6] = disc.discStatus == 0 ? 0x40 : 0x00;
    d[7] = disc.nwaValid ? 0x01 : 0x00;
    Put32(d, 8, disc.trackStart);
    Put32(d, 12, disc.nwa);
    Put32(d, 16, static_cast<uint32_t>(disc.writableEnd - disc.nwa));
    Put32(d, 24, disc.trackSize);
    return Data(x, data, d);
  }

  // Capabilities page (reads DVD, writes CD-R/RW) or the write parameters page 5.
  Result ModeSense(const Exchange& x, uint8_t* data) {
    const uint8_t page = x.cdb[2] & 0x3F;
    if (page == 0x2A) {
      std::vector<uint8_t> d(42, 0);
      d[10] = 0x08 | 0x01;
      d[11] = 0x03;
      return Data(x, data, d);
    }
    if (page == 0x05) {
      std::vector<uint8_t> d(60, 0);
      d[1] = 58;
      d[8] = 0x05;
      d[9] = 50;
      return Data(x, data, d);
    }
    return Fail({5, 0x24, 0x00});
  }

  // Physical format: byte 4 book type, byte 6 layers - 1, bytes 8-11 data start (30000h),
  // bytes 16-19 the end of layer 0. An unformatted DVD+RW has none to read in full.
  Result PhysicalFormat(const Exchange& x, uint8_t* data) {
    if (!disc.Dvd()) return Fail({5, 0x30, 0x02});
    const uint16_t allocation = static_cast<uint16_t>(x.cdb[8] << 8 | x.cdb[9]);
    if (disc.profile == profile::kDvdPlusRw && !disc.formatted && allocation == 256) {
      return Fail({5, 0x30, 0x05});
    }
    std::vector<uint8_t> pf(2052, 0);
    pf[4] = 0xA1;
    pf[6] = static_cast<uint8_t>((disc.layers - 1) << 5);
    pf[9] = 0x03;
    Put32(pf, 16, 0x30000 + disc.layer0Sectors - 1);
    return Data(x, data, pf);
  }

  int64_t NextPosition() {
    if (stuckAt) return *stuckAt;
    if (!queuedPositions.empty()) {
      const int64_t at = queuedPositions.front();
      queuedPositions.pop_front();
      return at;
    }
    if (auto it = jumps.find(groove); it != jumps.end()) {
      groove = it->second;
      jumps.erase(it);
    }
    const int64_t at = groove;
    groove += grooveStep;
    return at;
  }

  Result Vendor(const Exchange& x, uint8_t* data) {
    switch (x.cdb[1]) {
      case 0x90:  // DiagPrepare
      case 0x07:  // DiagSetMode
      case 0x01:  // DiagSession
      case 0x98:  // DiagNextAtip
        return Result{};
      case 0xA0:  // DiagSeek
        if (disc.Dvd()) {
          groove = int64_t{x.cdb[3]} << 16 | x.cdb[4] << 8 | x.cdb[5];
        } else {
          groove = MsfToLba(FromBcd(x.cdb[3]), FromBcd(x.cdb[4]), FromBcd(x.cdb[5]));
        }
        return Result{};
      case 0x82:
        if (x.cdb[2] == 9) {
          const int64_t at = NextPosition();
          lastReported_ = at;
          if (disc.Dvd()) {
            const uint32_t a = static_cast<uint32_t>(at);
            return Data(x, data,
                        {static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                         static_cast<uint8_t>(a)});
          }
          const int32_t l = static_cast<int32_t>(at);
          return Data(x, data, {Bcd(LbaMinute(l)), Bcd(LbaSecond(l)), Bcd(LbaFrame(l))});
        }
        if (x.cdb[2] == 5) {
          const auto [errors, continuous, units] = counts(lastReported_);
          std::vector<uint8_t> d(13, 0);
          d[5] = errors;
          d[6] = static_cast<uint8_t>(units >> 8);
          d[7] = static_cast<uint8_t>(units);
          d[12] = continuous;
          return Data(x, data, d);
        }
        return Fail({5, 0x24, 0x00});
      default:
        return Fail({5, 0x20, 0x00});
    }
  }

  int64_t lastReported_ = 0;
};

}  // namespace dorvex::aptest
