// The virtual back end: the drive list, channels over drives that keep their state, and the
// pass-through results.
#include <gtest/gtest.h>

#include <cerrno>

#include "drive_fixture.h"
#include "virtual/virtual_backend.h"

namespace dorvex {
namespace {

// Pads the CDB to 12 bytes and sizes a zero-filled buffer; a zero length means no data phase and a
// null data pointer.
PassThroughResult Send(DeviceChannel& channel, std::vector<uint8_t> cdb, uint32_t length,
                       std::vector<uint8_t>& buffer) {
  cdb.resize(12, 0);
  buffer.assign(length, 0);
  PassThroughRequest request;
  request.cdb = cdb;
  request.direction = length ? TransferDirection::In : TransferDirection::None;
  request.data = length ? buffer.data() : nullptr;
  request.length = length;
  return channel.Execute(request);
}

// Drives are named vd0, vd1 and so on in spec order, and drive i sits at host 9 + i with path,
// target and LUN 0.
TEST(VirtualBackend, ListsOneDrivePerSpecOnHostsFromNine) {
  std::string error;
  auto backend = MakeVirtualBackend({"empty", "dvd-rom:cd-r"}, 0, error);
  ASSERT_TRUE(backend) << error;
  EXPECT_EQ(backend->Name(), "VIRTUAL");
  EXPECT_TRUE(backend->Probe());
  const auto found = backend->Enumerate();
  ASSERT_EQ(found.size(), 2u);
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].root, "vd" + std::to_string(i));
    EXPECT_TRUE(found[i].addressKnown);
    EXPECT_EQ(found[i].address.host, 9 + static_cast<int>(i));
    EXPECT_EQ(found[i].address.path, 0);
    EXPECT_EQ(found[i].address.target, 0);
    EXPECT_EQ(found[i].address.lun, 0);
    EXPECT_EQ(found[i].storageDescriptor[28], 2);  // emulated as ATAPI drives
  }
  int sysError = 0;
  FoundDevice missing = found[0];
  // No drive answers to path "7", so Open returns no channel and sets ENODEV.
  missing.path = "7";
  EXPECT_EQ(backend->Open(missing, sysError), nullptr);
  EXPECT_EQ(sysError, ENODEV);

  // With no specs the backend is still made, but Probe reports nothing found.
  auto none = MakeVirtualBackend({}, 0, error);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->Probe());
  EXPECT_TRUE(none->Enumerate().empty());
}

TEST(VirtualBackend, ChannelsShareTheDriveAndReportLikeSgIo) {
  std::string error;
  auto backend = MakeVirtualBackend({"cd-r"}, 0, error);
  ASSERT_TRUE(backend) << error;
  const FoundDevice device = backend->Enumerate()[0];
  int sysError = -1;
  std::vector<uint8_t> buffer;
  {
    // The channel closes at the end of this block, but the drive it used keeps the open tray.
    auto channel = backend->Open(device, sysError);
    ASSERT_TRUE(channel);
    EXPECT_EQ(sysError, 0);
    EXPECT_TRUE(channel->GetClock().IsVirtual());
    const PassThroughResult inquiry = Send(*channel, {0x12, 0, 0, 0, 96}, 200, buffer);
    EXPECT_EQ(inquiry.status, 0);
    EXPECT_EQ(inquiry.resid, 104);  // 200 asked, 96 sent
    EXPECT_EQ(inquiry.senseLength, 0);
    EXPECT_EQ(inquiry.driverStatus, 0);
    Send(*channel, {0x1B, 0, 0, 0, 0x02}, 0, buffer);  // open the tray
  }
  auto again = backend->Open(device, sysError);
  ASSERT_TRUE(again);
  // The reopened channel sees that tray state: TEST UNIT READY gives status 2, driver status 0x08
  // and sense 2/3A/02 decoded from the returned sense bytes.
  const PassThroughResult tur = Send(*again, {0x00}, 0, buffer);
  EXPECT_EQ(tur.status, 2);
  EXPECT_EQ(tur.driverStatus, 0x08);
  EXPECT_EQ(tur.hostStatus, 0);
  EXPECT_EQ(tur.resid, 0);
  EXPECT_EQ(DecodeSense(std::span(tur.sense).first(tur.senseLength)), (Sense{2, 0x3A, 0x02}));
}

TEST(VirtualBackend, PaceAndBadSpecs) {
  std::string error;
  auto backend = MakeVirtualBackend({"cd-r"}, 0, error);
  int sysError = 0;
  auto channel = backend->Open(backend->Enumerate()[0], sysError);
  auto& clock = static_cast<VirtualClock&>(channel->GetClock());
  // A backend made with 0 as its second argument has a clock pace of 0.
  EXPECT_EQ(clock.Pace(), 0.0);
  // One bad spec fails the whole backend, and the error names the drive by its index and spec.
  EXPECT_EQ(MakeVirtualBackend({"cd-r", "dvd+q"}, 0, error), nullptr);
  EXPECT_NE(error.find("virtual drive vd1 (dvd+q): unknown virtual drive 'dvd+q'"),
            std::string::npos)
      << error;
  // Specs are split on commas, with surrounding spaces trimmed and empty items dropped.
  EXPECT_EQ(SplitVirtualDriveSpecs(" cd-r, dvd-rom:cd-r ,,x.json"),
            (std::vector<std::string>{"cd-r", "dvd-rom:cd-r", "x.json"}));
  EXPECT_TRUE(SplitVirtualDriveSpecs("").empty());
}

}  // namespace
}  // namespace dorvex
