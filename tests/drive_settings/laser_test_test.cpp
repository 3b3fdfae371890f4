/*
 * Runs the laser wear test against virtual rigs and checks how it ends, the rows it returns and
 * its side effects. RunLaserTest needs an empty drive with a closed tray. It ejects a disc it
 * finds and returns, and closes an open tray first. A tray that will not close is retried only a
 * bounded number of times, and a raised stop flag ends the wait. The tests check that the device
 * time-out set before each call is the same afterwards.
 */
#include "drive/info/laser_test.h"

#include <gtest/gtest.h>

#include "drive/commands/tray.h"
#include "virtual_rig.h"

namespace dorvex {
namespace {

using testrig::JsonRig;
using testrig::Rig;

TEST(LaserTest, MeasuresAnEmptyDriveAndPutsTheTimeoutBack) {
  struct Case {
    const char* json;
    LaserTestEnd end;
    // Each row gives the decay as the distance between the two power readings over the first. For
    // CD, (1000 - 812) / 1000 is 18.80 %; for DVD, (1500 - 1200) / 1200 is 25.00 %. When both
    // bases are 0 the test is unsupported.
    std::vector<InfoRow> rows;
  } cases[] = {
      {R"({"drive": "writer", "disc": "empty"})",
       LaserTestEnd::Measured,
       {{"CD Decayed", "7.00 %"}, {"DVD Decayed", "7.00 %"}}},
      // A worn laser; a DVD base of 0 (no reference) gives no DVD row and no division by 0.
      {R"({"drive": {"laserPower": {"cd": [1000, 812], "dvd": [0, 640]}}, "disc": "empty"})",
       LaserTestEnd::Measured,
       {{"CD Decayed", "18.80 %"}}},
      {R"({"drive": {"laserPower": {"cd": [0, 0], "dvd": [1200, 1500]}}, "disc": "empty"})",
       LaserTestEnd::Measured,
       {{"DVD Decayed", "25.00 %"}}},
      {R"({"drive": {"laserPower": {"cd": [0, 900], "dvd": [0, 0]}}, "disc": "empty"})",
       LaserTestEnd::Unsupported,
       {}},
      {R"({"drive": "foreign", "disc": "empty"})", LaserTestEnd::Unsupported, {}},
  };
  for (const Case& c : cases) {
    auto rig = JsonRig(c.json);
    // A time-out unlike the default, so the check after the run can tell it was put back.
    rig.dev->SetTimeout(55.0f);
    // Never raised here, so no case ends as Stopped.
    const std::atomic<bool> stop{false};
    const LaserTestResult r = RunLaserTest(*rig.dev, stop);
    EXPECT_EQ(r.end, c.end) << c.json;
    EXPECT_EQ(r.rows, c.rows) << c.json;
    EXPECT_EQ(rig.dev->Timeout(), 55.0f) << c.json;
  }
}

TEST(LaserTest, ADiscIsEjectedAndTheTestGoesOnOnceTheUserTookItOut) {
  auto rig = Rig("cd-r");
  const std::atomic<bool> stop{false};
  LaserTestResult r = RunLaserTest(*rig.dev, stop);
  // With a CD-R loaded, the test ejects it and ends with no rows, waiting for the user to take the
  // disc out.
  ASSERT_EQ(r.end, LaserTestEnd::DiscInDrive);
  EXPECT_TRUE(TrayOpen(*rig.dev));
  EXPECT_TRUE(r.rows.empty());

  // The user closes the tray with the disc still on it: asked again.
  r = RunLaserTest(*rig.dev, stop, {.loadTrayFirst = true, .onStage = {}});
  ASSERT_EQ(r.end, LaserTestEnd::DiscInDrive);

  // Once the disc is gone, the next run closes the tray (its first reported stage) and goes on to
  // measure both rows.
  rig.drive->ChangeDisc(std::nullopt);
  std::vector<LaserTestStage> stages;
  r = RunLaserTest(*rig.dev, stop, {.loadTrayFirst = true, .onStage = [&](LaserTestStage s) {
                                      stages.push_back(s);
                                    }});
  EXPECT_EQ(r.end, LaserTestEnd::Measured);
  EXPECT_EQ(r.rows.size(), 2u);
  EXPECT_TRUE(TrayClosed(*rig.dev));
  EXPECT_EQ(stages.front(), LaserTestStage::ClosingTray);
  EXPECT_EQ(stages.back(), LaserTestStage::Measuring);
}

TEST(LaserTest, AnOpenTrayIsClosedFirst) {
  auto rig = Rig("empty");
  ASSERT_TRUE(EjectTray(*rig.dev));
  const std::atomic<bool> stop{false};
  const LaserTestResult r = RunLaserTest(*rig.dev, stop);
  EXPECT_EQ(r.end, LaserTestEnd::Measured);
  EXPECT_TRUE(TrayClosed(*rig.dev));
}

// A tray that will not close, or a drive that cannot tell its tray state, ends the test after
// a bounded number of tries with the time-out put back.
TEST(LaserTest, AStuckTrayEndsTheTestAfterABoundedNumberOfTries) {
  for (const char* json : {R"({"drive": {"tray": "stuck-open"}, "disc": "empty"})",
                           R"({"drive": {"eventStatus": false}, "disc": "empty"})"}) {
    auto rig = JsonRig(json);
    // History is kept so the loop below can inspect every command the test sent.
    rig.dev->KeepHistory = true;
    const float before = rig.dev->Timeout();
    int closings = 0;
    const std::atomic<bool> stop{false};
    const LaserTestResult r =
        RunLaserTest(*rig.dev, stop, {.loadTrayFirst = false, .onStage = [&](LaserTestStage s) {
                                        if (s == LaserTestStage::ClosingTray) ++closings;
                                      }});
    EXPECT_EQ(r.end, LaserTestEnd::TrayStuck) << json;
    // The stage callback sees one closing fewer than kLaserTrayAttempts.
    EXPECT_EQ(closings, kLaserTrayAttempts - 1) << json;
    EXPECT_EQ(rig.dev->Timeout(), before) << json;
    for (const CommandResult& c : rig.dev->CommandHistory()) {
      // With the tray never confirmed closed, no 0xDF command may appear.
      EXPECT_NE(c.cdb[0], 0xDF) << json << ": no laser reading without a closed tray";
    }
  }
}

TEST(LaserTest, TheStopFlagEndsTheWaitForTheDrive) {
  auto rig = Rig("empty");
  // Raised before the call, so the test ends at its first check of the flag with no rows.
  const std::atomic<bool> stop{true};
  const LaserTestResult r = RunLaserTest(*rig.dev, stop);
  EXPECT_EQ(r.end, LaserTestEnd::Stopped);
  EXPECT_TRUE(r.rows.empty());
}

}  // namespace
}  // namespace dorvex
