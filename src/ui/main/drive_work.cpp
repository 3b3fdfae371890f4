#include "ui/main/drive_work.h"

namespace dorvex::ui {

DriveWork::DriveWork(QObject* parent) : QObject(parent) {
  pool_.setMaxThreadCount(1);
}

DriveWork::~DriveWork() {
  Stop();
  pool_.waitForDone();
}

void DriveWork::WhenIdle(std::function<void()> next) {
  if (Idle()) {
    next();
    return;
  }
  whenIdle_.push_back(std::move(next));
}

void DriveWork::JobDelivered() {
  if (--pending_ > 0) return;
  // A waiting step may queue a job again: those after it then wait for that one.
  std::vector<std::function<void()>> waiting = std::move(whenIdle_);
  whenIdle_.clear();
  for (size_t i = 0; i < waiting.size(); ++i) {
    if (!Idle()) {
      whenIdle_.insert(whenIdle_.end(), waiting.begin() + static_cast<std::ptrdiff_t>(i),
                       waiting.end());
      return;
    }
    waiting[i]();
  }
}

}  // namespace dorvex::ui
