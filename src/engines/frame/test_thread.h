#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engines/frame/report_targets.h"

namespace dorvex {

// The frame every test thread shares: one worker thread per test, a stop flag any thread may
// set, and a completion handler handed to the dispatcher's Post when the routine has returned.
//
// Lifetime: construct, register the completion handler, Start. The owner keeps the object
// until the test has finished and destroys it (or calls Wait) from a thread the worker never
// waits on; the completion handler itself must not destroy or join the thread. To end a test
// early from the UI thread: Terminate, keep serving report calls until Finished, then destroy.
// A derived class calls Wait() first thing in its destructor, so the worker never runs on a
// half-destroyed object.
class TestThread {
 public:
  explicit TestThread(Dispatcher& dispatcher, StatusBar* statusBar);
  virtual ~TestThread();
  TestThread(const TestThread&) = delete;
  TestThread& operator=(const TestThread&) = delete;

  // Runs after the routine has returned, through the dispatcher's Post. Register before Start.
  void SetCompletionHandler(std::function<void()> handler);
  // Starts the worker. Only once.
  void Start();
  // Asks the routine to stop at its next check. Safe from any thread, also from a signal's
  // forwarding thread, and after the test has ended.
  void Terminate() { stop_.store(true, std::memory_order_relaxed); }
  bool Terminated() const { return stop_.load(std::memory_order_relaxed); }

  // True once the routine has returned (the completion handler may still be pending).
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Waits until the routine has returned, at most `timeout`; true when it has.
  bool WaitFor(std::chrono::milliseconds timeout);
  // Waits for the worker to end and joins it. Never call it from the completion handler.
  void Wait();

 protected:
  // The test routine, on the worker thread.
  virtual void Execute() = 0;

  // Puts a text into panel 0 of the status bar, on the UI thread.
  void SetStatusText(const std::string& text);
  // Runs a report call on the UI thread and waits for it.
  void Synchronize(const std::function<void()>& call) { dispatcher_.RunOnUiThread(call); }
  Dispatcher& GetDispatcher() { return dispatcher_; }
  const std::atomic<bool>& StopFlag() const { return stop_; }

 private:
  void Body();

  Dispatcher& dispatcher_;
  StatusBar* statusBar_;
  std::function<void()> completion_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable finishedCv_;
};

}  // namespace dorvex
