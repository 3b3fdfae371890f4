/*
 * Tests the pure helpers the Linux backends share: parsing a bus address from a device link,
 * choosing a bus type from a resolved sysfs path, the byte layout of the storage descriptor,
 * filtering and sorting numbered node names, and parsing the device-type attribute. Each test
 * checks its cases directly, with no fake system.
 */
#include "drive/transports/sysfs_nodes.h"

#include <gtest/gtest.h>

namespace dorvex {
namespace {

TEST(SysfsNodesTest, BusAddressFromDeviceLink) {
  struct Case {
    const char* link;
    bool valid;
    BusAddress address;
  };
  // Only the last path component is parsed, with or without a trailing slash. It must hold exactly
  // four unsigned decimal fields. The host may reach 32767, the int16_t limit, and 4294967296
  // (2^32) is refused. Signs, letters and trailing characters are refused too.
  const Case cases[] = {
      {"../../../0:0:0:0", true, {0, 0, 0, 0}},
      {"../../../17:0:3:1", true, {17, 0, 3, 1}},
      {"../../../255:1:15:7", true, {255, 1, 15, 7}},
      {"/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0", true, {1, 0, 0, 0}},
      {"2:0:1:0/", true, {2, 0, 1, 0}},
      {"32767:0:0:0", true, {32767, 0, 0, 0}},
      {"32768:0:0:0", false, {}},  // does not fit the drive list
      {"0:0:0:4294967296", false, {}},
      {"", false, {}},
      {"../../../host0", false, {}},
      {"../../../0:0:0", false, {}},
      {"../../../0:0:0:", false, {}},
      {"../../../0:0:0:0:0", false, {}},
      {"../../../-1:0:0:0", false, {}},
      {"../../../+1:0:0:0", false, {}},
      {"../../../a:b:c:d", false, {}},
      {"../../../0:0:0:0x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const auto address = ParseBusAddress(c.link);
    ASSERT_EQ(address.has_value(), c.valid);
    // Invalid cases carry no address to compare.
    if (!c.valid) continue;
    EXPECT_EQ(address->host, c.address.host);
    EXPECT_EQ(address->path, c.address.path);
    EXPECT_EQ(address->target, c.address.target);
    EXPECT_EQ(address->lun, c.address.lun);
  }
}

TEST(SysfsNodesTest, BusTypeFromResolvedPath) {
  struct Case {
    const char* path;
    uint32_t busType;
  };
  // The bus is chosen from path components: ata gives ATAPI, usb gives USB, fw or firewire gives
  // IEEE 1394, a plain PCI host gives SCSI, and an empty path gives unknown.
  const Case cases[] = {
      {"/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sr0",
       bustype::kAtapi},
      {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/"
       "sr1",
       bustype::kUsb},
      {"/sys/devices/pci0000:00/0000:00:1e.0/0000:05:00.0/fw0/fw0.0/host5/target5:0:0/5:0:0:0/"
       "block/sr2",
       bustype::kIeee1394},
      {"/sys/devices/firewire/host7/target7:0:0/7:0:0:0/block/sr3", bustype::kIeee1394},
      {"/sys/devices/pci0000:00/0000:00:10.0/host2/target2:0:1/2:0:1:0/block/sr4", bustype::kScsi},
      {"", bustype::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BusTypeFromSysfsPath(c.path), c.busType);
  }
}

TEST(SysfsNodesTest, StorageDescriptorHoldsBusTypeLittleEndian) {
  // The four bytes of 0x01020307 are all different, so byte order is visible: 0x07 lands at offset
  // 28.
  const auto bytes = MakeStorageDescriptor(0x01020307);
  EXPECT_EQ(bytes[28], 0x07);
  EXPECT_EQ(bytes[29], 0x03);
  EXPECT_EQ(bytes[30], 0x02);
  EXPECT_EQ(bytes[31], 0x01);
  EXPECT_EQ(bytes[0], 40);  // version
  EXPECT_EQ(bytes[8], 5);   // CD/DVD
  EXPECT_EQ(bytes[10], 1);  // removable
}

TEST(SysfsNodesTest, NumberedNodesInNumericOrder) {
  // "sg" alone, "sgx" and "sg1a" are dropped. The rest sort by number, so sg10 comes after sg2,
  // and other prefixes are ignored.
  const std::vector<std::string> names = {"sg10", "sda",  "sg2", "sg", "sgx",
                                          "sg1",  "sg1a", "sr0", "sg0"};
  EXPECT_EQ(NumberedNodes(names, "sg"), (std::vector<std::string>{"sg0", "sg1", "sg2", "sg10"}));
  EXPECT_EQ(NumberedNodes(names, "sr"), (std::vector<std::string>{"sr0"}));
}

TEST(SysfsNodesTest, DeviceTypeAttribute) {
  // A trailing newline is accepted. An empty value, a non-numeric value and 50 all give nullopt.
  EXPECT_EQ(ParseDeviceType("5\n"), 5);
  EXPECT_EQ(ParseDeviceType("0"), 0);
  EXPECT_EQ(ParseDeviceType(""), std::nullopt);
  EXPECT_EQ(ParseDeviceType("five\n"), std::nullopt);
  EXPECT_EQ(ParseDeviceType("50\n"), std::nullopt);
}

}  // namespace
}  // namespace dorvex
