#pragma once

#include <string>
#include <vector>

#include "engines/frame/report_targets.h"

// Report targets that only remember what they were given: for the command line, which reads
// them back to print, and for tests.
namespace dorvex {

class TextField final : public DisplayField {
 public:
  void SetText(const std::string& text) override {
    text_ = text;
    ++writes_;
  }
  const std::string& Text() const { return text_; }
  // How often the text was set; a field left alone by a report keeps its count.
  int Writes() const { return writes_; }

 private:
  std::string text_;
  int writes_ = 0;
};

struct ChartPoint {
  double value = 0.0;
  std::string label;
  Colour colour = 0;
};

class RecordedSeries final : public ChartSeries {
 public:
  void AddPoint(double value, const std::string& label, Colour colour) override {
    points_.push_back({value, label, colour});
  }
  void Clear() override { points_.clear(); }
  const std::vector<ChartPoint>& Points() const { return points_; }

 private:
  std::vector<ChartPoint> points_;
};

class RecordedStatus final : public StatusBar {
 public:
  void SetStatusText(const std::string& text) override { texts_.push_back(text); }
  const std::vector<std::string>& Texts() const { return texts_; }
  std::string Last() const { return texts_.empty() ? std::string() : texts_.back(); }

 private:
  std::vector<std::string> texts_;
};

}  // namespace dorvex
