// dorvex-cli through the real Linux transports (sysfs, /dev/sg*, /dev/sr*, SG_IO) against
// the drives the library makes, compared with the same drives in-process.
#include <gtest/gtest.h>

#include "preload_env.h"

namespace dorvex::preload_test {
namespace {

// Host 3 holds sr0/sg1, host 4 sr1/sg0: the list follows the addresses, not the node numbers.
constexpr char kTwoDrives[] = "/dev/sr0+/dev/sg1=cd-r,/dev/sr1+/dev/sg0=dvd-rom:dvd+r";

TEST(Cli, ListsTheDrivesThroughSysfsOnBothTransports) {
  const std::string writer = "VIRTUAL DVDRW VW-1693S   VS0A\n";
  const std::string reader = "VIRTUAL DVD-ROM VD-1650  VD03\n";
  const struct {
    const char* drives;
    const char* transport;
    std::string expected;
  } cases[] = {
      {kTwoDrives, "sg", " 3-0-0-0 sg1 " + writer + " 4-0-0-0 sg0 " + reader + "Driver : SG\n"},
      {kTwoDrives, "sr", " 3-0-0-0 sr0 " + writer + " 4-0-0-0 sr1 " + reader + "Driver : SR\n"},
      {kTwoDrives, "auto", " 3-0-0-0 sg1 " + writer + " 4-0-0-0 sg0 " + reader + "Driver : SG\n"},
      // Without generic nodes the automatic choice is the block devices.
      {"/dev/sr0=cd-r", "auto", " 3-0-0-0 sr0 " + writer + "Driver : SR\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.drives) + " --transport " + c.transport);
    const ChildResult r = CliThroughLibrary(c.drives, {"--transport", c.transport, "list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.expected) << r.err;
  }
}

TEST(Cli, DiscInfoIsTheSameAsInProcess) {
  for (const char* spec : {"cd-r", "cd-multisession", "writer:cd-r-blank", "cd-rw", "dvd+r-dl",
                           "dvd-rw", "dvd+rw-blank", "dvd-rom", "dvd-ram", "empty"}) {
    const ChildResult inProcess = CliInProcess({"--virtual-drive", spec, "disc-info"});
    ASSERT_FALSE(inProcess.out.empty()) << spec << inProcess.err;
    for (const char* transport : {"sg", "sr"}) {
      SCOPED_TRACE(std::string(spec) + " through " + transport);
      // As a process with CAP_SYS_RAWIO, whatever the test runs as: the block node then
      // passes the vendor commands too.
      const ChildResult r = CliThroughLibrary(std::string("/dev/sr0+/dev/sg0=") + spec,
                                              {"--transport", transport, "disc-info"},
                                              {{"DORVEX_VDRIVE_RAWIO", "1"}});
      EXPECT_EQ(r.exitCode, inProcess.exitCode) << r.err;
      EXPECT_EQ(r.out, inProcess.out);
    }
  }
}

// Each scan warms the drive up for some seconds of real time first, as it would a real one.
TEST(Cli, ScanBlerIsTheSameAsInProcess) {
  const struct {
    const char* spec;
    const char* range;
  } cases[] = {{"cd-r", "0-2000"}, {"dvd+r-dl", "1FD000-1FE000"}};  // the DVD across its layers
  for (const auto& c : cases) {
    const char* spec = c.spec;
    SCOPED_TRACE(spec);
    const std::vector<std::string> scan{"scan", "bler", "--range", c.range};
    std::vector<std::string> args{"--virtual-drive", spec};
    args.insert(args.end(), scan.begin(), scan.end());
    const ChildResult inProcess = CliInProcess(args);
    ASSERT_EQ(inProcess.exitCode, 0) << inProcess.err;
    ASSERT_NE(inProcess.out.find("Done."), std::string::npos) << inProcess.out;
    args = {"--transport", "sg"};
    args.insert(args.end(), scan.begin(), scan.end());
    const ChildResult r = CliThroughLibrary(std::string("/dev/sr0+/dev/sg0=") + spec, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, inProcess.out);
  }
}

TEST(Cli, BlockNodeRefusesVendorCommandsWithoutRawIoAndTheGenericNodeScans) {
  const char* drives = "/dev/sr0+/dev/sg0=cd-r";
  const std::vector<std::string> scan{"scan", "bler", "--range", "0-2000"};
  std::vector<std::string> args{"--transport", "sr"};
  args.insert(args.end(), scan.begin(), scan.end());
  const ChildResult refused = CliThroughLibrary(drives, args, {{"DORVEX_VDRIVE_RAWIO", "0"}});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.err.find("DFh refused by the system (Operation not permitted): through "
                             "/dev/sr* the kernel passes vendor commands only to programs with "
                             "CAP_SYS_RAWIO; use the SG driver"),
            std::string::npos)
      << refused.err;

  args[1] = "sg";
  const ChildResult scanned = CliThroughLibrary(drives, args, {{"DORVEX_VDRIVE_RAWIO", "0"}});
  EXPECT_EQ(scanned.exitCode, 0) << scanned.err;
  EXPECT_NE(scanned.out.find("Done."), std::string::npos) << scanned.out;

  // The media id of an unformatted DVD+RW comes from a vendor command: missing through the
  // block node, there through the generic one.
  for (const char* transport : {"sr", "sg"}) {
    SCOPED_TRACE(transport);
    const ChildResult info =
        CliThroughLibrary("/dev/sr0+/dev/sg0=dvd+rw-blank", {"--transport", transport, "disc-info"},
                          {{"DORVEX_VDRIVE_RAWIO", "0"}});
    const bool known = info.out.find("Media ID\tRICOHJPN\n") != std::string::npos;
    EXPECT_EQ(known, std::string(transport) == "sg") << info.out;
  }
}

}  // namespace
}  // namespace dorvex::preload_test
