// SG_IO and the other ioctls of the SCSI generic driver and the SCSI layer, as the kernel
// answers them on sg and sr nodes.
#include <gtest/gtest.h>

#include "preload_env.h"

namespace dorvex::preload_test {
namespace {

// Every test in this file starts the probe with this same drive spec.
constexpr char kSgIoDrives[] = "/dev/sr0+/dev/sg0=cd-r";

// READ(10) of one block at an LBA given as four hex bytes.
std::vector<std::string> Read10(const std::string& mode, std::vector<std::string> lba,
                                std::vector<std::string> options = {}) {
  // Read10("rw", {"00","10","00","00"}, {"--len","2048"}) gives sgio, the placeholder, rw, --len
  // 2048, then 28 00 00 10 00 00 00 00 01 00: a ten-byte CDB whose transfer length is one block.
  std::vector<std::string> args{"sgio", "", mode};
  args.insert(args.end(), options.begin(), options.end());
  for (const char* b : {"28", "00"}) args.push_back(b);
  args.insert(args.end(), lba.begin(), lba.end());
  for (const char* b : {"00", "00", "01", "00"}) args.push_back(b);
  return args;
}

ChildResult On(const std::string& path, std::vector<std::string> args,
               std::map<std::string, std::string> extra = {}) {
  // The second argument is always overwritten with the node, so callers leave a placeholder there.
  args[1] = path;
  return Probe(kSgIoDrives, args, std::move(extra));
}

TEST(SgIo, AnswersWithTheWholeHeader) {
  // expected is checked as a prefix of the output and contains as a substring anywhere in it. An
  // empty contains is always found, so cases without one check only the prefix.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string expected;  // the start of the probe's line
    std::string contains = {};
  } cases[] = {
      {"INQUIRY",
       {"sgio", "", "rw", "--len", "36", "12", "00", "00", "00", "24", "00"},
       "status=0 masked=0 host=0 driver=0 sb_len_wr=0 resid=0 info=0 duration=0 sense= "
       "data=058000325b000000564952545541"},
      // The drive sends 36 bytes of a 96-byte buffer.
      {"short transfer",
       {"sgio", "", "rw", "--len", "96", "12", "00", "00", "00", "24", "00"},
       "status=0 masked=0 host=0 driver=0 sb_len_wr=0 resid=60 info=0"},
      {"no data",
       {"sgio", "", "ro", "00", "00", "00", "00", "00", "00"},
       "status=0 masked=0 host=0 driver=0 sb_len_wr=0 resid=0 info=0"},
      // Past the end of the disc: CHECK CONDITION with fixed sense 05/21/00.
      {"check condition", Read10("rw", {"00", "10", "00", "00"}, {"--len", "2048"}),
       "status=2 masked=1 host=0 driver=8 sb_len_wr=18 resid=2048 info=1 duration=",
       " sense=700005000000000a00000000210000000000 data=\n"},
      // The sense is cut to what the program has room for.
      {"short sense room", Read10("rw", {"00", "10", "00", "00"}, {"--len", "2048", "--mx", "8"}),
       "status=2 masked=1 host=0 driver=8 sb_len_wr=8 resid=2048 info=1 duration=",
       " sense=700005000000000a data=\n"},
      {"unknown opcode",
       {"sgio", "", "rw", "--none", "c0", "00", "00", "00", "00", "00", "00", "00", "00", "00"},
       "status=2 masked=1 host=0 driver=8 sb_len_wr=18 resid=0 info=1 duration=0 "
       "sense=700005000000000a00000000200000000000"},
  };
  // Each case runs on both nodes and must produce the same line on each.
  for (const char* node : {"/dev/sg0", "/dev/sr0"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(node) + " " + c.what);
      // As a process with CAP_SYS_RAWIO: the unknown opcode would not pass sr otherwise.
      const ChildResult r = On(node, c.args, {{"DORVEX_VDRIVE_RAWIO", "1"}});
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      // The prefixes of the read cases stop at "duration=", whose value varies, and their sense
      // and data are checked through contains.
      EXPECT_EQ(r.out.substr(0, c.expected.size()), c.expected) << r.out;
      EXPECT_NE(r.out.find(c.contains), std::string::npos) << r.out;
    }
  }
}

TEST(SgIo, DurationIsTheDrivesOwnTime) {
  // A read at the far end of the disc seeks across it first.
  const ChildResult far = On("/dev/sg0", Read10("rw", {"00", "04", "00", "00"}, {"--len", "2048"}));
  ASSERT_EQ(far.exitCode, 0) << far.out;
  const size_t at = far.out.find("duration=");
  ASSERT_NE(at, std::string::npos);
  // at + 9 skips the nine characters of "duration=", and stoi reads the digits that follow.
  EXPECT_GE(std::stoi(far.out.substr(at + 9)), 50) << far.out;
}

TEST(SgIo, ScatteredBuffersHoldTheSameData) {
  const ChildResult whole =
      On("/dev/sg0", Read10("rw", {"00", "00", "01", "00"}, {"--len", "2048"}));
  const ChildResult pieces =
      On("/dev/sg0", Read10("rw", {"00", "00", "01", "00"}, {"--len", "2048", "--iovec", "3"}));
  ASSERT_EQ(whole.exitCode, 0);
  // The entire line must match, status, resid, duration and data included, so scattering may
  // change nothing the program sees.
  EXPECT_EQ(pieces.out, whole.out);
  // Bytes 0-3 of a block are its LBA.
  EXPECT_NE(whole.out.find("data=00000100"), std::string::npos) << whole.out;
}

TEST(SgIo, RefusesWhatTheKernelRefuses) {
  const struct {
    const char* node;
    std::vector<std::string> options;
    const char* expected;
  } cases[] = {
      {"/dev/sg0", {"--iid", "Q"}, "sgio=ENOSYS"},
      {"/dev/sr0", {"--iid", "Q"}, "sgio=EINVAL"},
  };
  // The whole output is compared, so the error line must be the only thing printed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    std::vector<std::string> args{"sgio", "", "rw"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    for (const char* b : {"00", "00", "00", "00", "00", "00"}) args.push_back(b);
    EXPECT_EQ(On(c.node, args).out, std::string(c.expected) + "\n");
  }
  // A CDB shorter than six bytes.
  EXPECT_EQ(On("/dev/sg0", {"sgio", "", "rw", "00", "00"}).out, "sgio=EMSGSIZE\n");
  EXPECT_EQ(On("/dev/sr0", {"sgio", "", "rw", "00", "00"}).out, "sgio=EINVAL\n");
}

// The vendor command DF 00 04 (laser power) and WRITE(10), through nodes that filter and one
// that does not, with and without CAP_SYS_RAWIO.
TEST(SgIo, TheCommandFilterOfBlockNodesAndReadOnlyGenericNodes) {
  // The vendor command is a twelve-byte CDB with an 8-byte data-in buffer. WRITE(10) is ten bytes
  // with no data.
  const std::vector<std::string> vendor{"--len", "8",  "df", "00", "04", "00", "00",
                                        "00",    "00", "00", "00", "00", "08", "00"};
  const std::vector<std::string> write{"--none", "2a", "00", "00", "00", "00",
                                       "00",     "00", "00", "00", "00"};
  const struct {
    const char* node;
    const char* mode;
    bool isVendor;
    const char* rawIo;
    bool refused;
  } cases[] = {
      {"/dev/sr0", "rw", true, "0", true},   {"/dev/sr0", "rw", true, "1", false},
      {"/dev/sg0", "rw", true, "0", false},  {"/dev/sg0", "ro", true, "0", true},
      {"/dev/sg0", "ro", true, "1", false},  {"/dev/sr0", "ro", false, "0", true},
      {"/dev/sr0", "rw", false, "0", false}, {"/dev/sg0", "ro", false, "0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.mode + (c.isVendor ? " DFh" : " WRITE(10)") +
                 " rawio=" + c.rawIo);
    std::vector<std::string> args{"sgio", "", c.mode};
    const auto& cdb = c.isVendor ? vendor : write;
    args.insert(args.end(), cdb.begin(), cdb.end());
    const ChildResult r = On(c.node, args, {{"DORVEX_VDRIVE_RAWIO", c.rawIo}});
    if (c.refused) {
      EXPECT_EQ(r.out, "sgio=EPERM\n");
    } else {
      // Accepted means any line starting with status=, a SCSI error included, since only the
      // filter is under test.
      EXPECT_EQ(r.out.substr(0, 7), "status=") << r.out;
    }
  }
}

TEST(SgIo, DriverAndScsiLayerRequests) {
  const struct {
    const char* node;
    std::vector<std::string> request;
    const char* expected;
  } cases[] = {
      {"/dev/sg0", {"version"}, "version=30536"},
      {"/dev/sr0", {"version"}, "version=30527"},
      {"/dev/sg0", {"scsi-id"}, "host=3 channel=0 id=0 lun=0 type=5"},
      {"/dev/sr0", {"scsi-id"}, "scsi-id=ENOTTY"},
      {"/dev/sg0", {"idlun"}, "dev_id=03000000 host_unique_id=4"},
      {"/dev/sr0", {"idlun"}, "dev_id=03000000 host_unique_id=4"},
      {"/dev/sr0", {"bus"}, "bus=3"},
      {"/dev/sg0", {"emulated"}, "emulated=1"},
      {"/dev/sg0", {"timeout"}, "timeout=6000"},
      {"/dev/sg0", {"timeout", "1234"}, "timeout=1234"},
      {"/dev/sg0", {"timeout", "-1"}, "timeout=EIO"},
      {"/dev/sr0", {"reserved"}, "reserved=32768"},
      {"/dev/sg0", {"reserved", "65536"}, "reserved=65536"},
      {"/dev/sg0", {"reserved", "1073741824"}, "reserved=524288"},
      {"/dev/sg0", {"reserved", "-1"}, "reserved=EINVAL"},
  };
  // The ioctl command opens the node read-write. A two-word request sets a value and prints what
  // reads back, as with the reserved size of 1073741824 that reads back 524288.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.request[0]);
    std::vector<std::string> args{"ioctl", c.node};
    args.insert(args.end(), c.request.begin(), c.request.end());
    EXPECT_EQ(Probe(kSgIoDrives, args).out, std::string(c.expected) + "\n");
  }
}

}  // namespace
}  // namespace dorvex::preload_test
