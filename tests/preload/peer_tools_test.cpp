// Independent MMC tools from Debian against the virtual drives through the library: what
// each prints about the drive and the disc has to be what the drive is.
#include <gtest/gtest.h>

#include "preload_env.h"

namespace dorvex::preload_test {
namespace {

// The tool's path; the test is skipped when the tool is not installed.
#define REQUIRE_TOOL(variable, name)              \
  const std::string variable = FindProgram(name); \
  if (variable.empty()) GTEST_SKIP() << name << " is not installed (see scripts/install-deps.sh)"

// This describes one tool run. The SPEC makes the drive, args are the tool's arguments, lines are
// substrings looked for in stdout and stderr together, and exitCode is the status expected, 0
// unless given.
struct Expectation {
  const char* spec;
  std::vector<std::string> args;   // "NODE" in an argument stands for the node
  std::vector<std::string> lines;  // each must appear in the output
  int exitCode = 0;
};

// Runs the tool through the library against a drive made of e.spec, then checks its status and
// every line.
void Check(const std::string& tool, const std::string& node, const Expectation& e) {
  SCOPED_TRACE(std::string(e.spec) + " " + node);
  std::vector<std::string> args;
  for (std::string a : e.args) {
    // Only the first "NODE" in each argument is replaced, as in "dev=NODE".
    if (const size_t at = a.find("NODE"); at != std::string::npos) a.replace(at, 4, node);
    args.push_back(a);
  }
  // Only a run on /dev/sg0 configures the generic node. A run on /dev/sr0 gets the block node
  // alone, so no virtual sg0 exists then.
  const std::string drives = node == "/dev/sg0" ? std::string("/dev/sr0+/dev/sg0=") + e.spec
                                                : std::string("/dev/sr0=") + e.spec;
  const ChildResult r = PeerTool(tool, drives, args);
  EXPECT_EQ(r.exitCode, e.exitCode) << r.out << r.err;
  // Both streams are searched, so a line counts wherever the tool printed it.
  const std::string all = r.out + r.err;
  for (const auto& line : e.lines) {
    EXPECT_NE(all.find(line), std::string::npos) << "missing: " << line << "\n" << all;
  }
}

// A missing tool skips the whole test, and every case runs on both nodes. For readcap, the cd-r's
// 330000 blocks give last LBA 329999, which is 0x5090f.
TEST(Sg3Utils, InquiryCapacityConfigurationModePageAndReadiness) {
  REQUIRE_TOOL(inq, "sg_inq");
  REQUIRE_TOOL(readcap, "sg_readcap");
  REQUIRE_TOOL(config, "sg_get_config");
  REQUIRE_TOOL(modes, "sg_modes");
  REQUIRE_TOOL(turs, "sg_turs");
  const struct {
    const std::string& tool;
    Expectation e;
  } cases[] = {
      {inq,
       {"cd-r",
        {"NODE"},
        {"Peripheral device type: cd/dvd", "Vendor identification: VIRTUAL",
         "Product identification: DVDRW VW-1693S", "Product revision level: VS0A",
         "Unit serial number: VW16930142", "RMB=1"}}},
      {inq, {"dvd-rom:cd-r", {"NODE"}, {"Product identification: DVD-ROM VD-1650"}}},
      {readcap,
       {"cd-r",
        {"NODE"},
        {"Last LBA=329999 (0x5090f), Number of logical blocks=330000",
         "Logical block length=2048 bytes"}}},
      {readcap,
       {"dvd+r-dl", {"NODE"}, {"Last LBA=3999999 (0x3d08ff), Number of logical blocks=4000000"}}},
      {config,
       {"cd-r",
        {"NODE"},
        {"Current profile: CD-R", "profile: DVD+R dual layer , currentP=0",
         "profile: CD-R , currentP=1", "Physical interface standard: ATAPI",
         "Loading mechanism: Tray type"}}},
      {config, {"dvd+r-dl", {"-c", "NODE"}, {"Current profile: DVD+R dual layer"}}},
      {config, {"dvd-rw", {"-c", "NODE"}, {"Current profile: DVD-RW restricted overwrite"}}},
      // A combo drive lists the DVD-ROM profile only: every DVD is a DVD-ROM to it.
      {config, {"combo:dvd+r", {"-c", "NODE"}, {"Current profile: DVD-ROM"}}},
      {modes,
       {"cd-r",
        {"-p", "0x2a", "NODE"},
        {">> MM capabilities and mechanical status", " 00     2a 3a 3f 17 f1 73 29 03"}}},
      {turs, {"cd-r", {"NODE"}, {}}},
      {turs, {"empty", {"NODE"}, {"evice not ready"}, 2}},
  };
  // The empty drive must give exit 2 and "evice not ready", a fragment that matches "Device" and
  // "device" alike.
  for (const char* node : {"/dev/sg0", "/dev/sr0"}) {
    for (const auto& c : cases) Check(c.tool, node, c.e);
  }
}

// The sizes are blocks times 2048-byte sectors, as in 2000000*2048=4096000000 for the dvd+r.
TEST(DvdRwTools, MediaInfoOfTheDvdProfiles) {
  REQUIRE_TOOL(tool, "dvd+rw-mediainfo");
  const Expectation cases[] = {
      {"dvd-r",
       {"NODE"},
       {"Mounted Media:         11h, DVD-R Sequential", "Media ID:              MCC 03RG20",
        "Disc status:           complete", "Track State:           complete",
        "Track Size:            1856000*2KB", "READ CAPACITY:          1856000*2048=3801088000"}},
      {"dvd-r-blank",
       {"NODE"},
       {"Mounted Media:         11h, DVD-R Sequential", "Media ID:               TYG03",
        "Disc status:           blank", "Next Writable Address: 0*2KB",
        "Free Blocks:           2298496*2KB"}},
      {"dvd-rw",
       {"NODE"},
       {"Mounted Media:         13h, DVD-RW Restricted Overwrite",
        "Media ID:              MKM 01RW6X", "Track State:           complete incremental",
        "Fixed Packet Size:     16*2KB", "READ CAPACITY:          2297888*2048"}},
      {"dvd+r",
       {"NODE"},
       {"Mounted Media:         1Bh, DVD+R", "Media ID:              MCC/004",
        "Disc status:           complete", "Track State:           partial/complete",
        "READ CAPACITY:          2000000*2048=4096000000"}},
      {"dvd+r-blank",
       {"NODE"},
       {"Media ID:              RICOHJPN/R03", "Disc status:           blank",
        "Track State:           blank", "Free Blocks:           2295104*2KB"}},
      {"dvd+r-dl",
       {"NODE"},
       {"Mounted Media:         2Bh, DVD+R Double Layer", "Media ID:              MKM/003",
        "DVD+R DOUBLE LAYER BOUNDARY INFORMATION:",
        "L0 Data Zone Capacity: 2086912*2KB, can no longer be set",
        "Disc status:           complete", "READ CAPACITY:          4000000*2048=8192000000"}},
      {"dvd+rw",
       {"NODE"},
       {"Mounted Media:         1Ah, DVD+RW", "Media ID:              MKM/A02",
        "Disc status:           complete", "BG Format Status:      complete",
        "formatted:\t\t2295104*2048=4700372992", "Track State:           complete"}},
      {"dvd+rw-blank",
       {"NODE"},
       {"Media ID:              RICOHJPN/W11", "Disc status:           blank",
        "Track State:           blank", "Track Size:            2295104*2KB"}},
  };
  // The tool takes block devices only.
  for (const auto& c : cases) Check(tool, "/dev/sr0", c);
}

// A trial run on a cd-r decides whether the test runs at all. Only the "Cannot get mmap" message
// skips it; any other failure is left to the cases.
TEST(Wodim, Capabilities) {
  REQUIRE_TOOL(tool, "wodim");
  // -prcap locks all of wodim's memory and then maps a FIFO; a user whose RLIMIT_MEMLOCK is
  // too small for that gets no further with any drive, virtual or real.
  const ChildResult trial = PeerTool(tool, "/dev/sr0+/dev/sg0=cd-r", {"dev=/dev/sg0", "-prcap"});
  if (trial.err.find("Cannot get mmap") != std::string::npos) {
    GTEST_SKIP() << "wodim cannot lock its buffers under this user's RLIMIT_MEMLOCK";
  }
  // In "cd-rom:cd-r" the part before the colon is the drive, so a CD-ROM drive holding a CD-R
  // reports no CD-R writing, a 128 KB buffer and its own read speed.
  const Expectation cases[] = {
      {"cd-r",
       {"dev=NODE", "-prcap"},
       {"Identification : 'DVDRW VW-1693S  '", "Does write CD-R media", "Does write DVD-R media",
        "Does read DVD-ROM media", "Does not write DVD-RAM media",
        "Does support Buffer-Underrun-Free recording", "Loading mechanism type: tray",
        "Maximum read  speed:  8467 kB/s (CD  48x, DVD  6x)", "Buffer size in KB: 2048",
        "Number of supported write speeds: 7"}},
      {"cd-rom:cd-r",
       {"dev=NODE", "-prcap"},
       {"Does not write CD-R media", "Does not read DVD-ROM media", "Buffer size in KB: 128",
        "Maximum read  speed:  9173 kB/s (CD  52x, DVD  6x)"}},
  };
  // Each expectation runs once per node, so the capabilities must read the same on the block node
  // and the generic node.
  for (const char* node : {"/dev/sr0", "/dev/sg0"}) {
    for (const auto& c : cases) Check(tool, node, c);
  }
}

// ATIP times are minute:second/frame at 75 frames a second, and the LBA is the frame count less
// 150. So 79:59/74 is 359999 frames and gives lead-out 359849. A lead-in counts back from 450150
// frames, so 97:24/01 (438301 frames) gives -11849.
TEST(Wodim, AtipOfTheCdRecordables) {
  REQUIRE_TOOL(tool, "wodim");
  const Expectation cases[] = {
      {"cd-r",
       {"dev=NODE", "-atip"},
       {"ATIP start of lead in:  -11849 (97:24/01)", "ATIP start of lead out: 359849 (79:59/74)",
        "Disk type:    Long strategy type (Cyanine, AZO or similar)",
        "Manufacturer: Taiyo Yuden Company Limited", "Is not erasable"}},
      {"cd-r-blank",
       {"dev=NODE", "-atip"},
       {"ATIP start of lead in:  -11325 (97:31/00)", "ATIP start of lead out: 359846 (79:59/71)",
        "Manufacturer: Ritek Co."}},
      {"cd-multisession",
       {"dev=NODE", "-atip"},
       {"ATIP start of lead in:  -11634 (97:26/66)", "ATIP start of lead out: 359846 (79:59/71)",
        "Disk type:    Short strategy type (Phthalocyanine or similar)",
        "Manufacturer: CMC Magnetics Corporation"}},
      {"cd-rw",
       {"dev=NODE", "-atip"},
       {"ATIP start of lead in:  -11076 (97:34/24)", "Is erasable",
        "Disk sub type: High speed Rewritable (CAV) media (1)", "Disk type:    Phase change",
        "Manufacturer: Mitsubishi Chemical Corporation"}},
  };
  for (const char* node : {"/dev/sr0", "/dev/sg0"}) {
    for (const auto& c : cases) Check(tool, node, c);
  }
}

// cd-info lists the lead-out as track 170 with its MSF start and LBA. 330000 plus the 150-frame
// offset is 330150 frames, which is 73:22:00 at 75 frames a second.
TEST(Libcdio, CdInfoOfCdAndDvdProfiles) {
  REQUIRE_TOOL(tool, "cd-info");
  // These flags leave out the banner and the drive details, so only the disc lines are compared.
  const std::vector<std::string> args{"--no-header", "--no-device-info", "NODE"};
  const Expectation cases[] = {
      {"cd-r",
       args,
       {"Disc mode is listed as: CD-DATA (Mode 1)", "CD-ROM Track List (1 - 1)",
        "  1: 00:02:00  000000 data", "170: 73:22:00  330000 leadout", "Last CD Session LSN: 0"}},
      {"cd-rom",
       args,
       {"Disc mode is listed as: CD-DATA (Mode 1)", "170: 66:42:00  300000 leadout"}},
      {"cd-multisession",
       args,
       {"Disc mode is listed as: CD DATA (Mode 2)", "CD-ROM Track List (1 - 2)",
        "  1: 00:02:00  000000 data", "  2: 07:02:00  031500 data", "170: 11:02:00  049500 leadout",
        "Last CD Session LSN: 31500"}},
      {"dvd-rom", args, {"Disc mode is listed as: DVD-ROM"}},
      {"dvd-r", args, {"Disc mode is listed as: DVD-R"}},
      {"dvd-rw", args, {"Disc mode is listed as: DVD-RW"}},
      {"dvd+r", args, {"Disc mode is listed as: DVD+R"}},
      {"dvd+rw", args, {"Disc mode is listed as: DVD+RW"}},
      {"dvd-ram", args, {"Disc mode is listed as: DVD-RAM"}},
  };
  for (const auto& c : cases) Check(tool, "/dev/sr0", c);
}

}  // namespace
}  // namespace dorvex::preload_test
