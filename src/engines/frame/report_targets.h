#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What a test's worker writes to, as small interfaces the front end implements: display fields,
// chart series and the status bar. The worker reaches them only through a Dispatcher, so the
// front end decides on which thread they run.
namespace dorvex {

// Colours are 0x00BBGGRR.
using Colour = uint32_t;

// A text the front end shows (a label of the window, a field of the command line's progress).
class DisplayField {
 public:
  virtual ~DisplayField() = default;
  virtual void SetText(const std::string& text) = 0;
};

// A bar or line series of a chart.
class ChartSeries {
 public:
  virtual ~ChartSeries() = default;
  virtual void AddPoint(double value, const std::string& label, Colour colour) = 0;
  virtual void Clear() = 0;
};

// Panel 0 of the status bar: the phase texts and messages of a test.
class StatusBar {
 public:
  virtual ~StatusBar() = default;
  virtual void SetStatusText(const std::string& text) = 0;
};

// Where report calls run. RunOnUiThread is synchronous: it returns only after the call has run
// (on the front end's UI thread, or inline). Post hands over a call without waiting for it; the
// completion handler goes through it, so a worker never waits on a UI thread that may be
// waiting on the worker.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual void RunOnUiThread(const std::function<void()>& call) = 0;
  virtual void Post(std::function<void()> call) = 0;
};

// Puts a text into the status bar through the dispatcher (on the UI thread); nothing without a
// status bar.
inline void ShowStatusText(Dispatcher& dispatcher, StatusBar* statusBar, const std::string& text) {
  if (statusBar == nullptr) return;
  dispatcher.RunOnUiThread([statusBar, &text] { statusBar->SetStatusText(text); });
}

// Runs every call at once on the calling thread: for the command line and tests.
class InlineDispatcher final : public Dispatcher {
 public:
  void RunOnUiThread(const std::function<void()>& call) override { call(); }
  void Post(std::function<void()> call) override { call(); }
};

}  // namespace dorvex
