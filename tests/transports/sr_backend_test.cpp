/*
 * Tests SrBackend. It lists sr block devices through the fake's sysfs and fills each FoundDevice's
 * bus address and storage descriptor. It opens nodes with a read-only fallback and counts CD-ROM
 * nodes. The two path constants are resolved sysfs paths whose components decide the bus type.
 * BusType reads descriptor bytes 28 to 31 back as a little-endian word to check the result.
 */
#include "drive/transports/sr_backend.h"

#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "drive/transports/sysfs_nodes.h"
#include "fake_linux_sys.h"

namespace dorvex {
namespace {

using testing::FakeLinuxSys;

constexpr const char* kSrAtaPath =
    "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sr0";
constexpr const char* kSrUsbPath =
    "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host16/target16:0:0/16:0:0:0/block/"
    "sr1";

// Byte 28 is the least significant: bytes 07 03 02 01 give 0x01020307.
uint32_t BusType(const FoundDevice& device) {
  const auto& d = device.storageDescriptor;
  return static_cast<uint32_t>(d[28]) | static_cast<uint32_t>(d[29]) << 8 |
         static_cast<uint32_t>(d[30]) << 16 | static_cast<uint32_t>(d[31]) << 24;
}

class SrBackendTest : public testing::BackendFixture<SrBackend> {};

TEST_F(SrBackendTest, EnumeratesBlockDevicesWithAddressAndBus) {
  // The /sys/block entries that are not sr devices must appear neither in the results nor in the
  // count.
  sys.dirs["/sys/block"] = {"loop0", "sda"};
  sys.AddSr("sr1", "../../../16:0:0:0", kSrUsbPath);
  sys.AddSr("sr0", "../../../0:0:0:0", kSrAtaPath);
  // sr2 fails both opens, so it is left out of the results but still counted by CountCdromNodes.
  sys.AddSr("sr2", "../../../2:0:0:0", "", {ENOMEDIUM, ENOMEDIUM});  // will not open
  sys.AddSr("sr3", "", "/sys/devices/virtual/host9/target9:0:0/9:0:0:0/block/sr3",
            {EACCES, 0});                    // read-only, no address
  sys.AddSr("sr4", "../../../4:0:1:0", "");  // path not resolvable

  const std::vector<FoundDevice> found = backend.Enumerate();

  struct Expected {
    const char* root;
    bool addressKnown;
    int16_t host;
    int16_t target;
    uint32_t busType;
  };
  // sr3 has no address but opens read-only, and its virtual host path gives kScsi. sr4's path
  // cannot be resolved, so its bus is kUnknown, yet its address link still parses.
  const Expected expected[] = {
      {"sr0", true, 0, 0, bustype::kAtapi},
      {"sr1", true, 16, 0, bustype::kUsb},
      {"sr3", false, -1, -1, bustype::kScsi},
      {"sr4", true, 4, 1, bustype::kUnknown},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].root);
    EXPECT_EQ(found[i].root, expected[i].root);
    EXPECT_EQ(found[i].path, std::string("/dev/") + expected[i].root);
    EXPECT_EQ(found[i].addressKnown, expected[i].addressKnown);
    EXPECT_EQ(found[i].address.host, expected[i].host);
    EXPECT_EQ(found[i].address.target, expected[i].target);
    EXPECT_EQ(BusType(found[i]), expected[i].busType);
  }
  // All five sr nodes are counted, including sr2, which never opened.
  EXPECT_EQ(backend.CountCdromNodes(), 5);
}

TEST_F(SrBackendTest, OpenFallsBackToReadOnly) {
  constexpr int kRw = O_RDWR | O_NONBLOCK | O_CLOEXEC;
  constexpr int kRo = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  struct Case {
    const char* name;
    FakeLinuxSys::Node node;
    int expectedError;  // 0: opens
    std::vector<int> triedFlags;
  };
  // Only EACCES and EROFS lead to a read-only retry. EBUSY and ENODEV stop after the read-write
  // try. When both tries fail, the read-only errno is reported.
  const Case cases[] = {
      {"read-write", {0, 0}, 0, {kRw}},
      {"no write permission", {EACCES, 0}, 0, {kRw, kRo}},
      {"read-only medium", {EROFS, 0}, 0, {kRw, kRo}},
      {"no permission at all", {EACCES, EACCES}, EACCES, {kRw, kRo}},
      {"busy", {EBUSY, 0}, EBUSY, {kRw}},
      {"gone", {ENODEV, 0}, ENODEV, {kRw}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's fake is shared by the cases, so the recorded opens are cleared each time.
    sys.opens.clear();
    sys.nodes["/dev/sr0"] = c.node;
    FoundDevice device;
    device.path = "/dev/sr0";
    int error = -1;
    auto channel = backend.Open(device, error);
    EXPECT_EQ(channel != nullptr, c.expectedError == 0);
    EXPECT_EQ(error, c.expectedError);
    std::vector<int> tried;
    for (const auto& call : sys.opens) tried.push_back(call.flags);
    EXPECT_EQ(tried, c.triedFlags);
  }
}

TEST_F(SrBackendTest, VendorOpcodeRefusalKeepsEperm) {
  sys.AddSr("sr0", "../../../0:0:0:0", kSrAtaPath);
  // The handler refuses by opcode alone, so the same channel must pass EPERM through for 0xDF and
  // still succeed for the next command.
  sys.sgIo = [](int, sg_io_hdr_t& h) { return h.cmdp[0] == 0xDF ? -EPERM : 0; };
  int error = 0;
  // at(0) throws if enumeration found nothing, instead of reading past an empty list.
  auto channel = backend.Open(backend.Enumerate().at(0), error);
  ASSERT_NE(channel, nullptr);

  const std::array<uint8_t, 12> vendor{0xDF};
  const std::array<uint8_t, 6> testUnitReady{};
  EXPECT_EQ(channel->Execute({vendor, TransferDirection::None}).sysError, EPERM);
  EXPECT_EQ(channel->Execute({testUnitReady, TransferDirection::None}).sysError, 0);
}

// With neither /sys/block nor /dev listed, the count is 0 and nothing is found.
TEST_F(SrBackendTest, CountsNodesFromDevWhenSysfsIsMissing) {
  EXPECT_EQ(backend.CountCdromNodes(), 0);
  EXPECT_TRUE(backend.Enumerate().empty());
  EXPECT_FALSE(backend.Probe());
  sys.dirs["/dev"] = {"sr0", "sr1", "sg0", "sda", "srx"};
  // The /dev fallback counts only "sr" followed by digits: sr0 and sr1 give 2, while sg0, sda and
  // srx are ignored.
  EXPECT_EQ(backend.CountCdromNodes(), 2);
  EXPECT_EQ(backend.Name(), "SR");
}

}  // namespace
}  // namespace dorvex
