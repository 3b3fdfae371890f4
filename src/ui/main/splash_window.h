#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace dorvex::ui {

// The splash window: name and version. Shown at start-up and by "About"; closes on a click, or
// when its timer (started by the owner) runs out after 2 seconds.
class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* owner);
  void StartTimer() { timer_.start(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QTimer timer_;  // Timer1
};

}  // namespace dorvex::ui
