// The CD-ROM layer's ioctls and reads of the block nodes.
#include <gtest/gtest.h>

#include "preload_env.h"

namespace dorvex::preload_test {
namespace {

constexpr char kCdromDrives[] =
    "/dev/sr0=cd-r,/dev/sr1=cd-multisession,/dev/sr2=dvd+r-dl,/dev/sr3=empty,/dev/sr4=dvd-rom,"
    "/dev/sg5=cd-r";

TEST(Cdrom, IoctlsAnswerAsTheKernelDoes) {
  const struct {
    const char* node;
    std::vector<std::string> request;
    const char* expected;
  } cases[] = {
      {"/dev/sr0", {"drive-status"}, "drive-status=4"},  // CDS_DISC_OK
      {"/dev/sr3", {"drive-status"}, "drive-status=1"},  // CDS_NO_DISC
      {"/dev/sr0", {"disc-status"}, "disc-status=101"},  // CDS_DATA_1
      {"/dev/sr3", {"disc-status"}, "disc-status=1"},    // CDS_NO_DISC
      {"/dev/sr0", {"tochdr"}, "first=1 last=1"},
      {"/dev/sr1", {"tochdr"}, "first=1 last=2"},
      {"/dev/sr3", {"tochdr"}, "tochdr=ENOMEDIUM"},
      {"/dev/sr1", {"tocentry", "2", "lba"}, "ctrl=4 adr=1 datamode=1 lba=31500"},
      {"/dev/sr1", {"tocentry", "2", "msf"}, "ctrl=4 adr=1 datamode=1 msf=07:02:00"},
      {"/dev/sr0", {"tocentry", "0xAA", "lba"}, "ctrl=4 adr=1 datamode=1 lba=330000"},
      {"/dev/sr1", {"multisession", "lba"}, "xa=1 lba=31500"},
      {"/dev/sr1", {"multisession", "msf"}, "xa=1 msf=07:02:00"},
      {"/dev/sr0", {"multisession", "lba"}, "xa=0 lba=0"},
      {"/dev/sr2",
       {"dvd-physical", "0"},
       "book=14 version=1 layers=2 path=1 start=30000 end=fa58ff end_l0=22d7ff"},
      {"/dev/sr2", {"dvd-physical", "4"}, "dvd-physical=EINVAL"},
      {"/dev/sr0", {"dvd-physical", "0"}, "dvd-physical=EIO"},
      {"/dev/sr4", {"copyright"}, "cpst=1 rmi=fd"},
      // CDROM_SEND_PACKET: INQUIRY, and a READ(10) past the end with its sense.
      {"/dev/sr0",
       {"packet", "8", "12", "00", "00", "00", "08", "00"},
       "rc=0 stat=0 sense=0/00/00 data=058000325b000000"},
      {"/dev/sr0",
       {"packet", "2048", "28", "00", "00", "10", "00", "00", "00", "00", "01", "00"},
       "rc=EIO stat=-5 sense=5/21/00"},
      {"/dev/sg5", {"tochdr"}, "tochdr=ENOTTY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.request[0]);
    std::vector<std::string> args{"cdrom", c.node};
    args.insert(args.end(), c.request.begin(), c.request.end());
    const ChildResult r = Probe(kCdromDrives, args);
    EXPECT_EQ(r.out.substr(0, std::string(c.expected).size()), c.expected) << r.out << r.err;
  }
}

TEST(Cdrom, BlockNodesReadTheDiscIn2048ByteBlocks) {
  const struct {
    const char* node;
    const char* offset;
    const char* length;
    const char* expected;
  } cases[] = {
      // Bytes 0-3 of each block are its LBA; a read may start and end inside blocks.
      {"/dev/sr0", "0", "4096", "n=4096 position=4096 pread_same=1 size=675840000 head=00000000"},
      {"/dev/sr0", "2048", "100", "n=100 position=2148 pread_same=1 size=675840000 head=00000001"},
      {"/dev/sr0", "409602", "6000",
       "n=6000 position=415602 pread_same=1 size=675840000 head=00c8"},
      // The last bytes of the disc, and past its end.
      {"/dev/sr0", "675839000", "4096", "n=1000 position=675840000 pread_same=1 size=675840000"},
      {"/dev/sr0", "675840000", "10", "n=0 position=675840000 pread_same=1 size=675840000"},
      {"/dev/sr2", "8191997952", "2048",
       "n=2048 position=8192000000 pread_same=1 size=8192000000 head=003d08ff"},
      {"/dev/sg5", "0", "16", "lseek=ESPIPE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " at " + c.offset);
    const ChildResult r = Probe(kCdromDrives, {"read", c.node, c.offset, c.length});
    EXPECT_EQ(r.out.substr(0, std::string(c.expected).size()), c.expected) << r.out << r.err;
  }
}

// A negative pread offset is EINVAL as the kernel gives it; seeks that would pass the largest
// offset fail with EINVAL and leave the position where it was.
TEST(Cdrom, OffsetsAtTheEdgesOfTheirRange) {
  const ChildResult r = Probe(kCdromDrives, {"bounds", "/dev/sr0"});
  EXPECT_EQ(r.out,
            "pread_negative=EINVAL pread_far=0 seek_cur=EINVAL seek_end=EINVAL "
            "position=4096\n")
      << r.err;
}

}  // namespace
}  // namespace dorvex::preload_test
