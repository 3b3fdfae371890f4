/*
 * Runs a test routine at most once and turns any exception into Failed, so none escapes the
 * worker.
 */
#include "engines/frame/test_thread.h"

#include <exception>

namespace dorvex {

void TestThread::Run() {
  if (ran_) return;
  ran_ = true;
  try {
    Execute();
  } catch (const std::exception& e) {
    Failed(e.what());
  } catch (...) {
    Failed("Unexpected failure in the test.");
  }
}

}  // namespace dorvex
