/*
 * Checks the region status text and the region-change counters on JSON-configured virtual drives.
 * RegionStatusLines formats what the drive reports, and ReadRpcState returns it as a struct.
 * SetRegion spends a user change, and ChangesLeftAfter tells how many changes a move to a given
 * region would leave.
 */
#include "drive/info/region_status.h"

#include <gtest/gtest.h>

#include "drive/commands/region.h"
#include "virtual_rig.h"

namespace dorvex {
namespace {

using testrig::JsonRig;
using testrig::Rig;
using Lines = std::vector<std::string>;

TEST(RegionStatus, LinesFollowTheDrivesState) {
  struct Case {
    const char* json;
    // A mask of 253 (0xFD) clears only bit 1 and reads as region 2. With a mask of 0 the region
    // line shows 8.
    Lines lines;
  } cases[] = {
      {R"({"drive": "writer"})",
       {"Type Code : No drive region setting", "# of Vendor Resets Available : 4",
        "# of User Controlled Changes Available : 5", "Drive region not set yet."}},
      {R"({"drive": {"region": {"mask": 253, "userChanges": 3, "vendorResets": 2}}})",
       {"Type Code : Drive region is set", "# of Vendor Resets Available : 2",
        "# of User Controlled Changes Available : 3", "Drive DVD region : 2"}},
      {R"({"drive": {"region": {"mask": 0, "userChanges": 0, "vendorResets": 4}}})",
       {"Type Code : Drive region has been set permanently, but may be reset by the vendor if "
        "necessary",
        "# of Vendor Resets Available : 4", "# of User Controlled Changes Available : 0",
        "Drive DVD region : 8"}},
      // No region control: REPORT KEY is an unknown command there.
      {R"({"drive": "cd-rw"})", {"052000 INVALID COMMAND OPERATION CODE"}},
  };
  for (const Case& c : cases) {
    auto rig = JsonRig(c.json);
    // A drive without region control yields a single line: its sense as six hex digits followed by
    // the sense text.
    EXPECT_EQ(RegionStatusLines(*rig.dev), c.lines) << c.json;
  }
}

TEST(RegionStatus, EachChangeSpendsOneUntilNoneIsLeft) {
  auto rig = JsonRig(R"({"drive": {"region": {"userChanges": 2}}})");
  AtapiDevice& dev = *rig.dev;
  std::optional<RpcState> state = ReadRpcState(dev);
  ASSERT_TRUE(state);
  // Moving to region 2 from the starting state would spend one of the two changes.
  EXPECT_EQ(ChangesLeftAfter(*state, 2), 1);

  ASSERT_TRUE(SetRegion(dev, 2));
  state = ReadRpcState(dev);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->userChanges, 1);
  EXPECT_EQ(state->mask, 0xFD);
  EXPECT_EQ(ChangesLeftAfter(*state, 2), 1);  // the region it holds: nothing spent
  EXPECT_EQ(ChangesLeftAfter(*state, 1), 0);

  ASSERT_TRUE(SetRegion(dev, 1));
  // Spending the last change makes the setting permanent (type code 3). A further change is
  // refused with sense 5/6F/05, and the region stays 1.
  EXPECT_EQ(ReadRpcState(dev)->typeCode, 3);
  EXPECT_FALSE(SetRegion(dev, 3));
  EXPECT_TRUE(dev.SenseIs(5, 0x6F, 0x05));
  EXPECT_EQ(ReportRegion(dev), 1);
}

}  // namespace
}  // namespace dorvex
