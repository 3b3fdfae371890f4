#pragma once

#include <string>

#include "engines/frame/test_frame.h"

namespace dorvex {

// What the three test thread classes share: each runs its routine on the thread that calls Run
// (the session's worker), in the frame it was given, and a routine that throws ends its test
// as failed rather than the program.
class TestThread {
 public:
  explicit TestThread(const TestFrame& frame) : frame_(frame) {}
  virtual ~TestThread() = default;
  TestThread(const TestThread&) = delete;
  TestThread& operator=(const TestThread&) = delete;

  // Runs the routine to its end. Once.
  void Run();

 protected:
  // The test routine.
  virtual void Execute() = 0;
  // The routine threw: the test ends as failed with `reason`.
  virtual void Failed(const std::string& reason) = 0;

  const TestFrame& Frame() const { return frame_; }

 private:
  TestFrame frame_;
  bool ran_ = false;
};

}  // namespace dorvex
