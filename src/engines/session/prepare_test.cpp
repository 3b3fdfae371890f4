/*
 * Checks a TestRequest against the drive and its disc before the test runs, and gives either a
 * PreparedTest or the text of a refusal. PrepareTest copies the request and hands it to the step
 * for its kind, and each step returns at the first check that fails. The error-rate and groove
 * steps settle the range first, measuring the disc when none is given, and then detect the disc
 * kind. The performance step detects the disc first, because a blank disc is measured by its raw
 * size. The error-rate step also checks the DVD sums and builds the list layout and the raw-file
 * settings.
 */
#include "engines/session/prepare_test.h"

#include <algorithm>

#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "engines/bler/bler_thread.h"
#include "engines/range/disc_raw_size.h"
#include "engines/range/disc_size.h"

namespace dorvex {

namespace {

// From LBA 0 to a measured size.
ScanRange WholeDiscRange(uint32_t size) {
  // The end is clamped to the largest int32_t so a huge size cannot turn negative; a size of 0
  // gives an empty range, which the callers refuse.
  return ScanRange{0, static_cast<int32_t>(std::min<uint32_t>(size, 0x7FFFFFFF)), "0",
                   SizeHexText(size)};
}

Preparation Refuse(const std::string& text) {
  return {std::nullopt, text};
}

// A disc that gave no range of its own: the refusal says why, in words a user can act on.
std::string EmptyRangeRefusal(AtapiDevice& dev, const std::atomic<bool>* stop) {
  // Waits for the drive, a wait that a set `stop` can end, before reading its sense, so the reason
  // reflects its settled state; the check for an open tray comes before the plainer no-disc check.
  const std::string head = std::string(kRangeRefused) + " ";
  dev.WaitReady(120, stop);
  if (dev.SenseIs(2, 0x3A, 0x02)) return head + kTrayOpenReason;
  if (dev.SenseIs(2, 0x3A)) return head + kNoDiscReason;
  if (DiscBlank(dev)) return head + kBlankDiscReason;
  return head + kNoSizeReason;
}

Preparation PrepareErrorRate(AtapiDevice& dev, PreparedTest& t, const StatusFunction& status,
                             const std::atomic<bool>* stop) {
  const TestRequest& r = t.request;
  // Both sums are checked whatever the disc, before any time is spent measuring it.
  if (!BlerThread::SumValid(r.piSum) || !BlerThread::SumValid(r.pifSum)) {
    return Refuse(BlerThread::kSumRefused);
  }
  t.range = r.range ? *r.range : WholeDiscRange(DetectDiscSize(dev, status, stop));
  // An empty or reversed range is refused. A range given by the user gets the plain refusal, and a
  // measured one gets the reason the disc gave none.
  if (t.range.start >= t.range.end) {
    return Refuse(r.range ? std::string(kRangeRefused) : EmptyRangeRefusal(dev, stop));
  }
  t.discKind = DetectDiscKind(dev);
  if (t.discKind == DiscKind::kNoMedia) return Refuse(kNoDiscRefused);
  t.dvd = IsDvdKind(t.discKind);
  // Equal sums put PI and PIF into one list: the defaults 8 and 1 give two lists, and 8 and 8 give
  // one.
  t.layout = {t.dvd, r.piSum == r.pifSum};
  t.rawSettings = {r.speed.text, std::to_string(r.piSum), std::to_string(r.pifSum),
                   t.range.startText, t.range.endText};
  return {t, {}};
}

Preparation PrepareGroove(AtapiDevice& dev, PreparedTest& t, const StatusFunction& status,
                          const std::atomic<bool>* stop) {
  const TestRequest& r = t.request;
  t.range = r.range ? *r.range : WholeDiscRange(DetectDiscRawSize(dev, status, stop));
  if (t.range.start >= t.range.end) {
    return Refuse(r.range ? std::string(kRangeRefused) : EmptyRangeRefusal(dev, stop));
  }
  t.discKind = DetectDiscKind(dev);
  if (t.discKind == DiscKind::kNoMedia) return Refuse(kNoDiscRefused);
  t.dvd = IsDvdKind(t.discKind);
  t.writesDisc = r.writeFirst;
  // The groove ends with the disc: a range past it would scan nothing or stall at the end.
  if (r.range) {
    // The raw size is measured again, without status, only to bound a given range; a size of 0
    // lets the range through unchecked.
    const uint32_t rawSize = DetectDiscRawSize(dev, {}, stop);
    if (rawSize != 0 && static_cast<uint32_t>(t.range.end) > rawSize) {
      return Refuse(kRangeRefused + std::string(" The disc's groove ends at ") + HexText(rawSize) +
                    "h.");
    }
  }
  return {t, {}};
}

Preparation PreparePerformance(AtapiDevice& dev, PreparedTest& t, const StatusFunction& status,
                               const std::atomic<bool>* stop) {
  const TestRequest& r = t.request;
  t.discKind = DetectDiscKind(dev);
  if (t.discKind == DiscKind::kNoMedia) return Refuse(kNoDiscRefused);
  t.dvd = IsDvdKind(t.discKind);
  // A blank disc can only be written: its range is the raw size and the test writes.
  t.blank = DiscBlank(dev);
  // A blank disc forces a write test whatever the request asked for.
  t.writeTest = t.blank || r.writeTest;
  if (r.range) {
    t.range = *r.range;
  } else {
    t.range = WholeDiscRange(t.blank ? DetectDiscRawSize(dev, status, stop)
                                     : DetectDiscSize(dev, status, stop));
  }
  // An end below 32 becomes 0 and so is always refused; any other end is lowered by PerfRangeEnd
  // before it is compared with the start.
  const int64_t end = t.range.end < 32 ? 0 : PerfRangeEnd(t.range.end);
  if (t.range.start >= end) {
    return Refuse(r.range ? std::string(kRangeRefused) : EmptyRangeRefusal(dev, stop));
  }
  t.range.end = static_cast<int32_t>(end);
  const bool rate = r.perfKind == PerfTestKind::kAll || r.perfKind == PerfTestKind::kTransferRate;
  // Only a transfer-rate test that writes for real, not in simulation, marks the disc as written
  // and so asks for confirmation.
  t.writesDisc = t.writeTest && rate && !r.simulation;
  return {t, {}};
}

}  // namespace

Preparation PrepareTest(AtapiDevice& dev, const TestRequest& request, const StatusFunction& status,
                        const std::atomic<bool>* stop) {
  PreparedTest test;
  test.request = request;
  switch (request.kind) {
    case TestKind::kErrorRate:
      return PrepareErrorRate(dev, test, status, stop);
    case TestKind::kGroove:
      return PrepareGroove(dev, test, status, stop);
    case TestKind::kPerformance:
      return PreparePerformance(dev, test, status, stop);
  }
  // Reached only by a kind outside the three the switch handles.
  return Refuse("Unknown test !");
}

}  // namespace dorvex
