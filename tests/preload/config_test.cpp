// DORVEX_VDRIVE parsing, the file tree the drives add, and the kernel's command filter.
#include <gtest/gtest.h>

#include <cerrno>

#include "virtual/preload/command_filter.h"
#include "virtual/preload/preload_config.h"
#include "virtual/preload/virtual_tree.h"

namespace dorvex::vdrive::preload {
namespace {

// Hosts count up from the given 2, one per drive (2, then 3), and node numbers come from the
// names, so /dev/sr1 gives block number 1 and /dev/sg4 gives generic number 4.
TEST(DriveList, ReadsPathsSpecsAndNumbers) {
  std::vector<DriveConfig> drives;
  std::string error;
  // The blanks around the entries are part of the input, and the specs and paths checked below
  // come out trimmed.
  ASSERT_TRUE(ParseDriveList(
      " /dev/sr0+/dev/sg0=dvd+r-dl , /dev/sr1=writer:cd-r-blank,/dev/cdrom+/dev/sg4=./p.json", 2,
      drives, error))
      << error;
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].spec, "dvd+r-dl");
  EXPECT_EQ(drives[0].blockPaths, std::vector<std::string>{"/dev/sr0"});
  EXPECT_EQ(drives[0].genericPaths, std::vector<std::string>{"/dev/sg0"});
  EXPECT_EQ(drives[0].host, 2);
  EXPECT_EQ(drives[1].spec, "writer:cd-r-blank");
  EXPECT_EQ(drives[1].blockNumber, 1u);
  EXPECT_FALSE(drives[1].genericNumber);
  EXPECT_EQ(drives[1].host, 3);
  // A block node by another name takes the first sr number left.
  EXPECT_EQ(drives[2].blockPaths, std::vector<std::string>{"/dev/cdrom"});
  // /dev/sr0 and /dev/sr1 are already held by the first two drives, so /dev/cdrom gets 2.
  EXPECT_EQ(drives[2].blockNumber, 2u);
  EXPECT_EQ(drives[2].genericNumber, 4u);
  EXPECT_EQ(drives[2].spec, "./p.json");
}

// Errors are matched by substring, so each full message may say more than its fragment.
TEST(DriveList, RefusesWhatCannotBeMeant) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"/dev/sr0", "expected PATH=SPEC"},
      {"/dev/sr0=", "no SPEC"},
      {"dev/sr0=cd-r", "must be absolute"},
      {"/dev/sr0+=cd-r", "must be absolute"},
      {"/dev/sr0=cd-r,/dev/sr0=dvd-r", "given twice"},
      {"/dev/sr0=cd-r,/x/sr0=dvd-r", "sr0 is given to two drives"},
      {"/dev/sg1+/dev/sg2=cd-r", "one generic node number"},
      {"/dev/sr1+/dev/sr2=cd-r", "one block node number"},
      {"/=cd-r", "cannot be a node"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<DriveConfig> drives;
    std::string error;
    EXPECT_FALSE(ParseDriveList(c.text, 0, drives, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::vector<DriveConfig> drives;
  std::string error;
  // Text of only blanks and commas is accepted and makes no drive.
  EXPECT_TRUE(ParseDriveList(" , ", 0, drives, error));
  EXPECT_TRUE(drives.empty());
}

TEST(DriveList, RawIoSettings) {
  // An unset variable (null) and an unknown word both leave the choice to the process's
  // capabilities.
  EXPECT_EQ(ParseRawIo(nullptr), RawIo::FromCapabilities);
  EXPECT_EQ(ParseRawIo("1"), RawIo::Allow);
  EXPECT_EQ(ParseRawIo("allow"), RawIo::Allow);
  EXPECT_EQ(ParseRawIo("0"), RawIo::Refuse);
  EXPECT_EQ(ParseRawIo("refuse"), RawIo::Refuse);
  EXPECT_EQ(ParseRawIo("maybe"), RawIo::FromCapabilities);
}

TEST(Paths, LexicalFormsAndNodeNumbers) {
  // Normalising works on the text alone: ".." never climbs above "/", and a trailing slash is
  // dropped.
  EXPECT_EQ(LexicallyNormal("/dev//./sr0"), "/dev/sr0");
  EXPECT_EQ(LexicallyNormal("/sys/block/../class/"), "/sys/class");
  EXPECT_EQ(LexicallyNormal("/../.."), "/");
  EXPECT_EQ(NodeNumber("/dev/sg12", "sg"), 12u);
  EXPECT_FALSE(NodeNumber("/dev/sg", "sg"));
  EXPECT_FALSE(NodeNumber("/dev/sg1a", "sg"));
  EXPECT_FALSE(NodeNumber("/dev/sr0", "sg"));
}

// Drives count from host 4: the cd-r is on host 4 with sr0 and sg1, and the dvd-r is on host 5
// with sr2 only.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ParseDriveList("/dev/sr0+/dev/sg1=cd-r,/dev/sr2=dvd-r", 4, drives_, error));
    ASSERT_TRUE(tree_.Build(drives_, error)) << error;
  }
  std::vector<DriveConfig> drives_;
  VirtualTree tree_;
};

TEST_F(TreeTest, SysfsLinksLeadToTheScsiDevice) {
  const std::string device = VirtualTree::DeviceFolder(4);
  // For host 4 the ata folder is numbered one higher, ata5.
  EXPECT_EQ(device, "/sys/devices/platform/dorvex-vdrive/ata5/host4/target4:0:0/4:0:0:0");
  // With follow false a final link is returned as the link, but links inside the path are still
  // followed, and a trailing slash, as in ".../device/", still leads to the folder.
  const struct {
    const char* path;
    bool follow;
    std::string canonical;
    EntryKind kind;
  } cases[] = {
      {"/sys/class/scsi_generic/sg1", true, device + "/scsi_generic/sg1", EntryKind::Dir},
      {"/sys/class/scsi_generic/sg1", false, "/sys/class/scsi_generic/sg1", EntryKind::Link},
      {"/sys/class/scsi_generic/sg1/device/type", true, device + "/type", EntryKind::File},
      {"/sys/block/sr0/device/generic/dev", true, device + "/scsi_generic/sg1/dev",
       EntryKind::File},
      {"/sys/block/sr0/../sr0/device/", false, device, EntryKind::Dir},
      {"/sys/dev/block/11:2", true, VirtualTree::DeviceFolder(5) + "/block/sr2", EntryKind::Dir},
      {"/sys/bus/scsi/devices/5:0:0:0/vendor", true, VirtualTree::DeviceFolder(5) + "/vendor",
       EntryKind::File},
      {"/dev/./sg1", true, "/dev/sg1", EntryKind::Device},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto r = tree_.Resolve(c.path, c.follow);
    ASSERT_NE(r.entry, nullptr);
    EXPECT_EQ(r.path, c.canonical);
    EXPECT_EQ(r.entry->kind, c.kind);
  }
  // The link is relative: substr(5) drops "/sys/", and "../" climbs from /sys/block back to /sys.
  EXPECT_EQ(tree_.Find("/sys/block/sr0")->text, "../" + device.substr(5) + "/block/sr0");
  // Type 5 is the SCSI peripheral type of a CD/DVD device. The dev files give major:minor, 11 for
  // sr and 21 for sg, with the node number as minor.
  EXPECT_EQ(tree_.Find(device + "/type")->text, "5\n");
  EXPECT_EQ(tree_.Find(device + "/block/sr0/dev")->text, "11:0\n");
  EXPECT_EQ(tree_.Find(device + "/scsi_generic/sg1/dev")->text, "21:1\n");
  // The second drive has no generic node: no sg link, no generic folder.
  EXPECT_EQ(tree_.Find(VirtualTree::DeviceFolder(5) + "/generic"), nullptr);
}

TEST_F(TreeTest, WhatIsNotTheTreesGoesToTheFileSystem) {
  // Only paths under /dev or /sys, doubled slashes and all, can be virtual; everything else goes
  // straight to the real file system.
  EXPECT_FALSE(tree_.MightContain("/tmp/x"));
  EXPECT_FALSE(tree_.MightContain("/proc/self/fd"));
  EXPECT_TRUE(tree_.MightContain("/dev/null"));
  EXPECT_TRUE(tree_.MightContain("//sys/block"));
  // Within those roots, a path the tree lacks resolves to no entry and is left to the real system.
  EXPECT_EQ(tree_.Resolve("/dev/null", true).entry, nullptr);
  EXPECT_EQ(tree_.Resolve("/sys/class/net", true).entry, nullptr);
  // Below a node, or a file asked for as a folder: not a directory.
  EXPECT_EQ(tree_.Resolve("/dev/sr0/x", true).error, ENOTDIR);
  EXPECT_EQ(tree_.Resolve("/dev/sr0/", true).error, ENOTDIR);
  // Folders the tree adds to list their entries.
  const Entry* dev = tree_.Find("/dev");
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->children, (std::set<std::string>{"sg1", "sr0", "sr2"}));
}

// The second argument is whether the node is writable. Reads pass on either kind of node,
// state-changing commands need a writable one, and vendor commands and WRITE BUFFER pass on
// neither.
TEST(CommandFilter, ReadingPassesWritingNeedsAWritableNodeVendorNever) {
  const struct {
    uint8_t opcode;
    bool readOnly;
    bool readWrite;
  } cases[] = {
      {0x12, true, true},    // INQUIRY
      {0x28, true, true},    // READ(10)
      {0x46, true, true},    // GET CONFIGURATION
      {0xAD, true, true},    // READ DVD STRUCTURE
      {0x2A, false, true},   // WRITE(10)
      {0x55, false, true},   // MODE SELECT(10)
      {0xBB, false, true},   // SET CD SPEED
      {0xDF, false, false},  // vendor
      {0xF3, false, false},  // vendor
      {0x3B, false, false},  // WRITE BUFFER: firmware, never
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.opcode));
    EXPECT_EQ(CommandAllowed(c.opcode, false), c.readOnly);
    EXPECT_EQ(CommandAllowed(c.opcode, true), c.readWrite);
  }
}

}  // namespace
}  // namespace dorvex::vdrive::preload
