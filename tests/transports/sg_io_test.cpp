/*
 * Tests ExecuteSgIo, which builds an sg_io_hdr_t from a PassThroughRequest, passes it to
 * FakeLinuxSys's sgIo hook and turns the answered header into a PassThroughResult. It also tests
 * SgIoChannel and the FdHandle descriptor owner. The fixture opens /dev/sg0 on the fake in SetUp.
 * Answer installs an sgIo handler that records a copy of each header and CDB in `seen`, then
 * writes the scripted status fields and sense bytes. The cases cover header contents per transfer
 * direction, copying of results, capping of sense length, masked status, bounded EINTR retries,
 * errno reporting, refusal of malformed requests and descriptor ownership.
 */
#include "drive/transports/sg_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "fake_linux_sys.h"

namespace dorvex {
namespace {

using testing::FakeLinuxSys;

// What the kernel was handed, copied while the pointers are valid.
struct SeenHeader {
  sg_io_hdr_t header{};
  // The CDB is copied by value because the header's cmdp only points into the request's memory.
  std::vector<uint8_t> cdb;
};

class SgIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The node is registered so that OpenHandle finds it; the ASSERT below stops the test if the
    // open fails.
    sys.nodes["/dev/sg0"] = {};
    fd = OpenHandle(sys, "/dev/sg0", O_RDWR, openError);
    ASSERT_TRUE(fd);
  }

  // Answers every call with the given outcome and sense bytes, recording the header.
  void Answer(int rc, uint8_t status, uint16_t host, uint16_t driver, int resid,
              std::vector<uint8_t> senseBytes = {}, int reportedSenseLength = -1) {
    // The arguments are captured by copy so the handler outlives this call; `this` gives it access
    // to `seen`. A nonzero rc is returned before any field is written, so a failed call leaves the
    // header as ExecuteSgIo built it.
    sys.sgIo = [=, this](int, sg_io_hdr_t& h) {
      seen.push_back({h, std::vector<uint8_t>(h.cmdp, h.cmdp + h.cmd_len)});
      if (rc != 0) return rc;
      h.status = status;
      h.host_status = host;
      h.driver_status = driver;
      h.resid = resid;
      // Sense bytes are copied only up to mx_sb_len, the size ExecuteSgIo offered. sb_len_wr is
      // normally that count, but reportedSenseLength lets a test claim more than was written, for
      // example 200.
      const size_t n = std::min<size_t>(senseBytes.size(), h.mx_sb_len);
      std::copy_n(senseBytes.begin(), n, h.sbp);
      h.sb_len_wr = static_cast<unsigned char>(reportedSenseLength >= 0 ? reportedSenseLength
                                                                        : static_cast<int>(n));
      return 0;
    };
  }

  FakeLinuxSys sys;
  // openError is filled by OpenHandle in SetUp.
  int openError = 0;
  FdHandle fd;
  // Holds one entry per sgIo call; the test clears it between cases.
  std::vector<SeenHeader> seen;
};

TEST_F(SgIoTest, HeaderCarriesDirectionBufferCdbAndTimeout) {
  struct Case {
    TransferDirection direction;
    uint32_t length;
    size_t cdbLength;
    int expectedDirection;
    bool expectBuffer;
  };
  // A zero length forces SG_DXFER_NONE even for In and Out. None with a length of 64 still drops
  // the buffer pointer and length. CDB lengths range from 6 to 16 bytes.
  const Case cases[] = {
      {TransferDirection::In, 2048, 12, SG_DXFER_FROM_DEV, true},
      {TransferDirection::Out, 8, 10, SG_DXFER_TO_DEV, true},
      {TransferDirection::None, 0, 6, SG_DXFER_NONE, false},
      {TransferDirection::In, 0, 12, SG_DXFER_NONE, false},
      {TransferDirection::Out, 0, 16, SG_DXFER_NONE, false},
      // A data pointer with "no data" is not handed to the kernel.
      {TransferDirection::None, 64, 12, SG_DXFER_NONE, false},
  };
  std::vector<uint8_t> buffer(4096);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "direction " << static_cast<int>(c.direction) << " length " << c.length);
    seen.clear();
    Answer(0, 0, 0, 0, 0);
    std::vector<uint8_t> cdb(c.cdbLength);
    // Distinct bytes 0xA0, 0xA1 and so on make a reordered or truncated CDB copy visible.
    for (size_t i = 0; i < cdb.size(); ++i) cdb[i] = static_cast<uint8_t>(0xA0 + i);
    // The last field, 108000000, is the timeout; it must reach header.timeout unchanged.
    PassThroughRequest request{cdb, c.direction, buffer.data(), c.length, 108000000u};

    ExecuteSgIo(sys, fd.Get(), request);

    ASSERT_EQ(seen.size(), 1u);
    const sg_io_hdr_t& h = seen[0].header;
    // 'S' is the interface id the Linux sg driver requires in every SG_IO header.
    EXPECT_EQ(h.interface_id, 'S');
    EXPECT_EQ(h.dxfer_direction, c.expectedDirection);
    EXPECT_EQ(h.dxfer_len, c.expectBuffer ? c.length : 0u);
    EXPECT_EQ(h.dxferp, c.expectBuffer ? buffer.data() : nullptr);
    EXPECT_EQ(h.cmd_len, c.cdbLength);
    EXPECT_EQ(seen[0].cdb, cdb);
    // A sense buffer of at least 32 bytes is offered even for commands that move no data.
    EXPECT_GE(h.mx_sb_len, 32);
    EXPECT_NE(h.sbp, nullptr);
    EXPECT_EQ(h.timeout, 108000000u);
  }
}

TEST_F(SgIoTest, ResultCopiesStatusesResidAndSense) {
  const std::vector<uint8_t> sense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00};
  // The fake answers status 0x02, driver status 0x08 and resid 2000, meaning 48 of the 2048 bytes
  // moved, together with 14 bytes of fixed-format sense.
  Answer(0, 0x02, 0, 0x08, 2000, sense);
  std::array<uint8_t, 12> cdb{0x12};
  std::vector<uint8_t> buffer(2048);

  const PassThroughResult r =
      ExecuteSgIo(sys, fd.Get(), {cdb, TransferDirection::In, buffer.data(), 2048, 5000});

  EXPECT_EQ(r.sysError, 0);
  EXPECT_EQ(r.status, 0x02);
  EXPECT_EQ(r.hostStatus, 0);
  EXPECT_EQ(r.driverStatus, 0x08);
  EXPECT_EQ(r.resid, 2000);
  // senseLength comes from the count the driver wrote: 14 here.
  ASSERT_EQ(r.senseLength, sense.size());
  EXPECT_TRUE(std::equal(sense.begin(), sense.end(), r.sense.begin()));
}

TEST_F(SgIoTest, ResultKeepsHostStatusAndNegativeResid) {
  // A negative resid of -16 must come back as it is, not clamped to zero.
  Answer(0, 0, 0x03, 0, -16);
  std::array<uint8_t, 12> cdb{0x28};
  std::vector<uint8_t> buffer(64);

  const PassThroughResult r =
      ExecuteSgIo(sys, fd.Get(), {cdb, TransferDirection::In, buffer.data(), 64, 1000});

  EXPECT_EQ(r.hostStatus, 0x03);
  EXPECT_EQ(r.resid, -16);
  // No sense bytes were written, so the length stays 0.
  EXPECT_EQ(r.senseLength, 0);
}

TEST_F(SgIoTest, SenseLengthIsCappedAtTheBuffer) {
  // A driver that claims more sense bytes than it was allowed to write.
  Answer(0, 0x02, 0, 0x08, 0, std::vector<uint8_t>(48, 0x72), 200);
  std::array<uint8_t, 12> cdb{};

  // Only the CDB and direction are given; the buffer, length and timeout take their defaults.
  const PassThroughResult r = ExecuteSgIo(sys, fd.Get(), {cdb, TransferDirection::None});

  // The claimed 200 is capped to the result's sense array size, and a last byte of 0x72 shows the
  // array was filled from the driver's bytes.
  EXPECT_EQ(r.senseLength, r.sense.size());
  EXPECT_EQ(r.sense.back(), 0x72);
}

TEST_F(SgIoTest, StatusFromMaskedStatusWhenOnlyThatIsSet) {
  sys.sgIo = [](int, sg_io_hdr_t& h) {
    h.masked_status = 0x01;  // CHECK CONDITION shifted right by one
    return 0;
  };
  std::array<uint8_t, 6> cdb{};
  // status is 0 and masked_status is 0x01, so the result is derived as 0x01 << 1 = 0x02.
  EXPECT_EQ(ExecuteSgIo(sys, fd.Get(), {cdb, TransferDirection::None}).status, 0x02);
}

TEST_F(SgIoTest, InterruptedCallIsSentAgain) {
  int calls = 0;
  // The first two calls write status and return -EINTR. The third checks that the header was
  // rebuilt (status 0, interface id set), so each retry starts from a fresh header.
  sys.sgIo = [&](int, sg_io_hdr_t& h) {
    if (++calls < 3) {
      h.status = 0x02;  // scribbled on by the interrupted try
      return -EINTR;
    }
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.interface_id, 'S');
    return 0;
  };
  std::array<uint8_t, 6> cdb{};
  const PassThroughResult r = ExecuteSgIo(sys, fd.Get(), {cdb, TransferDirection::None});
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(r.sysError, 0);
  EXPECT_EQ(r.status, 0);
}

TEST_F(SgIoTest, EndlessInterruptionsEndWithEintr) {
  // Every call is interrupted. ExecuteSgIo stops after exactly kMaxSgIoInterrupts calls and
  // reports EINTR as a positive sysError.
  Answer(-EINTR, 0, 0, 0, 0);
  std::array<uint8_t, 6> cdb{};
  EXPECT_EQ(ExecuteSgIo(sys, fd.Get(), {cdb, TransferDirection::None}).sysError, EINTR);
  EXPECT_EQ(sys.sgIoCalls, kMaxSgIoInterrupts);
}

TEST_F(SgIoTest, FailedCallKeepsErrnoOnce) {
  // EPERM: the block layer refusing a vendor opcode without CAP_SYS_RAWIO.
  for (const int error : {EPERM, EIO, ENODEV, ENOMEM}) {
    SCOPED_TRACE(error);
    // The fixture's fake persists across the loop, so the call counter is reset for each errno.
    sys.sgIoCalls = 0;
    Answer(-error, 0, 0, 0, 0);
    std::array<uint8_t, 12> cdb{0xDF};
    const PassThroughResult r = ExecuteSgIo(sys, fd.Get(), {cdb, TransferDirection::None});
    // The fake returns a negated errno; the result holds it positive. The call is not retried, and
    // status and sense stay zero.
    EXPECT_EQ(r.sysError, error);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.senseLength, 0);
    EXPECT_EQ(sys.sgIoCalls, 1);
  }
}

TEST_F(SgIoTest, MalformedRequestIsRefusedWithoutACall) {
  Answer(0, 0, 0, 0, 0);
  const std::array<uint8_t, 17> longCdb{};
  const std::array<uint8_t, 12> cdb{};
  // An empty CDB, a 17-byte CDB and a data transfer without a buffer are each refused with EINVAL
  // before sgIo is reached.
  const PassThroughRequest requests[] = {
      {std::span<const uint8_t>(), TransferDirection::None},
      {longCdb, TransferDirection::None},
      {cdb, TransferDirection::In, nullptr, 512},  // data expected but no buffer
  };
  for (const PassThroughRequest& request : requests) {
    EXPECT_EQ(ExecuteSgIo(sys, fd.Get(), request).sysError, EINVAL);
  }
  EXPECT_EQ(sys.sgIoCalls, 0);
}

// The channel takes the moved FdHandle, runs commands on that raw descriptor and closes it exactly
// once when destroyed.
TEST(SgIoChannelTest, ExecutesOnItsDescriptorAndClosesIt) {
  FakeLinuxSys sys;
  sys.nodes["/dev/sr0"] = {};
  int error = 0;
  FdHandle fd = OpenHandle(sys, "/dev/sr0", O_RDWR, error);
  const int raw = fd.Get();
  int usedFd = -1;
  sys.sgIo = [&](int f, sg_io_hdr_t&) {
    usedFd = f;
    return 0;
  };
  {
    SgIoChannel channel(sys, std::move(fd));
    // The moved-from handle is left empty, so it will not close the descriptor a second time.
    EXPECT_FALSE(fd.IsOpen());
    std::array<uint8_t, 6> cdb{};
    EXPECT_EQ(channel.Execute({cdb, TransferDirection::None}).sysError, 0);
    EXPECT_EQ(usedFd, raw);
    EXPECT_EQ(&channel.GetClock(), &RealClock::Instance());
  }
  EXPECT_TRUE(sys.openFds.empty());
  EXPECT_EQ(sys.badCloses, 0);
}

TEST(FdHandleTest, MoveTransfersOwnershipAndClosesOnce) {
  FakeLinuxSys sys;
  sys.nodes["/dev/sg0"] = {};
  sys.nodes["/dev/sg1"] = {};
  int error = 0;
  FdHandle a = OpenHandle(sys, "/dev/sg0", O_RDWR, error);
  FdHandle b = OpenHandle(sys, "/dev/sg1", O_RDWR, error);
  const int first = a.Get();
  b = std::move(a);  // closes sg1's descriptor, takes sg0's
  EXPECT_EQ(b.Get(), first);
  EXPECT_FALSE(a.IsOpen());
  // Only sg0's descriptor remains open, now owned by b.
  EXPECT_EQ(sys.openFds.size(), 1u);
  b.Reset();
  EXPECT_TRUE(sys.openFds.empty());
  EXPECT_EQ(sys.badCloses, 0);
}

TEST(FdHandleTest, OpenRetriesInterruptionAndReportsErrno) {
  FakeLinuxSys sys;
  int error = 0;
  // A node the fake does not know fails with ENOENT.
  EXPECT_FALSE(OpenHandle(sys, "/dev/sg9", O_RDWR, error));
  EXPECT_EQ(error, ENOENT);

  // Every read-write open of this node is scripted to be interrupted, so OpenHandle retries a
  // bounded number of times and then reports EINTR.
  sys.nodes["/dev/sg0"] = {EINTR, 0};
  EXPECT_FALSE(OpenHandle(sys, "/dev/sg0", O_RDWR, error));
  EXPECT_EQ(error, EINTR);
  EXPECT_GT(sys.opens.size(), 2u);  // tried again, within a bound
}

}  // namespace
}  // namespace dorvex
