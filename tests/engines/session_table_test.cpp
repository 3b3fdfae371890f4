#include "engines/bler/session_table.h"

#include <gtest/gtest.h>

#include "fake_scan_drive.h"

namespace dorvex {
namespace {

// The two-session disc of the examples: session 1 ends at 20000, session 2 starts at 31500.
SessionTable TwoSessions() {
  return SessionTable({{0, 20000}, {31500, 60000}});
}

TEST(SessionTable, InSessionIndexAndStart) {
  const SessionTable t = TwoSessions();
  const struct {
    int64_t lba;
    bool inside;
    size_t index;
  } cases[] = {{0, true, 1},     {20000, true, 1}, {20001, false, 0}, {31499, false, 0},
               {31500, true, 2}, {60000, true, 2}, {60001, false, 0}, {-1, false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(t.InSession(c.lba), c.inside) << c.lba;
    EXPECT_EQ(t.IndexOf(c.lba), c.index) << c.lba;
  }
  EXPECT_EQ(t.StartOf(2), 31500);
  EXPECT_EQ(t.StartOf(0), 0);
  EXPECT_EQ(t.StartOf(3), 0);
  // With fewer than two sessions every position is inside.
  EXPECT_TRUE(SessionTable({{0, 100}}).InSession(5000));
  EXPECT_TRUE(SessionTable().InSession(-5));
}

TEST(SessionTable, StartInAGapMovesToTheNextSessionAndBeyondTheLastToZero) {
  const SessionTable t = TwoSessions();
  const struct {
    int32_t start, adjusted;
  } cases[] = {{1000, 1000}, {25000, 31500}, {20000, 20000}, {31500, 31500}, {70000, 0}};
  for (const auto& c : cases) EXPECT_EQ(t.AdjustStart(c.start), c.adjusted) << c.start;
}

TEST(SessionTable, EndsComeFromTheNextProgramAreaOrTheLeadOutOfAClosedDisc) {
  // Session 1: B0 at 31500 + (lead-in/out 11250 before it); session 2 of a closed disc: no B0,
  // its lead-out (A2) starts at 60000.
  const std::vector<FullTocEntry> toc = {
      {1, 0xA2, 0, 20000}, {1, 1, 0, 0}, {1, 0xB0, 31250, 0}, {2, 0xA2, 0, 60000}, {2, 2, 0, 31500},
  };
  const std::vector<SessionRange> s = SessionsFromToc(toc, 2);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].startLba, 0);
  EXPECT_EQ(s[0].endLba, 20000);
  EXPECT_EQ(s[1].startLba, 31500);
  EXPECT_EQ(s[1].endLba, 60000);

  // A later session ends 6750 blocks before its B0 time; a session the TOC does not describe
  // starts at 0 and ends there.
  const std::vector<FullTocEntry> open = {
      {1, 1, 0, 0}, {1, 0xB0, 31250, 0}, {2, 2, 0, 31500}, {2, 0xB0, 66750, 0}};
  const std::vector<SessionRange> o = SessionsFromToc(open, 3);
  EXPECT_EQ(o[1].endLba, 60000);
  EXPECT_EQ(o[2].startLba, 0);
  EXPECT_EQ(o[2].endLba, 0);
}

TEST(SessionTable, FullTocDecodesOnlyWhatWasTransferred) {
  // Data length says two descriptors, only one and a half arrived.
  std::vector<uint8_t> answer = {0, 24, 1, 1, 1, 0x14, 0, 0xA2, 0, 0, 0, 0, 4, 27, 20};
  answer.resize(4 + 11 + 5, 0);
  const auto toc = DecodeFullToc(answer);
  ASSERT_EQ(toc.size(), 1u);
  EXPECT_EQ(toc[0].point, 0xA2);
  EXPECT_EQ(toc[0].ptime, 4 * 4500 + 27 * 75 + 20 - 150);
  EXPECT_TRUE(DecodeFullToc(std::vector<uint8_t>{0, 1}).empty());
}

TEST(SessionTable, BuiltFromTheDriveWithTheCountClamped) {
  const struct {
    uint16_t reported;
    bool closed;
    size_t sessions;
  } cases[] = {
      {0, true, 2},      // two complete sessions
      {0, false, 2},     // two complete and an open third
      {150, true, 100},  // a count no disc has is held to 100
      {1, false, 0},     // one open session: none complete
  };
  for (const auto& c : cases) {
    enginetest::FakeScanDrive drive;
    drive.disc.sessions = {{0, 20000}, {31500, 60000}};
    drive.disc.reportedSessions = c.reported;
    drive.disc.closed = c.closed;
    const SessionTable t = BuildSessionTable(drive.Dev());
    EXPECT_EQ(t.Count(), c.sessions) << c.reported;
    if (c.sessions >= 2) {
      EXPECT_EQ(t.Sessions()[0].endLba, 20000);
      EXPECT_EQ(t.Sessions()[1].startLba, 31500);
    }
  }
}

TEST(SessionTable, LastSessionOfAClosedDiscEndsAtItsLeadOut) {
  enginetest::FakeScanDrive drive;
  drive.disc.sessions = {{0, 20000}, {31500, 60000}};
  const SessionTable t = BuildSessionTable(drive.Dev());
  ASSERT_EQ(t.Count(), 2u);
  EXPECT_EQ(t.Sessions()[1].endLba, 60000);
  EXPECT_TRUE(t.InSession(59000));
}

}  // namespace
}  // namespace dorvex
