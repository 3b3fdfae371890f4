/*
 * Checks how an AtapiDevice waits for a drive to become ready, against a scripted backend that
 * replays TEST UNIT READY answers from a list and keeps time on a virtual clock. SetUp selects
 * drive 0 under an inquiry-only script. Answers then swaps in the test's list and clears the
 * exchange log, so counts and times start after setup.
 */
#include <gtest/gtest.h>

#include "support/scripted_backend.h"

namespace dorvex {
namespace {

using testing::CheckCondition;
using testing::Exchange;
using testing::ScriptedBackend;

// A drive whose TEST UNIT READY answers come from a list; the last one repeats.
class Ready : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_->script = testing::InquiryOnly("V", "P");
    dev_ = testing::ScriptedDevice(shared_);
    ASSERT_TRUE(dev_->SelectDrive(0));
  }
  // The queue and index sit in shared_ptrs so the copied lambda keeps them alive. The index is
  // clamped at size() - 1, so three answers are served as 0, 1, 2, 2, 2 and so on.
  void Answers(std::vector<PassThroughResult> answers) {
    auto queue = std::make_shared<std::vector<PassThroughResult>>(std::move(answers));
    auto next = std::make_shared<size_t>(0);
    shared_->script = [queue, next](const Exchange&, uint8_t*) {
      const size_t i = std::min(*next, queue->size() - 1);
      ++*next;
      return (*queue)[i];
    };
    shared_->log.clear();
  }
  // The backend clock counts nanoseconds; this gives seconds as a double.
  double Now() const { return static_cast<double>(shared_->clock.NowNanos()) / 1e9; }

  std::shared_ptr<ScriptedBackend::Shared> shared_ = std::make_shared<ScriptedBackend::Shared>();
  std::unique_ptr<AtapiDevice> dev_;
};

TEST_F(Ready, EmptyDriveIsReadyAtOnce) {
  // Sense 2/3A (no medium) counts as ready. One answer and one further exchange give two logged
  // exchanges in all.
  Answers({CheckCondition(2, 0x3A, 0)});
  EXPECT_TRUE(dev_->WaitReady(120));
  EXPECT_TRUE(dev_->SenseIs(2, 0x3A));
  EXPECT_EQ(shared_->log.size(), 2u);
}

TEST_F(Ready, WaitsWhileBecomingReadyOnTheDriveClock) {
  const PassThroughResult becoming = CheckCondition(2, 0x04, 0x01);
  // Two becoming-ready answers and one unit attention each cost a pause. Only the fourth answer is
  // good.
  Answers({becoming, becoming, CheckCondition(6, 0x28, 0), PassThroughResult{}});
  const double before = Now();
  EXPECT_TRUE(dev_->WaitReady(120));
  EXPECT_EQ(dev_->LastResult().status, 1);
  // Three 300 ms pauses in virtual time (plus the commands' own milliseconds).
  EXPECT_NEAR(Now() - before, 0.9, 0.01);
}

TEST_F(Ready, GivesUpAtTheLimit) {
  // This answer repeats forever, so only the 5 s limit ends the wait. That puts the virtual clock
  // between 5 and 6 seconds.
  Answers({CheckCondition(2, 0x04, 0x01)});
  EXPECT_FALSE(dev_->WaitReady(5));
  EXPECT_EQ(dev_->LastResult().code, errcode::kNotReadyTimeout);
  EXPECT_GE(Now(), 5.0);
  EXPECT_LT(Now(), 6.0);
}

TEST_F(Ready, TransportFailureIsNotReady) {
  PassThroughResult failed;
  failed.sysError = 5;
  Answers({failed});
  EXPECT_FALSE(dev_->WaitReady(5));
  EXPECT_EQ(dev_->LastResult().code, errcode::kTransport);
}

TEST_F(Ready, UnitAttentionWaitIsBounded) {
  Answers({CheckCondition(6, 0x28, 0), CheckCondition(6, 0x29, 0), PassThroughResult{}});
  dev_->WaitWhileUnitAttention();
  EXPECT_EQ(shared_->log.size(), 3u);

  Answers({CheckCondition(6, 0x28, 0)});  // a drive that never stops reporting it
  dev_->WaitWhileUnitAttention();
  // Every answer is a unit attention, so only the wait's own bound keeps the exchange count at or
  // under 100.
  EXPECT_LE(shared_->log.size(), 100u);
}

}  // namespace
}  // namespace dorvex
