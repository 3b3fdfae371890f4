#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

#include "drive/atapi_device.h"

// Runs one test of the window at a time on the drive, off the user-interface thread, and hands
// its figures, status texts and samples to the window at screen pace.
namespace dorvex::ui {

// What the user chose for a test, read from the page's controls.
struct TestChoice {
  int page = 0;  // 0 error rate, 1 ATIP/ADIP, 2 performance
  bool autoRange = false;
  int32_t startLba = 0, endLba = 0;
  float speed = 0.0f;
  int16_t piSum = 8, pifSum = 1;
  bool realtimeChart = false;
  bool writeFirst = false;
  int32_t perfKind = 0;
  bool writeTest = false, simulation = false;
};

class TestControl : public QObject {
  Q_OBJECT
 public:
  explicit TestControl(QObject* parent = nullptr);
  ~TestControl() override;

  // Starts a test on `dev`; the refusal text when it cannot start (the previous results stay).
  std::optional<std::string> Start(AtapiDevice& dev, const TestChoice& choice);
  // Asks the running test to stop; never waits.
  void Stop();
  bool Running() const;

 signals:
  void StatusText(const QString& text);
  void Finished();

 private:
  void Poll();
  QTimer poll_;
};

}  // namespace dorvex::ui
