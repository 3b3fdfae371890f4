/*
 * Tests how AtapiDevice::ExecCommand turns a back end's pass-through result into the CommandResult
 * it records: success codes, sense data, buffer handling, exceptions, timing and command history.
 * The fixture builds a scripted device, selects drive 0 and clears the exchange log, so each test
 * sees only its own commands. Answer replaces the script with one fixed result for every later
 * command. Read sends a 12-byte CDB with opcode 0x25 as a data-in command.
 */
#include <gtest/gtest.h>

#include "support/scripted_backend.h"

namespace dorvex {
namespace {

using testing::CheckCondition;
using testing::Exchange;
using testing::ScriptedBackend;

class Executor : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_->script = testing::InquiryOnly("V", "P");
    dev_ = testing::ScriptedDevice(shared_);
    ASSERT_TRUE(dev_->SelectDrive(0));
    shared_->log.clear();
  }
  void Answer(PassThroughResult result) {
    // The result is captured by value, so one Answer serves every command until the next Answer.
    shared_->script = [result](const Exchange&, uint8_t*) { return result; };
  }
  bool Read(uint32_t length) {
    const uint8_t cdb[12] = {0x25};
    return dev_->ExecCommand(cdb, TransferDirection::In, length);
  }

  std::shared_ptr<ScriptedBackend::Shared> shared_ = std::make_shared<ScriptedBackend::Shared>();
  std::unique_ptr<AtapiDevice> dev_;
};

// A captureless lambda converts to this function pointer; it edits a default-constructed result.
PassThroughResult With(void (*change)(PassThroughResult&)) {
  PassThroughResult r;
  change(r);
  return r;
}

TEST_F(Executor, MapsEveryOutcomeToItsCode) {
  struct Case {
    const char* name;
    PassThroughResult answer;
    bool ok;
    uint8_t status;
    uint8_t code;
    bool timedOut;
    uint32_t transferred;
  };
  // Transferred is the requested 8 minus resid, floored at 0 when resid is larger. A negative
  // resid fails with 243. For a check condition with sense the code is the sense key; other
  // failures leave status 0.
  const Case cases[] = {
      {"good", PassThroughResult{}, true, 1, 0, false, 8},
      {"short read", With([](auto& r) { r.resid = 3; }), true, 1, 0, false, 5},
      {"resid larger than asked", With([](auto& r) { r.resid = 100; }), true, 1, 0, false, 0},
      {"overrun", With([](auto& r) { r.resid = -4; }), false, 0, 243, false, 0},
      {"sense key 5", CheckCondition(5, 0x24, 0), false, 2, 5, false, 0},
      {"check condition without sense", With([](auto& r) { r.status = 2; }), false, 0, 239, false,
       0},
      {"busy", With([](auto& r) { r.status = 0x08; }), false, 0, 237, false, 0},
      {"task set full", With([](auto& r) { r.status = 0x28; }), false, 0, 237, false, 0},
      {"reservation conflict", With([](auto& r) { r.status = 0x18; }), false, 0, 238, false, 0},
      {"timed out", With([](auto& r) { r.hostStatus = 0x03; }), false, 0, 250, true, 0},
      {"no connect", With([](auto& r) { r.hostStatus = 0x01; }), false, 0, 241, false, 0},
      {"bad target", With([](auto& r) { r.hostStatus = 0x04; }), false, 0, 241, false, 0},
      {"bus reset", With([](auto& r) { r.hostStatus = 0x08; }), false, 0, 246, false, 0},
      {"parity", With([](auto& r) { r.hostStatus = 0x06; }), false, 0, 247, false, 0},
      {"bad interrupt", With([](auto& r) { r.hostStatus = 0x05; }), false, 0, 249, false, 0},
      {"other host status", With([](auto& r) { r.hostStatus = 0x07; }), false, 0, 242, false, 0},
      {"driver error", With([](auto& r) { r.driverStatus = 0x06; }), false, 0, 242, false, 0},
      {"ioctl failed", With([](auto& r) { r.sysError = 5; }), false, 0, 242, false, 0},
  };
  for (const Case& c : cases) {
    Answer(c.answer);
    EXPECT_EQ(Read(8), c.ok) << c.name;
    const CommandResult& r = dev_->LastResult();
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.timedOut, c.timedOut) << c.name;
    EXPECT_EQ(r.transferred, c.transferred) << c.name;
    EXPECT_EQ(r.cdb[0], 0x25) << c.name;
  }
}

TEST_F(Executor, KeepsSenseAndErrnoOfTheFailure) {
  Answer(CheckCondition(3, 0x11, 0x00));
  EXPECT_FALSE(Read(8));
  // SenseIs also accepts key and ASC alone. SenseCode gives key, ASC and ASCQ as two hex digits
  // each.
  EXPECT_TRUE(dev_->SenseIs(3, 0x11, 0));
  EXPECT_TRUE(dev_->SenseIs(3, 0x11));
  EXPECT_TRUE(dev_->SenseKeyIs(3));
  EXPECT_EQ(dev_->SenseCode(), "031100");

  Answer(With([](auto& r) { r.sysError = 1; }));  // EPERM from the kernel's filter
  EXPECT_FALSE(Read(8));
  EXPECT_EQ(dev_->LastResult().sysError, 1);
  // A failure reported through the system error carries no sense, so the earlier 031100 is
  // cleared.
  EXPECT_EQ(dev_->SenseCode(), "000000");

  // The next good command after a timeout is plainly good.
  Answer(With([](auto& r) { r.hostStatus = 0x03; }));
  EXPECT_FALSE(Read(8));
  Answer(PassThroughResult{});
  EXPECT_TRUE(Read(8));
  EXPECT_EQ(dev_->LastResult().status, 1);
  EXPECT_FALSE(dev_->LastResult().timedOut);
}

// A command with no data direction, or with length 0, passes no buffer and length 0, even when 64
// is asked for.
TEST_F(Executor, PassesNoBufferWithoutData) {
  Answer(PassThroughResult{});
  const uint8_t cdb[12] = {0x1B};
  ASSERT_TRUE(dev_->ExecCommand(cdb, TransferDirection::None, 64));
  ASSERT_TRUE(dev_->ExecCommand(cdb, TransferDirection::In, 0));
  ASSERT_EQ(shared_->log.size(), 2u);
  for (const Exchange& x : shared_->log) {
    EXPECT_FALSE(x.hadBuffer);
    EXPECT_EQ(x.length, 0u);
  }
}

TEST_F(Executor, ReadsOnlyTransferredBytes) {
  // The script fills all requested bytes, but its resid says only 3 arrived.
  shared_->script = [](const Exchange& x, uint8_t* data) {
    for (uint32_t i = 0; i < x.length; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
    PassThroughResult r;
    r.resid = static_cast<int32_t>(x.length) - 3;  // the drive sent 3 bytes
    return r;
  };
  ASSERT_TRUE(Read(8));
  EXPECT_EQ(dev_->Received().size(), 3u);
  EXPECT_EQ(dev_->GetBE24(0), 0xA0A1A2u);
  EXPECT_EQ(dev_->GetBE32(0), 0xA0A1A200u);  // byte 3 was not sent
  EXPECT_EQ(dev_->GetBE16(2), 0xA200u);
  // Reads past the received bytes give 0 rather than buffer contents.
  EXPECT_EQ(dev_->GetByte(100000), 0);

  // A failed command leaves nothing to read.
  Answer(CheckCondition(5, 0x24, 0));
  EXPECT_FALSE(Read(8));
  EXPECT_TRUE(dev_->Received().empty());
}

// 0x40000 bytes is 256 KiB. The byte the script writes at the very end must be readable, so the
// buffer must hold the whole transfer.
TEST_F(Executor, GrowsTheBufferForLargeTransfers) {
  shared_->script = [](const Exchange& x, uint8_t* data) {
    data[x.length - 1] = 0x5A;
    return PassThroughResult{};
  };
  ASSERT_TRUE(Read(0x40000));
  EXPECT_EQ(dev_->GetByte(0x3FFFF), 0x5A);
}

// The exception carries the code, here sense key 5, and LastResult is still filled before it is
// thrown.
TEST_F(Executor, ThrowOnErrorRaisesTheCode) {
  dev_->ThrowOnError = true;
  Answer(CheckCondition(5, 0x24, 0));
  try {
    Read(8);
    FAIL() << "no exception";
  } catch (const ErrCodeException& e) {
    EXPECT_EQ(e.Code, 5);
  }
  EXPECT_EQ(dev_->LastResult().status, 2);
  EXPECT_EQ(dev_->LastResult().asc, 0x24);
  EXPECT_EQ(dev_->LastResult().ascq, 0);
}

// The earlier failure left sense 5/24/00. After CloseDrive the command fails without a device, and
// that sense is cleared.
TEST_F(Executor, NoDeviceFailsWith242AndNoStaleSense) {
  Answer(CheckCondition(5, 0x24, 0));
  EXPECT_FALSE(Read(8));
  dev_->CloseDrive();
  EXPECT_FALSE(Read(8));
  EXPECT_EQ(dev_->LastResult().code, 242);
  EXPECT_EQ(dev_->LastResult().status, 0);
  EXPECT_EQ(dev_->SenseCode(), "000000");
  dev_->ThrowOnError = true;
  EXPECT_THROW(Read(8), ErrCodeException);
}

TEST_F(Executor, TimesCommandsOnTheDriveClockAndKeepsHistory) {
  dev_->KeepHistory = true;
  Answer(PassThroughResult{});
  ASSERT_TRUE(Read(8));
  // Elapsed is in seconds, measured on the drive's clock.
  EXPECT_DOUBLE_EQ(dev_->LastResult().elapsed, 0.001);  // the back end's modelled time
  Answer(CheckCondition(2, 0x3A, 0));
  EXPECT_FALSE(Read(8));
  // With KeepHistory on, the failed command is recorded too, after the successful one.
  ASSERT_EQ(dev_->CommandHistory().size(), 2u);
  EXPECT_EQ(dev_->CommandHistory()[1].asc, 0x3A);
}

}  // namespace
}  // namespace dorvex
