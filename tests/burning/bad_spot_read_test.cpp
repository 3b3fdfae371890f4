// A disc with an `unreadable` defect read by independent reading programs through the
// preload library: each sees the medium error where the profile puts the bad spot, and
// reads everything before it.
#include <gtest/gtest.h>

#include "burning_env.h"

namespace dorvex::burning_test {
namespace {

// Blocks 3000-3009 of a recorded CD-R and DVD+R cannot be read.
constexpr const char* kCdWithBadSpot =
    R"({"disc": {"profile": "cd-r", "defects": [{"kind": "unreadable", "lba": 3000, "length": 10}]}})";
constexpr const char* kDvdWithBadSpot =
    R"({"disc": {"profile": "dvd+r", "defects": [{"kind": "unreadable", "lba": 3000, "length": 10}]}})";

TEST(BadSpot, DdThroughTheBlockNodeStopsAtIt) {
  REQUIRE_TOOL(dd, "dd");
  for (const char* profile : {kCdWithBadSpot, kDvdWithBadSpot}) {
    SCOPED_TRACE(profile);
    WorkDir dir;
    WriteText(dir / "disc.json", profile);
    const ChildResult r =
        WithDrives(dd, "/dev/sr0=" + (dir / "disc.json"),
                   {"if=/dev/sr0", "of=" + (dir / "copy"), "bs=2048", "count=4000"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Input/output error"), std::string::npos) << r.err;
    // Everything before the bad spot was read.
    EXPECT_EQ(ReadFile(dir / "copy").size(), 3000u * 2048) << r.err;
    // And the blocks after it read again.
    const ChildResult after =
        WithDrives(dd, "/dev/sr0=" + (dir / "disc.json"),
                   {"if=/dev/sr0", "of=/dev/null", "bs=2048", "skip=3010", "count=100"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
  }
}

TEST(BadSpot, SgDdThroughTheGenericNodeReportsAMediumError) {
  REQUIRE_TOOL(sgdd, "sg_dd");
  for (const char* profile : {kCdWithBadSpot, kDvdWithBadSpot}) {
    SCOPED_TRACE(profile);
    WorkDir dir;
    WriteText(dir / "disc.json", profile);
    const ChildResult r =
        WithDrives(sgdd, "/dev/sr0+/dev/sg0=" + (dir / "disc.json"),
                   {"if=/dev/sg0", "of=/dev/null", "bs=2048", "bpt=16", "skip=2990", "count=40"});
    EXPECT_NE(r.exitCode, 0);
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find("Medium, hardware or blank check error"), std::string::npos) << all;
    EXPECT_NE(all.find("sg_read failed, at or after lba=2990"), std::string::npos) << all;
    EXPECT_NE(all.find("1 unrecovered error(s)"), std::string::npos) << all;
  }
}

}  // namespace
}  // namespace dorvex::burning_test
