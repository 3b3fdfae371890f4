#pragma once

#include <gtest/gtest.h>

#include "fake_linux_sys.h"

namespace dorvex::testing {

// A back end over the fake system calls; every test leaves no descriptor open and closes
// nothing twice.
template <class Backend>
class BackendFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(sys.openFds.empty()) << "descriptors left open";
    EXPECT_EQ(sys.badCloses, 0);
  }

  FakeLinuxSys sys;
  Backend backend{sys};
};

}  // namespace dorvex::testing
