/*
 * Runs AtapiDevice over the sg and sr back ends on a fake kernel. The fake has two drives, each
 * reachable as one sg node and one sr node, plus an sg disk that must not be listed. The transport
 * mode picks the back end: Automatic and AspiPreferred list the sg nodes, and Spti lists the sr
 * nodes. Automatic switches to sr when sg can open fewer drives. Each case also checks that drives
 * are sorted by host and that every descriptor is closed once the device is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "drive/atapi_device.h"
#include "drive/transports/sg_backend.h"
#include "drive/transports/sr_backend.h"
#include "fake_linux_sys.h"

namespace dorvex {
namespace {

using testing::FakeLinuxSys;

// Resolved sysfs paths of the two block devices, one below an ata port and one below a usb port.
// The sr bus types checked below differ between them.
constexpr const char* kAtaPath =
    "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sr0";
constexpr const char* kUsbPath =
    "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host17/target17:0:0/17:0:0:0/block/"
    "sr1";

// A machine with two drives, each reachable as an sg and an sr node: an ATAPI one at
// 0:0:0:0 and a USB one at host 17. Every node answers INQUIRY with its own product name and
// refuses other commands with ILLEGAL REQUEST.
class AtapiDeviceOverTransportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nodes are added with host 17 first, so the sort by address is really tested. sg0 has type 0,
    // a disk; the others have type 5, the SCSI type for CD/DVD devices.
    sys->AddSg("sg3", "5\n", "../../../17:0:0:0");
    sys->AddSg("sg0", "0\n", "../../../1:0:0:0");  // a disk
    sys->AddSg("sg1", "5\n", "../../../0:0:0:0");
    sys->AddSr("sr1", "../../../17:0:0:0", kUsbPath);
    sys->AddSr("sr0", "../../../0:0:0:0", kAtaPath);
    // INQUIRY product names by device path, so each node's answer shows which drive it belongs to.
    products_ = {{"/dev/sg1", "ATAPI WRITER"},
                 {"/dev/sr0", "ATAPI WRITER"},
                 {"/dev/sg3", "USB WRITER"},
                 {"/dev/sr1", "USB WRITER"}};
    // Every SG_IO goes to Answer; fdPaths maps the descriptor back to the path it was opened on.
    sys->sgIo = [this](int fd, sg_io_hdr_t& h) { return Answer(fd, h); };
  }

  // Builds a fresh pair of back ends for each AtapiDevice, both working on the same fake.
  Backends Make() {
    Backends backends;
    backends.addressBased = std::make_unique<SgBackend>(*sys);
    backends.handleBased = std::make_unique<SrBackend>(*sys);
    return backends;
  }

  int Answer(int fd, sg_io_hdr_t& h) {
    const std::string path = sys->fdPaths[fd];
    if (h.cmdp[0] == 0x00) return 0;  // TEST UNIT READY
    if (h.cmdp[0] == 0x12 && h.dxfer_direction == SG_DXFER_FROM_DEV) {
      // Standard INQUIRY layout: type 5, the removable bit, and additional length 91, so 5 + 91 =
      // 96 bytes. Vendor sits at 8, product at 16 and revision at 32.
      uint8_t data[96] = {0x05, 0x80, 0x05, 0x32, 91};
      std::memcpy(data + 8, "DORVEX  ", 8);
      // The product is padded with blanks and exactly 16 bytes are copied, so "USB WRITER" becomes
      // "USB WRITER      ".
      const std::string product = products_[path] + std::string(16, ' ');
      std::memcpy(data + 16, product.data(), 16);
      std::memcpy(data + 32, "1.00", 4);
      // At most what was asked for is copied, and the shortfall goes into resid. A 128-byte
      // request gets 96 bytes and a resid of 32.
      const unsigned n = std::min<unsigned>(h.dxfer_len, sizeof data);
      std::memcpy(h.dxferp, data, n);
      h.resid = static_cast<int>(h.dxfer_len - n);
      return 0;
    }
    // Any other command gets fixed-format sense 0x70 with key 05, ASC 20 and ASCQ 00.
    const uint8_t sense[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00};
    // The sense is cut to the caller's buffer, and sb_len_wr reports how much was written.
    std::memcpy(h.sbp, sense, std::min<size_t>(sizeof sense, h.mx_sb_len));
    h.sb_len_wr = static_cast<unsigned char>(std::min<size_t>(sizeof sense, h.mx_sb_len));
    // CHECK CONDITION; masked_status holds the same status shifted right by one, 0x02 >> 1 = 0x01.
    h.status = 0x02;
    h.masked_status = 0x01;
    h.driver_status = 0x08;
    return 0;
  }

  std::unique_ptr<FakeLinuxSys> sys = std::make_unique<FakeLinuxSys>();
  std::map<std::string, std::string> products_;
};

TEST_F(AtapiDeviceOverTransportsTest, DriveListOnEachTransport) {
  // The sg back end reports bus type 0 for both drives. The sr back end reports 2 for the ata
  // drive and 7 for the usb drive.
  struct Case {
    TransportMode mode;
    const char* driver;
    const char* roots[2];
    uint32_t busTypes[2];
  };
  const Case cases[] = {
      {TransportMode::Automatic, "SG", {"sg1", "sg3"}, {0, 0}},
      {TransportMode::AspiPreferred, "SG", {"sg1", "sg3"}, {0, 0}},
      {TransportMode::Spti, "SR", {"sr0", "sr1"}, {2, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    {
      AtapiDevice device(c.mode, Make());
      EXPECT_EQ(device.DriverName(), c.driver);
      ASSERT_EQ(device.DriveCount(), 2);
      for (size_t i = 0; i < 2; ++i) {
        const DriveRecord* drive = device.DriveAt(i);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->root, c.roots[i]);
        EXPECT_EQ(drive->BusType(), c.busTypes[i]);
      }
      // Sorted by address: host 0 before host 17.
      EXPECT_EQ(device.DriveAt(0)->address.host, 0);
      EXPECT_EQ(device.DriveAt(1)->address.host, 17);
      EXPECT_EQ(device.DriveAt(0)->product, "ATAPI WRITER    ");
      EXPECT_EQ(device.DriveAt(1)->product, "USB WRITER      ");

      ASSERT_TRUE(device.SelectDrive(1));
      EXPECT_TRUE(device.TestUnitReady());
    }
    // Destroying the device must close every descriptor it opened, each exactly once.
    EXPECT_TRUE(sys->openFds.empty());
    EXPECT_EQ(sys->badCloses, 0);
  }
}

TEST_F(AtapiDeviceOverTransportsTest, AutomaticModeTakesBlockDevicesWhenSgSeesFewer) {
  // Both opens of sg3 fail with EACCES, so sg sees one drive where sr sees two, and Automatic
  // takes SR.
  sys->nodes["/dev/sg3"] = {EACCES, EACCES};
  AtapiDevice device(TransportMode::Automatic, Make());
  EXPECT_EQ(device.DriverName(), "SR");
  EXPECT_EQ(device.DriveCount(), 2);
}

}  // namespace
}  // namespace dorvex
