#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "drive/atapi_device.h"
#include "engines/frame/figures.h"
#include "engines/frame/test_results.h"
#include "engines/results/chart_points.h"
#include "engines/session/test_session.h"
#include "ui/charts/bar.h"
#include "ui/main/pages/page.h"

class QLabel;

// Runs one test of the window at a time through the core's test session (off the user-interface
// thread) and shows its status texts, figures and samples at screen pace: a timer reads them
// about 30 times a second and the test never waits for the window.
namespace dorvex::ui {

class BarSource;
class ChartView;

// What the user chose for a test, read from the page's controls.
// The colours of a page's bars (0x00BBGGRR) and the height of an unreadable position's marker.
struct BarColours {
  uint32_t first = 0xff0000, second = 255, error = 0x8000;
  int32_t errorValue = 1;
};

struct TestChoice {
  Page page = Page::kErrorRate;
  TestRequest request;
  bool realtimeChart = false;
  bool dvd = false;  // the disc the pages are set up for
  BarColours colours;
};

// Where a page's figures and samples go.
struct PageViews {
  std::array<QLabel*, kDisplayCount> labels{};  // null: the page has no such display
  ChartView* chart1 = nullptr;
  ChartView* chart2 = nullptr;  // null on the performance page
};

class TestControl : public QObject {
  Q_OBJECT
 public:
  TestControl(PerPage<PageViews> views, QObject* parent = nullptr);
  ~TestControl() override;

  // Starts a test on `dev`. The page's last results stay until the test itself begins (a
  // refusal keeps them). False when a test is still running.
  bool Start(AtapiDevice& dev, const TestChoice& choice);
  // Asks the running test (or the waits before it) to stop; never waits.
  void Stop();
  // From the start until the window has seen the end.
  bool Running() const { return active_; }

  // The results a page shows (those of its last test that ran), or null.
  std::shared_ptr<const TestResults> Results(Page page) const { return shown_[page]; }
  // The last test: how it ended and what it ran over (valid after Finished).
  const TestOutcome& Outcome() const { return session_->Outcome(); }
  const std::optional<PreparedTest>& Prepared() const { return session_->Prepared(); }
  const TestChoice& Choice() const { return choice_; }
  // The choices of the test whose results a page shows.
  const TestChoice& ShownChoice(Page page) const { return shownChoice_[page]; }
  // The last test got past its checks and ran (its page shows its results).
  bool Ran() const { return testing_; }

  // Each test's samples also go to a journal in `folder` (empty: none), under the drive's name.
  void KeepJournals(std::filesystem::path folder) { journalFolder_ = std::move(folder); }
  // Shows results that come from elsewhere (a recovered journal) on `choice.page`, as if its
  // test had just ended. Nothing while a test runs.
  void ShowResults(std::shared_ptr<const TestResults> results, const TestChoice& choice);

  // Draws a page's charts from its results (after a test without real-time charts).
  void DrawCharts(Page page);
  // Rebuilds one chart of a scan page from its last results in new colours (first: chart 1).
  void Redraw(Page page, bool first, const BarColours& colours);

 Q_SIGNALS:
  void StatusText(const QString& text);
  // The checks before the test are over and the test itself runs: its page starts afresh.
  void Testing(Page page);
  void Finished();

 private:
  void Poll();
  void ShowFigures();
  void AppendSamples(bool all);
  bool DrawsWhileRunning() const;

  // Asks for a look as soon as the test begins or ends (posted, never waited for).
  class PhaseWake final : public TestListener {
   public:
    explicit PhaseWake(TestControl& control) : control_(control) {}
    void OnPhase(TestPhase phase) override;

   private:
    TestControl& control_;
  };

  PerPage<PageViews> views_;
  AtapiDevice* device_ = nullptr;
  std::filesystem::path journalFolder_;
  PhaseWake wake_{*this};
  std::unique_ptr<TestSession> session_;
  TestChoice choice_;
  PerPage<TestChoice> shownChoice_;  // the test whose results each page shows
  bool active_ = false;
  bool testing_ = false;
  PerPage<std::shared_ptr<const TestResults>> shown_;
  std::array<uint32_t, kDisplayCount> writes_{};
  size_t drawnPoints_ = 0;       // rate points already on the performance chart
  bool readingSamples_ = false;  // the scan charts read the running test's samples
  QTimer poll_;
};

// The bars of chart 1 (`first`) or 2 of a scan page, read from the samples of `results`.
std::shared_ptr<const BarSource> BarsOf(std::shared_ptr<const TestResults> results, Page page,
                                        bool dvd, bool sameSums, const BarColours& colours,
                                        bool first);
// 0x00BBGGRR as Qt's colour.
QRgb RgbOf(uint32_t colour);
// The bar of one sample on a scan chart (`groove`: an ATIP/ADIP chart): the count in `colour`,
// an unreadable position as a marker of the error value's height in the error colour.
Bar ScanBar(const ScanSample& sample, bool groove, ChartCount count, uint32_t colour,
            const BarColours& colours);

}  // namespace dorvex::ui
