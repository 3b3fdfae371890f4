#pragma once

// A drive for the scan tests that plays a scripted disc: it answers the identification, the
// speed, seek and read commands and the vendor measuring commands, and moves its pick-up a fixed
// number of blocks on every position it reports. Spans of the disc can fail with a sense, the
// pick-up can jump at a position, stop moving, or refuse seeks, and any command can be made to
// fail by its operation code and call number.

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/identify/time_math.h"
#include "engines/bler/session_table.h"
#include "support/scripted_drive.h"

namespace dorvex::enginetest {

using testing::Exchange;

struct FailSpan {
  int64_t start = 0;
  int64_t length = 0;
  Sense sense{3, 0x11, 0x00};
};

struct FakeDisc {
  bool dvd = false;
  uint8_t layers = 1;  // DVD: 1 or 2; 0: the physical format cannot be read
  uint32_t layer0Sectors = 0;
  // Sessions as program area start and lead-out start.
  std::vector<SessionRange> sessions = {{0, 359849}};
  bool closed = true;             // the last session is complete (its TOC has no B0h point)
  uint16_t reportedSessions = 0;  // the session count the disc information gives; 0: the list's
  bool dvdRomDrive = false;       // drive kind 2
};

class FakeScanDrive final : public testing::ScriptedDrive {
 public:
  FakeScanDrive() {
    Open([this](const Exchange& x, uint8_t* data) { return Answer(x, data); });
  }

  // The LBA of a SEEK(10) or READ(10) command.
  static int64_t Lba(const Exchange& x) { return Be32(x.cdb, 2); }

  FakeDisc disc;
  int64_t position = 0;  // where the pick-up is
  int64_t step = 25;     // blocks it moves on after each position it reports
  std::function<std::pair<uint16_t, uint16_t>(int64_t)> counts = [](int64_t lba) {
    return std::pair<uint16_t, uint16_t>{static_cast<uint16_t>(lba / 75 % 7), 0};
  };
  std::vector<FailSpan> failSpans;
  // When the pick-up reaches a key, it moves to the value (once per key).
  std::map<int64_t, int64_t> jumps;
  // The pick-up stops moving from here on.
  std::optional<int64_t> stuckAt;
  // Seeks to this position or beyond fail.
  std::optional<int64_t> seeksFailFrom;
  // Blocks past its target a seek lands (a drive slow to lock on after a seek).
  int64_t seekOvershoot = 0;

 private:
  const FailSpan* FailingAt(int64_t lba) const {
    for (const FailSpan& s : failSpans) {
      if (lba >= s.start && lba < s.start + s.length) return &s;
    }
    return nullptr;
  }

  // The position of this report; then the pick-up moves on.
  int64_t Report() {
    const int64_t now = position;
    if (!stuckAt || position < *stuckAt) position += step;
    if (stuckAt && position > *stuckAt) position = *stuckAt;
    for (auto it = jumps.begin(); it != jumps.end(); ++it) {
      if (now < it->first && position >= it->first) {
        position = it->second;
        jumps.erase(it);
        break;
      }
    }
    return now;
  }

  bool Seek(int64_t lba) {
    if (seeksFailFrom && lba >= *seeksFailFrom) return false;
    position = lba + seekOvershoot;
    return true;
  }

  Result Answer(const Exchange& x, uint8_t* data) {
    switch (x.cdb[0]) {
      case 0x12:
        return testing::InquiryOnly("FAKE", "SCAN DRIVE")(x, data);
      case 0x00:  // TEST UNIT READY
      case 0x1B:  // START STOP UNIT
      case 0xBB:  // SET CD SPEED
      case 0x28:  // READ(10)
      case 0xBE:  // READ CD
        return Zeros(x, data);
      case 0x2B:  // SEEK(10)
        return Seek(Be32(x.cdb, 2)) ? Result{} : Fail({3, 0x02, 0x00});
      case 0x5A:  // MODE SENSE(10): capabilities page, byte 10 read, 11 write
        return Capabilities(x, data);
      case 0x46:  // GET CONFIGURATION: current profile in bytes 6-7
        return Data(x, data, {0, 0, 0, 8, 0, 0, 0, static_cast<uint8_t>(Profile())});
      case 0x51:
        return DiscInformation(x, data);
      case 0x43:
        return Toc(x, data);
      case 0xAD:
        return PhysicalFormat(x, data);
      case 0xDF:
        return Vendor(x, data);
      case 0xF3:
        return ErrorReport(x, data);
      default:
        return Fail({5, 0x20, 0x00});
    }
  }

  uint8_t Profile() const {
    if (!disc.dvd) return 0x09;
    return disc.layers == 2 ? 0x2B : 0x1B;
  }

  Result Capabilities(const Exchange& x, uint8_t* data) {
    std::vector<uint8_t> page(42, 0);
    page[10] = 0x08 | 0x01;                     // reads DVD-ROM
    page[11] = disc.dvdRomDrive ? 0x00 : 0x03;  // writes CD-R/RW unless a DVD-ROM drive
    return Data(x, data, page);
  }

  Result DiscInformation(const Exchange& x, uint8_t* data) {
    std::vector<uint8_t> info(34, 0);
    const uint16_t n = disc.reportedSessions != 0
                           ? disc.reportedSessions
                           : static_cast<uint16_t>(disc.sessions.size() + (disc.closed ? 0 : 1));
    info[2] = disc.closed ? (0x02 | 0x0C) : 0x01;
    info[4] = static_cast<uint8_t>(n);
    info[9] = static_cast<uint8_t>(n >> 8);
    return Data(x, data, info);
  }

  static void Msf(std::vector<uint8_t>& out, int64_t lba) {
    const int32_t l = static_cast<int32_t>(lba);
    out.push_back(static_cast<uint8_t>(LbaMinute(l)));
    out.push_back(static_cast<uint8_t>(LbaSecond(l)));
    out.push_back(static_cast<uint8_t>(LbaFrame(l)));
  }

  // Full TOC (format 2): per session A2 (lead-out), one track, and B0 (next program area)
  // unless it is the last session of a closed disc.
  Result Toc(const Exchange& x, uint8_t* data) {
    if ((x.cdb[2] & 0x0F) != 2 || disc.dvd) return Fail({5, 0x24, 0x00});
    std::vector<uint8_t> d;
    const size_t count = disc.sessions.size();
    for (size_t k = 1; k <= count; ++k) {
      const SessionRange& s = disc.sessions[k - 1];
      const auto entry = [&](uint8_t point, int64_t time, int64_t ptime) {
        d.insert(d.end(), {static_cast<uint8_t>(k), 0x14, 0, point});
        Msf(d, time);
        d.push_back(0);
        Msf(d, ptime);
      };
      entry(0xA2, 0, s.endLba);
      entry(static_cast<uint8_t>(k), 0, s.startLba);
      const bool last = k == count;
      if (!(last && disc.closed)) entry(0xB0, s.endLba + (k == 1 ? 11250 : 6750), 0);
    }
    std::vector<uint8_t> out = {static_cast<uint8_t>((d.size() + 2) >> 8),
                                static_cast<uint8_t>(d.size() + 2), 1, static_cast<uint8_t>(count)};
    out.insert(out.end(), d.begin(), d.end());
    return Data(x, data, out);
  }

  // Physical format: byte 4 book type, byte 6 bits 6-5 layers - 1, bytes 8-11 data start
  // (30000h), bytes 16-19 end of layer 0.
  Result PhysicalFormat(const Exchange& x, uint8_t* data) {
    if (!disc.dvd || disc.layers == 0) return Fail({5, 0x30, 0x02});
    std::vector<uint8_t> pf(2052, 0);
    pf[4] = disc.layers == 2 ? 0xE1 : 0xA1;
    pf[6] = static_cast<uint8_t>((disc.layers - 1) << 5);
    pf[9] = 0x03;
    const uint32_t end = 0x30000 + disc.layer0Sectors - 1;
    pf[16] = static_cast<uint8_t>(end >> 24);
    pf[17] = static_cast<uint8_t>(end >> 16);
    pf[18] = static_cast<uint8_t>(end >> 8);
    pf[19] = static_cast<uint8_t>(end);
    return Data(x, data, pf);
  }

  Result Vendor(const Exchange& x, uint8_t* data) {
    switch (x.cdb[1]) {
      case 0x07:  // DiagSetMode
      case 0x01:  // DiagSession
      case 0x97:  // DiagNext
        return Result{};
      case 0xA0: {  // DiagSeek, BCD minute, second, frame
        const int64_t lba = MsfToLba(FromBcd(x.cdb[3]), FromBcd(x.cdb[4]), FromBcd(x.cdb[5]));
        return Seek(lba) ? Result{} : Fail({3, 0x02, 0x00});
      }
      case 0x82:
        if (x.cdb[2] == 9) {  // position, BCD
          const int64_t at = Report();
          lastReported_ = at;
          if (const FailSpan* f = FailingAt(at)) return Fail(f->sense);
          const int32_t l = static_cast<int32_t>(at);
          return Data(x, data, {Bcd(LbaMinute(l)), Bcd(LbaSecond(l)), Bcd(LbaFrame(l))});
        }
        if (x.cdb[2] == 5) {  // counts of the second last reported
          if (FailingAt(lastReported_)) return Fail({3, 0x11, 0x00});
          const auto [c1, c2] = counts(lastReported_);
          return Data(x, data,
                      {static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(c1),
                       static_cast<uint8_t>(c2 >> 8), static_cast<uint8_t>(c2)});
        }
        return Fail({5, 0x24, 0x00});
      default:
        return Fail({5, 0x20, 0x00});
    }
  }

  Result ErrorReport(const Exchange& x, uint8_t* data) {
    const int64_t at = Report();
    if (const FailSpan* f = FailingAt(at)) return Fail(f->sense);
    const auto [a, b] = counts(at);
    std::vector<uint8_t> r(8, 0);
    if (disc.dvd) {
      const uint32_t v = static_cast<uint32_t>(at);
      r[0] = static_cast<uint8_t>(v >> 24);
      r[1] = static_cast<uint8_t>(v >> 16);
      r[2] = static_cast<uint8_t>(v >> 8);
      r[3] = static_cast<uint8_t>(v);
    } else {
      const int32_t l = static_cast<int32_t>(at);
      r[1] = static_cast<uint8_t>(LbaMinute(l));
      r[2] = static_cast<uint8_t>(LbaSecond(l));
      r[3] = static_cast<uint8_t>(LbaFrame(l));
    }
    r[4] = static_cast<uint8_t>(a >> 8);
    r[5] = static_cast<uint8_t>(a);
    r[6] = static_cast<uint8_t>(b >> 8);
    r[7] = static_cast<uint8_t>(b);
    (void)x;
    return Data(x, data, r);
  }

  int64_t lastReported_ = 0;
};

}  // namespace dorvex::enginetest
