// The CD-ROM layer's control ioctls and the block layer's size, as programs that burn and
// read see them through the preload library.
#include <gtest/gtest.h>

#include "burning_env.h"

namespace dorvex::burning_test {
namespace {

TEST(CdromControl, IoctlsAnswerAsTheCdromDriverDoes) {
  const ChildResult r = WithDrives(DORVEX_WRITE_PROBE, "/dev/sr0=cd-r", {"/dev/sr0", "ioctls"});
  EXPECT_EQ(r.out,
            // Tray, lock, speed, multisession, MCN, media change, audio, reset, status, packets,
            // CD-R/RW, DVD, DVD-R: no changer, no DVD-RAM, no Mount Rainier.
            "capability=1fbef\n"
            // The disc was in from the start: no change to report.
            "media-changed=0\n"
            "media-changed=0\n"
            "select-speed=0\n"
            "lock=0\n"
            "eject-locked=EBUSY\n"
            "unlock=0\n"
            // The disc has no catalogue number.
            "mcn=''\n"
            "subchannel=track 1 index 1 ctrl 4 abs 0\n"
            "last-written=329999\n"
            "size64=675840000\n"
            "sector=2048\n"
            "eject=0\n"
            "status=2\n"  // CDS_TRAY_OPEN
            "close=0\n")
      << r.err;
}

TEST(CdromControl, SysfsSizeOfTheDisc) {
  REQUIRE_TOOL(lsblk, "lsblk");
  const ChildResult r =
      WithDrives(lsblk, "/dev/sr0=dvd+r", {"-b", "-n", "-r", "-o", "NAME,SIZE,TYPE", "/dev/sr0"});
  EXPECT_EQ(r.out, "sr0 4096000000 rom\n") << r.err;
  const ChildResult cat = WithDrives("/bin/cat", "/dev/sr0=cd-r", {"/sys/block/sr0/size"});
  EXPECT_EQ(cat.out, "1320000\n") << cat.err;
}

}  // namespace
}  // namespace dorvex::burning_test
