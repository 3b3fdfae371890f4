// Real burns through the preload library with independent burning programs from Debian, in
// every write mode each offers for each recordable disc the drive writes. The library reads
// each disc back through READ(10) in the process that burned it, as it ends or replaces
// itself with exec (DORVEX_VDRIVE_READBACK); the copy must be the image, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "burning_env.h"

namespace dorvex::burning_test {
namespace {

constexpr uint32_t kImageBlocks = 1000;  // 2 MB: more than a DVD drive's buffer holds
// The drive runs this many times faster than real time (its waits and the host's polls).
constexpr const char* kPace = "200";

// A JSON profile in the work folder: a blank two-layer DVD+R, a DVD-RW in sequential
// recording (as a blank leaves it).
constexpr const char* kBlankDualLayer = R"({"disc": {"profile": "dvd+r-dl", "sessions": []}})";
constexpr const char* kSequentialDvdRw = R"({"disc": {"profile": "dvd-rw", "formatted": false}})";

struct Burn {
  const char* name;
  const char* tool;
  std::vector<std::string> args;  // IMG: the image; TOC: a cdrdao table of contents for it
  const char* spec;               // a PROFILE, or a JSON profile to write to a file
};

std::ostream& operator<<(std::ostream& out, const Burn& b) {
  return out << b.name;
}

const Burn kBurns[] = {
    // CD-R: track at once and session at once (cue sheet) with two programs, and a third.
    {"CdrTaoCdrskin", "cdrskin", {"dev=/dev/sr0", "-tao", "IMG"}, "cd-r-blank"},
    {"CdrSaoCdrskin", "cdrskin", {"dev=/dev/sr0", "-sao", "IMG"}, "cd-r-blank"},
    {"CdrTaoWodim", "wodim", {"dev=/dev/sg0", "-tao", "IMG"}, "cd-r-blank"},
    {"CdrSaoWodim", "wodim", {"dev=/dev/sg0", "-sao", "IMG"}, "cd-r-blank"},
    {"CdrDaoCdrdao", "cdrdao", {"write", "-n", "--device", "/dev/sg0", "TOC"}, "cd-r-blank"},
    // CD-RW, recorded: blanked (minimal and whole) and written in the same run.
    {"CdrwFastBlankTaoCdrskin", "cdrskin", {"dev=/dev/sr0", "blank=fast", "-tao", "IMG"}, "cd-rw"},
    {"CdrwFullBlankSaoCdrskin", "cdrskin", {"dev=/dev/sr0", "blank=all", "-sao", "IMG"}, "cd-rw"},
    {"CdrwFastBlankTaoWodim", "wodim", {"dev=/dev/sg0", "blank=fast", "-tao", "IMG"}, "cd-rw"},
    {"CdrwFastBlankSaoWodim", "wodim", {"dev=/dev/sg0", "blank=fast", "-sao", "IMG"}, "cd-rw"},
    // DVD-R: disc at once (a reserved track) and incremental.
    {"DvdrDaoCdrskin", "cdrskin", {"dev=/dev/sr0", "-sao", "IMG"}, "dvd-r-blank"},
    {"DvdrIncrementalCdrskin", "cdrskin", {"dev=/dev/sr0", "-tao", "IMG"}, "dvd-r-blank"},
    {"DvdrIncrementalGrowisofs", "growisofs", {"-Z", "/dev/sr0=IMG"}, "dvd-r-blank"},
    {"DvdrDaoGrowisofs", "growisofs", {"-dvd-compat", "-Z", "/dev/sr0=IMG"}, "dvd-r-blank"},
    // DVD-RW: blanked to sequential recording (quick and whole) and written; written in
    // sequential recording and in restricted overwrite.
    {"DvdrwQuickBlankCdrskin",
     "cdrskin",
     {"dev=/dev/sr0", "blank=deformat_sequential_quickest", "-tao", "IMG"},
     "dvd-rw"},
    {"DvdrwFullBlankCdrskin",
     "cdrskin",
     {"dev=/dev/sr0", "blank=deformat_sequential", "-sao", "IMG"},
     "dvd-rw"},
    {"DvdrwSequentialGrowisofs", "growisofs", {"-Z", "/dev/sr0=IMG"}, kSequentialDvdRw},
    {"DvdrwSequentialDaoGrowisofs",
     "growisofs",
     {"-dvd-compat", "-Z", "/dev/sr0=IMG"},
     kSequentialDvdRw},
    {"DvdrwRestrictedOverwriteGrowisofs", "growisofs", {"-Z", "/dev/sr0=IMG"}, "dvd-rw"},
    // DVD+R, single and dual layer.
    {"DvdplusrCdrskin", "cdrskin", {"dev=/dev/sr0", "IMG"}, "dvd+r-blank"},
    {"DvdplusrGrowisofs", "growisofs", {"-Z", "/dev/sr0=IMG"}, "dvd+r-blank"},
    {"DvdplusrDlCdrskin", "cdrskin", {"dev=/dev/sr0", "IMG"}, kBlankDualLayer},
    {"DvdplusrDlGrowisofs", "growisofs", {"-Z", "/dev/sr0=IMG"}, kBlankDualLayer},
    // DVD+RW, unformatted: both programs start the background format and write at once.
    {"DvdplusrwCdrskin", "cdrskin", {"dev=/dev/sr0", "IMG"}, "dvd+rw-blank"},
    {"DvdplusrwGrowisofs", "growisofs", {"-Z", "/dev/sr0=IMG"}, "dvd+rw-blank"},
};

class Burns : public testing::TestWithParam<Burn> {};

TEST_P(Burns, ReadBackIsTheImage) {
  const Burn& b = GetParam();
  REQUIRE_TOOL(tool, b.tool);
  WorkDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::vector<uint8_t> image = MakeImage(kImageBlocks, static_cast<uint32_t>(b.args.size()));
  WriteFile(dir / "image.bin", image);
  WriteText(dir / "image.toc", "TRACK MODE1\nDATAFILE \"" + (dir / "image.bin") + "\"\n");
  std::string spec = b.spec;
  if (spec.front() == '{') {
    WriteText(dir / "disc.json", spec);
    spec = dir / "disc.json";
  }
  std::vector<std::string> args;
  for (std::string a : b.args) {
    if (const size_t at = a.find("IMG"); at != std::string::npos)
      a.replace(at, 3, dir / "image.bin");
    if (a == "TOC") a = dir / "image.toc";
    args.push_back(a);
  }
  const auto start = std::chrono::steady_clock::now();
  const ChildResult r = WithDrives(tool, "/dev/sr0+/dev/sg0=" + spec, args,
                                   {{"DORVEX_VDRIVE_PACE", kPace},
                                    {"DORVEX_VDRIVE_READBACK", dir / "readback"},
                                    {"DORVEX_VDRIVE_READBACK_SIZE", std::to_string(image.size())}});
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::vector<uint8_t> back = ReadFile(dir / "readback");
  ASSERT_EQ(back.size(), image.size()) << r.out << r.err;
  EXPECT_TRUE(back == image) << "the disc does not read back as the image";
  const std::vector<uint8_t> time = ReadFile(dir / "readback.time");
  const std::string driveTime(time.begin(), time.end());
  std::printf("[ burn     ] %s: drive time %s s, wall time %.1f s\n", b.name,
              driveTime.substr(0, driveTime.find('\n')).c_str(), wall);
  RecordProperty("drive_seconds", driveTime.substr(0, driveTime.find('\n')));
}

INSTANTIATE_TEST_SUITE_P(Programs, Burns, testing::ValuesIn(kBurns),
                         [](const testing::TestParamInfo<Burn>& param) {
                           return std::string(param.param.name);
                         });

// What the programs make of the drive's write modes: only what it offers (no raw writing).
TEST(WriteModes, ProgramsSeeOnlyTheModesTheDriveOffers) {
  REQUIRE_TOOL(cdrskin, "cdrskin");
  REQUIRE_TOOL(wodim, "wodim");
  const struct {
    const std::string& tool;
    const char* node;
    const char* spec;
    const char* modes;
  } cases[] = {
      {cdrskin, "dev=/dev/sr0", "cd-r-blank", "Supported modes: TAO SAO\n"},
      {cdrskin, "dev=/dev/sr0", "dvd-r-blank", "Supported modes: TAO SAO\n"},
      {cdrskin, "dev=/dev/sr0", "dvd+r-blank", "Supported modes: TAO SAO\n"},
      {wodim, "dev=/dev/sg0", "cd-r-blank", "Supported modes: TAO PACKET SAO\n"},
      {wodim, "dev=/dev/sg0", "dvd-r-blank", "Supported modes: PACKET SAO\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.spec);
    const ChildResult r =
        WithDrives(c.tool, std::string("/dev/sr0+/dev/sg0=") + c.spec, {c.node, "-checkdrive"});
    EXPECT_NE((r.out + r.err).find(c.modes), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
}  // namespace dorvex::burning_test
