// What the Windows transports' answers mean to the executor: the ASPI request states and the
// SPTI call outcomes, run through AtapiDevice::ExecCommand over a scripted channel (the
// mapping is plain code, so it is checked here on Linux).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "drive/atapi_device.h"
#include "drive/transports/aspi_outcome.h"
#include "drive/transports/spti_outcome.h"

namespace dorvex {
namespace {

// One drive whose every command after the identification gets `answer`.
class ScriptedBackend final : public Backend {
 public:
  explicit ScriptedBackend(std::function<PassThroughResult()>& answer) : answer_(answer) {}
  std::string Name() const override { return "SCRIPTED"; }
  bool Probe() override { return true; }
  std::vector<FoundDevice> Enumerate() override {
    FoundDevice d;
    d.root = "D:";
    d.addressKnown = true;
    d.address = BusAddress{1, 0, 0, 0};
    return {d};
  }
  std::unique_ptr<DeviceChannel> Open(const FoundDevice&, int&) override {
    struct Channel final : DeviceChannel {
      explicit Channel(std::function<PassThroughResult()>& a) : answer(a) {}
      PassThroughResult Execute(const PassThroughRequest&) override {
        return answer ? answer() : PassThroughResult{};
      }
      Clock& GetClock() override { return RealClock::Instance(); }
      std::function<PassThroughResult()>& answer;
    };
    return std::make_unique<Channel>(answer_);
  }

 private:
  std::function<PassThroughResult()>& answer_;
};

class WindowsOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Backends backends;
    backends.handleBased = std::make_unique<ScriptedBackend>(answer_);
    dev_ = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
    ASSERT_EQ(dev_->DriveCount(), 1);
    ASSERT_TRUE(dev_->SelectDrive(0));
  }

  // READ(10) of 2048 bytes with `answer`.
  bool Read(PassThroughResult answer) {
    answer_ = [answer] { return answer; };
    const uint8_t cdb[12] = {0x28, 0, 0, 0, 0, 0, 0, 0, 1};
    return dev_->ExecCommand(cdb, TransferDirection::In, 2048);
  }

  std::function<PassThroughResult()> answer_;
  std::unique_ptr<AtapiDevice> dev_;
};

aspi::SrbExecuteScsiCommand Srb(uint8_t status, uint8_t hostAdapter, uint8_t target) {
  aspi::SrbExecuteScsiCommand srb{};
  srb.header.status = status;
  srb.hostAdapterStatus = hostAdapter;
  srb.targetStatus = target;
  srb.senseLength = aspi::kSenseLength;
  // MEDIUM ERROR, unrecovered read error (03/11/00), fixed format.
  srb.sense[0] = 0x70;
  srb.sense[2] = 0x03;
  srb.sense[7] = 6;
  srb.sense[12] = 0x11;
  return srb;
}

TEST_F(WindowsOutcomeTest, AspiStatesBecomeTheirCodes) {
  struct Case {
    uint8_t srbStatus, hostAdapter, target;
    bool ok;
    uint8_t status, code;
    bool timedOut;
  };
  const Case cases[] = {
      {aspi::kCompleted, 0, 0, true, CommandResult::kOk, 0, false},
      {aspi::kError, 0, aspi::kTargetCheckCondition, false, CommandResult::kCheckCondition, 3,
       false},
      {aspi::kError, aspi::kHaTimeout, 0, false, CommandResult::kFailed, errcode::kTimeout, true},
      {aspi::kError, aspi::kHaCommandTimeout, 0, false, CommandResult::kFailed, errcode::kTimeout,
       true},
      {aspi::kError, aspi::kHaMessageReject, 0, false, CommandResult::kFailed,
       errcode::kMessageReject, false},
      {aspi::kError, aspi::kHaBusReset, 0, false, CommandResult::kFailed, errcode::kBusReset,
       false},
      {aspi::kError, aspi::kHaParityError, 0, false, CommandResult::kFailed, errcode::kParity,
       false},
      // A check condition whose sense could not be fetched has no sense key to report.
      {aspi::kError, aspi::kHaRequestSenseFailed, aspi::kTargetCheckCondition, false,
       CommandResult::kFailed, errcode::kNoSense, false},
      {aspi::kError, aspi::kHaSelectionTimeout, 0, false, CommandResult::kFailed,
       errcode::kNoConnect, false},
      {aspi::kError, aspi::kHaDataOverrun, 0, false, CommandResult::kFailed, errcode::kOverrun,
       false},
      {aspi::kError, aspi::kHaUnexpectedBusFree, 0, false, CommandResult::kFailed,
       errcode::kBusFree, false},
      {aspi::kError, aspi::kHaPhaseError, 0, false, CommandResult::kFailed, errcode::kPhase, false},
      {aspi::kError, 0, aspi::kTargetBusy, false, CommandResult::kFailed, errcode::kBusy, false},
      {aspi::kError, 0, aspi::kTargetReservationConflict, false, CommandResult::kFailed,
       errcode::kReservationConflict, false},
      {aspi::kError, 0x42, 0, false, CommandResult::kFailed, errcode::kTransport, false},
      {aspi::kAborted, 0, 0, false, CommandResult::kFailed, errcode::kTransport, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SRB " << int(c.srbStatus) << " HA " << int(c.hostAdapter)
                                      << " target " << int(c.target));
    EXPECT_EQ(Read(aspi::ExecuteOutcome(Srb(c.srbStatus, c.hostAdapter, c.target))), c.ok);
    const CommandResult& r = dev_->LastResult();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.timedOut, c.timedOut);
    // ASPI reports no residue: a completed request moved the whole length.
    EXPECT_EQ(r.transferred, c.ok ? 2048u : 0u);
    // The sense area is read whatever the outcome, as the request block keeps it.
    EXPECT_TRUE(dev_->SenseIs(3, 0x11, 0));
  }
}

TEST_F(WindowsOutcomeTest, SptiOutcomes) {
  const uint8_t notReady[18] = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x00};
  spti::Completion good;
  good.callSucceeded = true;
  good.requested = 2048;
  good.transferred = 2000;  // the system reports what moved
  EXPECT_TRUE(Read(spti::Outcome(good)));
  EXPECT_EQ(dev_->LastResult().transferred, 2000u);

  // A system reporting more than was asked for moved no more than the buffer.
  good.transferred = 4096;
  EXPECT_TRUE(Read(spti::Outcome(good)));
  EXPECT_EQ(dev_->LastResult().transferred, 2048u);

  spti::Completion check = good;
  check.scsiStatus = 0x02;
  check.transferred = 0;
  check.sense = notReady;
  EXPECT_FALSE(Read(spti::Outcome(check)));
  EXPECT_EQ(dev_->LastResult().status, CommandResult::kCheckCondition);
  EXPECT_TRUE(dev_->SenseIs(2, 0x3A, 0));
  EXPECT_EQ(dev_->LastResult().sysError, 0);

  spti::Completion timedOut;
  timedOut.lastError = spti::kErrorSemaphoreTimeout;
  EXPECT_FALSE(Read(spti::Outcome(timedOut)));
  EXPECT_EQ(dev_->LastResult().code, errcode::kTimeout);
  EXPECT_TRUE(dev_->LastResult().timedOut);

  // After a timeout, the next good command is a plain success.
  EXPECT_TRUE(Read(spti::Outcome(good)));
  EXPECT_FALSE(dev_->LastResult().timedOut);

  spti::Completion refused;
  refused.lastError = 5;  // ERROR_ACCESS_DENIED
  EXPECT_FALSE(Read(spti::Outcome(refused)));
  EXPECT_EQ(dev_->LastResult().code, errcode::kTransport);
  EXPECT_EQ(dev_->LastResult().sysError, 5);
  EXPECT_FALSE(dev_->LastResult().timedOut);
}

TEST(AspiSupportStatus, MessagesOfAManagerThatCannotBeUsed) {
  EXPECT_FALSE(aspi::SupportStatusError(aspi::kCompleted));
  struct Case {
    uint8_t status;
    const char* text;
  };
  for (const Case& c : {Case{aspi::kOldManager, "Old ASPI manager."},
                        Case{aspi::kIllegalMode, "ASPI for Windows does not support real mode."},
                        Case{aspi::kNoAspi, "Could not find the ASPI manager."},
                        Case{aspi::kNoAdapters, "Error initializing ASPI."},
                        Case{aspi::kPending, "Error initializing ASPI."}}) {
    const auto error = aspi::SupportStatusError(c.status);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->caption, "GetASPISupportInfo:");
    EXPECT_EQ(error->text, c.text);
  }
}

// The request blocks are byte-packed with the fields in the documented order; the pointers
// are 64-bit wide, as both the manager and the program are 64-bit.
static_assert(sizeof(aspi::SrbHeader) == 8);
static_assert(sizeof(aspi::SrbHostAdapterInquiry) == 60);
static_assert(sizeof(aspi::SrbGetDeviceType) == 12);
static_assert(offsetof(aspi::SrbExecuteScsiCommand, bufferLength) == 12);
static_assert(offsetof(aspi::SrbExecuteScsiCommand, buffer) == 16);
static_assert(offsetof(aspi::SrbExecuteScsiCommand, senseLength) == 24);
static_assert(offsetof(aspi::SrbExecuteScsiCommand, cdb) == 60);

}  // namespace
}  // namespace dorvex
