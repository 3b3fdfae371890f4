#include "engines/frame/test_thread.h"

namespace dorvex {

TestThread::TestThread(Dispatcher& dispatcher, StatusBar* statusBar)
    : dispatcher_(dispatcher), statusBar_(statusBar) {}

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

void TestThread::Body() {
  Execute();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.store(true, std::memory_order_release);
  }
  finishedCv_.notify_all();
  // Last step of the worker: nothing after it touches this object, so the owner may destroy
  // it as soon as the handler has run.
  if (completion_) dispatcher_.Post(completion_);
}

bool TestThread::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return finishedCv_.wait_for(lock, timeout, [this] { return Finished(); });
}

void TestThread::Wait() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void TestThread::SetStatusText(const std::string& text) {
  ShowStatusText(dispatcher_, statusBar_, text);
}

}  // namespace dorvex
