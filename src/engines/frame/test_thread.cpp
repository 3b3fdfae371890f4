#include "engines/frame/test_thread.h"

#include <exception>

namespace dorvex {

TestThread::TestThread(Reporter& reporter) : reporter_(reporter) {}

TestThread::~TestThread() {
  Wait();
}

void TestThread::SetCompletionHandler(std::function<void()> handler) {
  completion_ = std::move(handler);
}

void TestThread::Start() {
  if (worker_.joinable() || Finished()) return;
  worker_ = std::thread([this] { Body(); });
}

void TestThread::RunHere() {
  if (worker_.joinable() || Finished()) return;
  Body();
}

void TestThread::Body() {
  try {
    Execute();
  } catch (const std::exception& e) {
    Failed(e.what());
  } catch (...) {
    Failed("Unexpected failure in the test.");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.store(true, std::memory_order_release);
  }
  finishedCv_.notify_all();
  if (completion_) completion_();
}

bool TestThread::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return finishedCv_.wait_for(lock, timeout, [this] { return Finished(); });
}

void TestThread::Wait() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

}  // namespace dorvex
