#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engines/frame/reporter.h"

namespace dorvex {

// The frame every test thread shares: one worker thread per test, a stop flag any thread may
// set, and the reporter the worker tells what the user sees. The worker never waits for a
// front end: reports are published, status texts queued.
//
// Lifetime: construct, Start, then Wait (or destroy, which waits) from any thread but the
// worker. The completion handler runs on the worker as its last step and must not block.
// A derived class calls Wait() first thing in its destructor, so the worker never runs on a
// half-destroyed object.
class TestThread {
 public:
  explicit TestThread(Reporter& reporter);
  virtual ~TestThread();
  TestThread(const TestThread&) = delete;
  TestThread& operator=(const TestThread&) = delete;

  // Runs on the worker after the routine has returned. Register before Start.
  void SetCompletionHandler(std::function<void()> handler);
  // Starts the worker. Only once.
  void Start();
  // Runs the routine on the calling thread instead of a worker of its own (a caller that is
  // itself a test's worker). Only once, and not together with Start.
  void RunHere();
  // Asks the routine to stop at its next check. Safe from any thread, also from a signal's
  // forwarding thread, and after the test has ended.
  void Terminate() { stop_.store(true, std::memory_order_relaxed); }
  bool Terminated() const { return stop_.load(std::memory_order_relaxed); }

  // True once the routine has returned.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Waits until the routine has returned, at most `timeout`; true when it has.
  bool WaitFor(std::chrono::milliseconds timeout);
  // Waits for the worker to end and joins it.
  void Wait();

 protected:
  // The test routine, on the worker thread.
  virtual void Execute() = 0;
  // The routine threw: the test ends as failed with `reason` (never a terminate).
  virtual void Failed(const std::string& reason) = 0;

  // Puts a text into panel 0 of the status bar.
  void SetStatusText(const std::string& text) { reporter_.Status(text); }
  Reporter& GetReporter() { return reporter_; }
  const std::atomic<bool>& StopFlag() const { return stop_; }

 private:
  void Body();

  Reporter& reporter_;
  std::function<void()> completion_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable finishedCv_;
};

}  // namespace dorvex
