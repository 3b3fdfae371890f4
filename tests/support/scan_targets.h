#pragma once

// What a test of the engines records of a running test: every status text, the displays as
// texts (as a front end shows them, through the shared formatter), and the samples.

#include <string>
#include <vector>

#include "engines/frame/figures.h"
#include "engines/frame/reporter.h"
#include "engines/frame/test_results.h"

namespace dorvex::testing {

// A display as text, with the number of times it was rewritten.
class TextField {
 public:
  const std::string& Text() const { return text_; }
  int Writes() const { return writes_; }
  void Take(const Figure& figure) {
    if (static_cast<int>(figure.writes) == writes_) return;
    text_ = FigureText(figure);
    writes_ = static_cast<int>(figure.writes);
  }

 private:
  std::string text_;
  int writes_ = 0;
};

class RecordedStatus {
 public:
  void Add(const std::string& text) { texts_.push_back(text); }
  const std::vector<std::string>& Texts() const { return texts_; }
  std::string Last() const { return texts_.empty() ? std::string() : texts_.back(); }

 private:
  std::vector<std::string> texts_;
};

// The displays of a scan (error rate or ATIP/ADIP).
struct ScanFields {
  TextField current1, current2, average1, average2, total1, total2, position, speed, progress;
  void Take(const Figures& f) {
    current1.Take(f[Display::kCurrent1]);
    current2.Take(f[Display::kCurrent2]);
    average1.Take(f[Display::kAverage1]);
    average2.Take(f[Display::kAverage2]);
    total1.Take(f[Display::kTotal1]);
    total2.Take(f[Display::kTotal2]);
    position.Take(f[Display::kPosition]);
    speed.Take(f[Display::kSpeed]);
    progress.Take(f[Display::kProgress]);
  }
};

// The displays of the performance tests.
struct PerfFields {
  TextField progress, startRate, currentRate, endRate, averageRate;
  TextField randomMax, randomAvg, thirdMax, thirdAvg, fullMax, fullAvg, ltlMax, ltlAvg;
  void Take(const Figures& f) {
    progress.Take(f[Display::kProgress]);
    startRate.Take(f[Display::kStartRate]);
    currentRate.Take(f[Display::kCurrentRate]);
    endRate.Take(f[Display::kEndRate]);
    averageRate.Take(f[Display::kAverageRate]);
    randomMax.Take(f[Display::kRandomMax]);
    randomAvg.Take(f[Display::kRandomAvg]);
    thirdMax.Take(f[Display::kThirdMax]);
    thirdAvg.Take(f[Display::kThirdAvg]);
    fullMax.Take(f[Display::kFullMax]);
    fullAvg.Take(f[Display::kFullAvg]);
    ltlMax.Take(f[Display::kLtlMax]);
    ltlAvg.Take(f[Display::kLtlAvg]);
  }
};

// Listens to a test on its worker: the status texts, and the displays into `Fields`.
template <class Fields>
class Recorder : public Fields, public TestListener {
 public:
  void OnStatus(const std::string& text) override { status.Add(text); }
  void OnFigures(const Figures& figures) override { Fields::Take(figures); }

  RecordedStatus status;
  Reporter reporter{this};
};

// The recording targets of a scan test: displays, status texts, the reporter and the samples.
struct ScanTargets : Recorder<ScanFields> {
  TestResults results;
};

}  // namespace dorvex::testing
