// The nodes and the sysfs view as any program sees them through the C library.
#include <gtest/gtest.h>

#include "preload_env.h"

namespace dorvex::preload_test {
namespace {

constexpr char kNodeDrives[] = "/dev/sr0+/dev/sg0=cd-r,/dev/sr1+/dev/sg1=dvd-rom:dvd-r";
// This is the first drive's sysfs folder. Hosts start at 3 here, so the second drive sits at
// 4:0:0:0.
constexpr char kDevice0[] = "/sys/devices/platform/dorvex-vdrive/ata4/host3/target3:0:0/3:0:0:0";

// Each probe prints the file type, rdev as major:minor, and the permission bits in octal. sr nodes
// are block devices of major 11 and sg nodes are character devices of major 21, with the node
// number as minor.
TEST(Nodes, StatReportsBlockAndCharacterDevices) {
  const struct {
    const char* call;
    const char* path;
    const char* expected;
  } cases[] = {
      {"stat", "/dev/sr0", "type=blk rdev=11:0 mode=660"},
      {"lstat", "/dev/sr1", "type=blk rdev=11:1 mode=660"},
      {"statx", "/dev/sg1", "type=chr rdev=21:1 mode=660"},
      {"fstat", "/dev/sg0", "type=chr rdev=21:0 mode=660"},
      {"fstat", "/dev/sr1", "type=blk rdev=11:1 mode=660"},
      {"stat", "/dev/../dev/sg0", "type=chr rdev=21:0 mode=660"},
      {"stat", "/sys/class/scsi_generic", "type=dir rdev=0:0 mode=755"},
      {"lstat", "/sys/block/sr0", "type=lnk rdev=0:0 mode=777"},
      {"stat", "/sys/block/sr0", "type=dir rdev=0:0 mode=755"},
      {"stat", "/sys/block/sr0/device/vendor", "type=reg rdev=0:0 mode=444"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.path);
    const ChildResult r = Probe(kNodeDrives, {c.call, c.path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.expected) + "\n");
  }
  // Paths that are not configured stay what they are.
  EXPECT_EQ(Probe(kNodeDrives, {"stat", "/dev/sr2"}).out, "stat=ENOENT\n");
  // A path below a node fails as it would below any non-folder. /dev/null goes to the real system
  // and keeps its own 1:3.
  EXPECT_EQ(Probe(kNodeDrives, {"stat", "/dev/sr0/x"}).out, "stat=ENOTDIR\n");
  EXPECT_EQ(Probe(kNodeDrives, {"stat", "/dev/null"}).out, "type=chr rdev=1:3 mode=666\n");
  // With an empty drive list nothing is added, so /dev/sr0 does not exist.
  EXPECT_EQ(Probe("", {"stat", "/dev/sr0"}).out, "stat=ENOENT\n");
}

// Link texts are relative to where the link really sits, such as the device folder's
// scsi_generic/sg0 or block/sr1, so three "../" lead back to the device. The generic link ties sr0
// to sg0.
TEST(Nodes, SysfsLinksNameTheAddressAndJoinSrAndSg) {
  const struct {
    const char* call;
    const char* path;
    std::string expected;
  } cases[] = {
      {"readlink", "/sys/class/scsi_generic/sg0/device", "target=../../../3:0:0:0"},
      {"readlink", "/sys/block/sr1/device", "target=../../../4:0:0:0"},
      {"readlink", "/sys/block/sr0",
       "target=../devices/platform/dorvex-vdrive/ata4/host3/target3:0:0/3:0:0:0/block/sr0"},
      {"readlink", "/sys/block/sr0/device/generic", "target=scsi_generic/sg0"},
      {"realpath", "/sys/block/sr0", std::string("path=") + kDevice0 + "/block/sr0"},
      {"realpath", "/sys/class/scsi_generic/sg0/device/block/sr0/device/generic",
       std::string("path=") + kDevice0 + "/scsi_generic/sg0"},
      {"realpath", "/dev/sg1", "path=/dev/sg1"},
      {"cat", "/sys/class/scsi_generic/sg0/device/type", "text=[5\n]"},
      {"cat", "/sys/class/scsi_generic/sg1/device/vendor", "text=[VIRTUAL \n]"},
      {"fopen", "/sys/block/sr1/device/model", "text=[DVD-ROM VD-1650 \n]"},
      {"fopen", "/sys/block/sr0/device/rev", "text=[VS0A\n]"},
      {"cat", "/sys/dev/block/11:1/dev", "text=[11:1\n]"},
      {"cat", "/sys/dev/char/21:0/dev", "text=[21:0\n]"},
      {"access", "/dev/sg0 w", "access=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.path);
    // A blank in the case's path splits off a second probe argument, such as the access mode "w"
    // in "/dev/sg0 w".
    std::vector<std::string> args{c.call};
    std::string path = c.path;
    const size_t blank = path.find(' ');
    args.push_back(path.substr(0, blank));
    if (blank != std::string::npos) args.push_back(path.substr(blank + 1));
    const ChildResult r = Probe(kNodeDrives, args);
    // The cat and fopen cases wrap the text in brackets, so padding blanks and the final newline
    // are compared too.
    EXPECT_EQ(r.out, c.expected + "\n") << r.err;
  }
  // Attribute files are read-only, so a write check fails here even though the sg node above
  // allowed one.
  EXPECT_EQ(Probe(kNodeDrives, {"access", "/sys/block/sr0/device/type", "w"}).out,
            "access=EACCES\n");
  // A device node is not a link, so readlink fails with EINVAL.
  EXPECT_EQ(Probe(kNodeDrives, {"readlink", "/dev/sr0"}).out, "readlink=EINVAL\n");
}

TEST(Nodes, FoldersListTheirEntries) {
  // d_type: 2 character device, 4 folder, 6 block device, 8 file, 10 link.
  ChildResult r = Probe(kNodeDrives, {"list", "/sys/class/scsi_generic"});
  EXPECT_EQ(r.out, "entry=sg0:10\nentry=sg1:10\n");
  // A trailing slash on the folder changes nothing.
  r = Probe(kNodeDrives, {"list-fd", "/sys/class/scsi_generic/sg1/"});
  EXPECT_EQ(r.out, "entry=dev:8\nentry=device:10\nentry=uevent:8\n");
  // The device folder holds more entries than these, so only runs of them are looked for.
  r = Probe(kNodeDrives, {"scandir", "/sys/block/sr0/device/"});
  EXPECT_NE(r.out.find("entry=block\nentry=device_blocked\nentry=generic\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("entry=rev\nentry=scsi_generic\nentry=state\nentry=type\n"),
            std::string::npos);
  // A real folder keeps its own entries and gains the virtual ones.
  r = Probe(kNodeDrives, {"list", "/dev"});
  // /dev/null shows that the real entries remain beside the added sg (2) and sr (6) nodes.
  EXPECT_NE(r.out.find("entry=null:2\n"), std::string::npos);
  EXPECT_NE(r.out.find("entry=sg0:2\nentry=sg1:2\n"), std::string::npos);
  EXPECT_NE(r.out.find("entry=sr0:6\nentry=sr1:6\n"), std::string::npos);
  r = Probe(kNodeDrives, {"glob", "/dev/s[gr]*"});
  EXPECT_EQ(r.out, "match=/dev/sg0\nmatch=/dev/sg1\nmatch=/dev/sr0\nmatch=/dev/sr1\n");
  r = Probe(kNodeDrives, {"glob", "/sys/class/scsi_generic/sg*/device/type"});
  EXPECT_EQ(r.out,
            "match=/sys/class/scsi_generic/sg0/device/type\n"
            "match=/sys/class/scsi_generic/sg1/device/type\n");
  EXPECT_EQ(Probe(kNodeDrives, {"list", "/dev/sr0"}).out, "opendir=ENOTDIR\n");
}

// Flags print in hex: 802 is O_NONBLOCK (800) with O_RDWR (2), and 0 is read-only.
TEST(Nodes, OpeningFollowsTheCdromLayer) {
  const struct {
    const char* drives;
    const char* path;
    std::vector<std::string> flags;
    const char* expected;
  } cases[] = {
      {kNodeDrives, "/dev/sr0", {"ro"}, "open=ok flags=0"},
      {kNodeDrives, "/dev/sr0", {"rw", "nonblock"}, "open=ok flags=802"},
      // Writing to a CD/DVD block device needs O_NONBLOCK (it is not random-writable).
      {kNodeDrives, "/dev/sr0", {"rw"}, "open=EROFS"},
      {"/dev/sr0=empty", "/dev/sr0", {"ro"}, "open=ENOMEDIUM"},
      {"/dev/sr0=empty", "/dev/sr0", {"ro", "nonblock"}, "open=ok flags=800"},
      {kNodeDrives, "/dev/sg0", {"rw"}, "open=ok flags=2"},
      {kNodeDrives, "/dev/sg0", {"ro", "directory"}, "open=ENOTDIR"},
      {kNodeDrives, "/sys/block/sr0/device/type", {"rw"}, "open=EACCES"},
      // A SPEC that makes no drive: the node has no device behind it.
      {"/dev/sg0=dvd+q", "/dev/sg0", {"rw"}, "open=ENXIO"},
  };
  // These rules apply to sr only. An empty drive opens only with O_NONBLOCK, while sg0 opens
  // read-write without it.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.drives) + " " + c.path);
    std::vector<std::string> args{"open", c.path};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const ChildResult r = Probe(c.drives, args);
    EXPECT_EQ(r.out, std::string(c.expected) + "\n") << r.err;
  }
  // The bad SPEC is reported on stderr with the library's prefix.
  const ChildResult bad = Probe("/dev/sg0=dvd+q", {"open", "/dev/sg0", "rw"});
  EXPECT_NE(bad.err.find("dorvex-vdrive: cannot make a drive of 'dvd+q': unknown virtual drive"),
            std::string::npos)
      << bad.err;
  // A malformed DORVEX_VDRIVE makes no nodes at all: /dev/sg0 is not found, and the parse error is
  // printed.
  const ChildResult malformed = Probe("/dev/sg0", {"stat", "/dev/sg0"});
  EXPECT_EQ(malformed.out, "stat=ENOENT\n");
  EXPECT_NE(malformed.err.find("dorvex-vdrive: DORVEX_VDRIVE: '/dev/sg0': expected PATH=SPEC"),
            std::string::npos)
      << malformed.err;
}

}  // namespace
}  // namespace dorvex::preload_test
