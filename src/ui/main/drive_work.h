#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "engines/frame/status_function.h"

// The window's own drive commands (looking at the tray and the disc, measuring the disc's size)
// run here, one at a time on a thread of their own, and each result comes back to the window's
// thread as a queued call: the window never waits for a drive, however long it takes to become
// ready. A test runs on its session's thread instead; the window starts one only while no job
// is under way, and runs no job while a test runs, so one thread at a time uses the drive.
namespace dorvex::ui {

// What a job is given: the drive, the stop flag its waits poll, and a way to show a status
// text on the window (posted, never waited for).
struct DriveJob {
  AtapiDevice& dev;
  const std::atomic<bool>& stop;
  StatusFunction status;
  bool Stopped() const { return stop.load(std::memory_order_relaxed); }
};

class DriveWork : public QObject {
  Q_OBJECT
 public:
  explicit DriveWork(QObject* parent = nullptr);
  // Stops the job under way and waits for it: the owner destroys the work before the drive.
  ~DriveWork() override;
  DriveWork(const DriveWork&) = delete;
  DriveWork& operator=(const DriveWork&) = delete;

  // Window's thread: runs `job` on the drive's thread after the jobs queued before it, then
  // `done` with its result on the window's thread (never after the work is destroyed). A job
  // that throws gives a default result.
  template <class R>
  void Run(AtapiDevice& dev, std::function<R(const DriveJob&)> job, std::function<void(R)> done) {
    AtapiDevice* drive = &dev;
    Queue<R>(
        [this, drive, job = std::move(job)] {
          return job(DriveJob{*drive, stop_, [this](const std::string& text) {
                                Q_EMIT StatusText(QString::fromStdString(text));
                              }});
        },
        std::move(done));
  }

  // Window's thread: as Run, for a job that makes drive objects of its own (finding the drives
  // of a transport asks each of them) and so needs none; `done` takes it over.
  template <class R>
  void RunUnbound(std::function<R()> job, std::function<void(R)> done) {
    Queue<R>(std::move(job), std::move(done));
  }

  // Window's thread: no job is queued, running or waiting for its result to be delivered.
  bool Idle() const { return pending_ == 0; }
  // Window's thread: runs `next` once idle (at once when idle now), after the last result.
  void WhenIdle(std::function<void()> next);
  // Any thread: asks the jobs under way and queued to end their waits.
  void Stop() { stop_.store(true, std::memory_order_relaxed); }

 Q_SIGNALS:
  // A job's status text, on the window's thread.
  void StatusText(const QString& text);

 private:
  template <class R>
  void Queue(std::function<R()> job, std::function<void(R)> done) {
    if (pending_++ == 0) stop_.store(false, std::memory_order_relaxed);
    pool_.start([this, job = std::move(job), done = std::move(done)] {
      auto result = std::make_shared<R>();
      try {
        *result = job();
      } catch (const std::exception&) {
        *result = R{};
      }
      QMetaObject::invokeMethod(
          this,
          [this, result, done] {
            done(std::move(*result));
            JobDelivered();
          },
          Qt::QueuedConnection);
    });
  }
  void JobDelivered();

  QThreadPool pool_;  // one thread: the jobs run in the order given
  int pending_ = 0;   // window's thread only
  std::atomic<bool> stop_{false};
  std::vector<std::function<void()>> whenIdle_;
};

}  // namespace dorvex::ui
