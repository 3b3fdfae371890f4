// The test session on virtual drives: what it checks before a test, a stop during each of its
// waits, and a front end that reads at its own pace while the test runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "drive/commands/tray.h"
#include "engines/session/test_session.h"
#include "virtual/virtual_backend.h"

namespace dorvex {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<AtapiDevice> VirtualDevice(const std::string& spec) {
  std::string error;
  Backends backends;
  backends.extra.push_back(MakeVirtualBackend({spec}, 0.0, error));
  auto dev = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
  EXPECT_TRUE(dev->SelectDrive(0)) << spec << ": " << error;
  return dev;
}

// Calls `onStatus` for every status text, on the session's thread.
class StatusHook final : public TestListener {
 public:
  std::function<void(const std::string&)> onStatus;
  std::vector<std::string> texts;
  void OnStatus(const std::string& text) override {
    texts.push_back(text);
    if (onStatus) onStatus(text);
  }
};

TestRequest ErrorRate(std::optional<ScanRange> range = std::nullopt) {
  TestRequest r;
  r.kind = TestKind::kErrorRate;
  r.range = range;
  return r;
}

TEST(TestSession, RefusalsComeBeforeAnyTestAndSayWhy) {
  const struct {
    const char* spec;
    TestRequest request;
    const char* refusal;
  } cases[] = {
      {"empty", ErrorRate(), "Test range error ! There is no disc in the drive."},
      {"dvd+r-blank", ErrorRate(),
       "Test range error ! The disc is blank: nothing is recorded on it."},
      {"cd-r", ErrorRate(ScanRange{2000, 1000, "7D0", "3E8"}), "Test range error !"},
      {"dvd+r",
       [] {
         TestRequest r = ErrorRate();
         r.pifSum = 0;
         return r;
       }(),
       "PI/PIF sum must be between 1 and 32767 !"},
      {"empty",
       [] {
         TestRequest r;
         r.kind = TestKind::kPerformance;
         return r;
       }(),
       "No disc in the drive."},
  };
  for (const auto& c : cases) {
    auto dev = VirtualDevice(c.spec);
    TestSession session(*dev);
    ASSERT_TRUE(session.Start(c.request));
    session.Wait();
    EXPECT_EQ(session.Outcome().end, TestEnd::kRefused) << c.refusal;
    EXPECT_EQ(session.Outcome().reason, c.refusal);
    EXPECT_FALSE(session.Outcome().saveResults);
    // The refusal is the last status text; the end follows it.
    std::vector<TestEvent> events = session.TakeEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].text, c.refusal);
    EXPECT_EQ(events.back().phase, TestPhase::kEnded);
  }
}

// A disc on an open tray is out of the drive's reach: the refusal says to close it.
TEST(TestSession, AnOpenTrayIsNamedInTheRangeRefusal) {
  auto dev = VirtualDevice("cd-r");
  ASSERT_TRUE(EjectTray(*dev));
  for (const TestKind kind : {TestKind::kErrorRate, TestKind::kGroove}) {
    TestRequest request;
    request.kind = kind;
    EXPECT_EQ(PrepareTest(*dev, request, {}).refusal,
              "Test range error ! The tray is open: put a disc in and close it.");
  }
}

TEST(TestSession, PreparesTheRangeAndTheWriteDecision) {
  auto dev = VirtualDevice("cd-r-blank");
  TestRequest request;
  request.kind = TestKind::kPerformance;
  request.perfKind = PerfTestKind::kTransferRate;
  const Preparation p = PrepareTest(*dev, request, {});
  ASSERT_TRUE(p.test) << p.refusal;
  // A blank disc: its raw size, written; the end lowered to a multiple of 32 less 32.
  EXPECT_TRUE(p.test->blank);
  EXPECT_TRUE(p.test->writeTest);
  EXPECT_TRUE(p.test->writesDisc);
  EXPECT_EQ(p.test->range.end % 32, 0);
  request.simulation = true;
  EXPECT_FALSE(PrepareTest(*dev, request, {}).test->writesDisc);
}

// A stop while the session waits ends the test within a second of the drive's time, as
// "Cancelled." and without running the test.
TEST(TestSession, AStopDuringAWaitEndsItWithinASecond) {
  const fs::path profile = fs::temp_directory_path() /
                           ("dorvex-session-slow-spin-" + std::to_string(::getpid()) + ".json");
  // An hour to spin up: the disc is never ready within the sixty seconds of a wait.
  std::ofstream(profile)
      << R"({"drive": {"model": "writer", "spinUpSeconds": 3600}, "disc": "cd-r"})";
  const struct {
    const char* name;
    TestRequest request;
    const char* waitText;  // the status text of the wait
  } cases[] = {
      {"not ready while measuring the recorded size", ErrorRate(), "Detecting disc size ..."},
      {"not ready while measuring the raw size",
       [] {
         TestRequest r;
         r.kind = TestKind::kGroove;
         return r;
       }(),
       "Detecting disc raw size ..."},
  };
  for (const auto& c : cases) {
    auto dev = VirtualDevice(profile.string());
    // The tray goes out and in: the drive spins up again, for an hour.
    ASSERT_TRUE(EjectTray(*dev));
    ASSERT_TRUE(LoadTray(*dev));
    StatusHook hook;
    TestSession session(*dev, &hook);
    int64_t stoppedAt = -1;
    hook.onStatus = [&](const std::string& text) {
      if (text == c.waitText && stoppedAt < 0) {
        stoppedAt = dev->GetClock().NowNanos();
        session.Stop();
      }
    };
    ASSERT_TRUE(session.Start(c.request));
    ASSERT_TRUE(session.WaitFor(std::chrono::seconds(30))) << c.name;
    session.Wait();
    ASSERT_GE(stoppedAt, 0) << c.name;
    EXPECT_LT(dev->GetClock().NowNanos() - stoppedAt, 1'000'000'000) << c.name;
    EXPECT_EQ(session.Outcome().end, TestEnd::kCancelled) << c.name;
    EXPECT_TRUE(session.Results()->cdSamples.empty()) << c.name;
  }
  fs::remove(profile);
}

TEST(TestSession, AReaderFollowsAScanWithoutHoldingItUp) {
  auto dev = VirtualDevice("dvd+r");
  TestSession session(*dev);
  ASSERT_TRUE(session.Start(ErrorRate(ScanRange{0, 0x40000, "0", "40000"})));
  EXPECT_FALSE(session.Start(ErrorRate()));  // one test at a time
  size_t seen = 0;
  std::vector<std::string> texts;
  std::vector<StatusKind> kinds;
  bool ended = false;
  while (!ended) {
    for (const TestEvent& e : session.TakeEvents()) {
      if (e.kind == TestEvent::Kind::kStatus) {
        texts.push_back(e.text);
        kinds.push_back(e.status);
      }
      if (e.kind == TestEvent::Kind::kPhase && e.phase == TestPhase::kEnded) ended = true;
    }
    const auto results = session.Results();
    const size_t n = results->piSamples.size();
    for (size_t i = seen; i < n; ++i) {
      if (i > 0) {
        ASSERT_GT(results->piSamples[i].position, results->piSamples[i - 1].position);
      }
    }
    seen = n;
    const Figures f = session.CurrentFigures();
    EXPECT_LE(f[Display::kProgress].value, 100.0);
  }
  EXPECT_FALSE(session.Running());
  EXPECT_EQ(session.Outcome().end, TestEnd::kDone);
  EXPECT_TRUE(session.Outcome().saveResults);
  EXPECT_EQ(texts.back(), "Done.");
  // Only the end is told as one.
  EXPECT_EQ(kinds.back(), StatusKind::kDone);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), StatusKind::kText),
            static_cast<std::ptrdiff_t>(kinds.size()) - 1);
  EXPECT_EQ(FigureText(session.CurrentFigures()[Display::kProgress]), "100.0");
  EXPECT_GT(session.Results()->piSamples.size(), 0u);
}

// Stops the session from its own worker once the scan has published `after` boards.
class StopAfterBoards final : public TestListener {
 public:
  TestSession* session = nullptr;
  int after = 0;
  int boards = 0;
  bool testing = false;
  void OnPhase(TestPhase phase) override { testing = phase == TestPhase::kTesting; }
  void OnFigures(const Figures&) override {
    if (testing && ++boards == after) session->Stop();
  }
};

// The session's stop flag is the scan's: a stop reaches the routine at its next check, with
// nothing in between to pass it on, for every kind of test.
TEST(TestSession, AStopReachesTheRunningTestThroughTheOneFlag) {
  TestRequest groove;
  groove.kind = TestKind::kGroove;
  TestRequest perf;
  perf.kind = TestKind::kPerformance;
  perf.perfKind = PerfTestKind::kTransferRate;
  const struct {
    const char* spec;
    TestRequest request;
    const char* endText;
  } cases[] = {
      {"dvd+r", ErrorRate(ScanRange{0, 0x40000, "0", "40000"}), "Cancelled."},
      {"cd-r", ErrorRate(), "Cancelled."},
      {"cd-r-blank", groove, "Cancelled."},
      {"dvd+r", perf, "Cancelled"},  // the read rate's own text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    auto dev = VirtualDevice(c.spec);
    StopAfterBoards stopper;
    TestSession session(*dev, &stopper);
    stopper.session = &session;
    stopper.after = 5;
    ASSERT_TRUE(session.Start(c.request));
    ASSERT_TRUE(session.WaitFor(std::chrono::seconds(60)));
    session.Wait();
    EXPECT_EQ(session.Outcome().end, TestEnd::kCancelled);
    std::vector<TestEvent> statuses;
    for (TestEvent& e : session.TakeEvents()) {
      if (e.kind == TestEvent::Kind::kStatus) statuses.push_back(std::move(e));
    }
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().text, c.endText);
    EXPECT_EQ(statuses.back().status, StatusKind::kCancelled);
  }
}

// Every report as the worker makes it, in order: a status text, or a board's position,
// progress and first count with how many times the progress was rewritten.
class EveryReport final : public TestListener {
 public:
  std::vector<std::string> reports;
  void OnStatus(const std::string& text) override { reports.push_back("status " + text); }
  void OnFigures(const Figures& f) override { reports.push_back(Board(f)); }
  static std::string Board(const Figures& f) {
    return "board " + FigureText(f[Display::kPosition]) + " " + FigureText(f[Display::kProgress]) +
           " " + FigureText(f[Display::kCurrent1]) + " " +
           std::to_string(f[Display::kProgress].writes);
  }
};

// A reader that follows every board (the command line) gets each one the worker published, in
// order with the status texts, however far behind it reads: here only once the test has ended.
// Each board says how many rate points the curve had when it was published.
TEST(TestSession, EveryBoardIsQueuedInOrderWithTheTexts) {
  TestRequest perf;
  perf.kind = TestKind::kPerformance;
  perf.perfKind = PerfTestKind::kTransferRate;
  const struct {
    const char* spec;
    TestRequest request;
  } cases[] = {{"dvd+r", ErrorRate(ScanRange{0, 0x20000, "0", "20000"})}, {"cd-r", perf}};
  for (const auto& c : cases) {
    auto dev = VirtualDevice(c.spec);
    EveryReport worker;
    TestSession session(*dev, &worker, SessionEvents::kEveryBoard);
    ASSERT_TRUE(session.Start(c.request)) << c.spec;
    ASSERT_TRUE(session.WaitFor(std::chrono::seconds(60))) << c.spec;
    session.Wait();
    std::vector<std::string> read;
    size_t points = 0;
    for (const TestEvent& e : session.TakeEvents()) {
      if (e.kind == TestEvent::Kind::kStatus) read.push_back("status " + e.text);
      if (e.kind != TestEvent::Kind::kFigures) continue;
      read.push_back(EveryReport::Board(e.figures));
      EXPECT_GE(e.ratePoints, points) << c.spec;
      points = e.ratePoints;
    }
    EXPECT_GT(read.size(), 100u) << c.spec;
    EXPECT_EQ(read, worker.reports) << c.spec;
    EXPECT_EQ(points, session.Results()->ratePoints.size()) << c.spec;
  }
}

TEST(Figures, TextsAsTheDisplaysShowThem) {
  const auto text = [](FigureFormat format, double value, int32_t lba = 0) {
    Figures f;
    if (format == FigureFormat::kCdPosition || format == FigureFormat::kDecimalPosition ||
        format == FigureFormat::kHexPosition) {
      f.SetPosition(Display::kPosition, format, lba, 1, 2, 3);
    } else {
      f.Set(Display::kPosition, format, value);
    }
    return FigureText(f[Display::kPosition]);
  };
  EXPECT_EQ(FigureText(Figure{}), "");
  EXPECT_EQ(text(FigureFormat::kInteger, 2147483647.0), "2147483647");
  EXPECT_EQ(text(FigureFormat::kInteger, 6e10), "60000000000");
  EXPECT_EQ(text(FigureFormat::kAverage, 702.83), "702.80");
  EXPECT_EQ(text(FigureFormat::kRate, 8.0), "8.0");
  EXPECT_EQ(text(FigureFormat::kCdPosition, 0, 4500), "01:02:03 (1194h)");
  EXPECT_EQ(text(FigureFormat::kDecimalPosition, 0, 4500), "4500");
  EXPECT_EQ(text(FigureFormat::kHexPosition, 0, 4500), "1194h");
}

}  // namespace
}  // namespace dorvex
