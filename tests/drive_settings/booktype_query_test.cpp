/*
 * Exercises the DVD+R/+RW book-type query and setting on virtual rigs built from a disc spec.
 * QueryBooktype reports the medium kind the drive sees, the kind recorded as the book type, a
 * verdict on whether the setting may change, whether it can be written at once, the current
 * setting and a disc identity. SetBooktype either stores the setting in the drive or writes it to
 * the disc now. SameDiscAsQueried ties a later write to the disc the query saw, and the text
 * helpers give the user-facing strings.
 */
#include "drive/info/booktype_query.h"

#include <gtest/gtest.h>

#include "drive/commands/tray.h"
#include "drive/commands/vendor.h"
#include "drive/identify/disc_kind.h"
#include "virtual_rig.h"

namespace dorvex {
namespace {

using testrig::DiscOf;
using testrig::Rig;

// Non-DVD media get no book kind. Only DVD+R and DVD+RW can reach Changeable, and only DVD+RW
// allows writing at once. A recorded DVD+R is refused as not empty, and a drive with foreign
// firmware is refused even for a DVD+RW.
TEST(BooktypeQuery, WhatEachDiscAllows) {
  struct Case {
    const char* spec;
    DiscKind discKind, bookKind;
    BooktypeVerdict verdict;
    bool writeNow;
  } cases[] = {
      {"empty", DiscKind::kNoMedia, DiscKind::kNoMedia, BooktypeVerdict::NoDvd, false},
      {"cd-r", DiscKind::kCdr, DiscKind::kNoMedia, BooktypeVerdict::NoDvd, false},
      {"dvd-r", DiscKind::kDvdMinusR, DiscKind::kDvdMinusR, BooktypeVerdict::NotPlusDisc, false},
      {"dvd-rom", DiscKind::kDvdRom, DiscKind::kDvdRom, BooktypeVerdict::NotPlusDisc, false},
      {"dvd+r", DiscKind::kDvdPlusR, DiscKind::kDvdPlusR, BooktypeVerdict::DiscNotEmpty, false},
      {"dvd+r-dl", DiscKind::kDvdPlusRDl, DiscKind::kDvdPlusRDl, BooktypeVerdict::DiscNotEmpty,
       false},
      {"dvd+r-blank", DiscKind::kDvdPlusR, DiscKind::kDvdPlusR, BooktypeVerdict::Changeable, false},
      {"dvd+rw", DiscKind::kDvdPlusRw, DiscKind::kDvdPlusRw, BooktypeVerdict::Changeable, true},
      // Nothing to read the book type from yet: shown as what it will be written as.
      {"dvd+rw-blank", DiscKind::kDvdPlusRw, DiscKind::kDvdPlusRw, BooktypeVerdict::Changeable,
       true},
      {"foreign:dvd+rw", DiscKind::kDvdPlusRw, DiscKind::kDvdPlusRw,
       BooktypeVerdict::FirmwareUnsupported, false},
  };
  for (const Case& c : cases) {
    auto rig = Rig(c.spec);
    const BooktypeQuery q = QueryBooktype(*rig.dev);
    EXPECT_EQ(q.discKind, c.discKind) << c.spec;
    EXPECT_EQ(q.bookKind, c.bookKind) << c.spec;
    EXPECT_EQ(q.verdict, c.verdict) << c.spec;
    EXPECT_EQ(q.writeNow, c.writeNow) << c.spec;
  }
}

TEST(BooktypeQuery, TheSettingIsKeptAndWrittenNowOntoADvdPlusRw) {
  auto rig = Rig("dvd+rw");
  AtapiDevice& dev = *rig.dev;
  EXPECT_EQ(QueryBooktype(dev).setting, kBooktypeNormal);
  // Store mode changes only the drive's setting. The disc's book type stays DVD+RW until a
  // write-now.
  ASSERT_TRUE(SetBooktype(dev, kBooktypeModeStore, kBooktypeDvdRom));
  BooktypeQuery q = QueryBooktype(dev);
  EXPECT_EQ(q.setting, kBooktypeDvdRom);
  EXPECT_EQ(q.bookKind, DiscKind::kDvdPlusRw);  // the disc itself is unchanged

  // The write-now follows only after confirming the disc is still the one the query saw.
  ASSERT_TRUE(SameDiscAsQueried(dev, q.disc));
  ASSERT_TRUE(SetBooktype(dev, kBooktypeModeWriteNow, kBooktypeDvdRom));
  q = QueryBooktype(dev);
  // The book type now reads DVD-ROM, while the query's disc kind still reports the real medium.
  EXPECT_EQ(q.bookKind, DiscKind::kDvdRom);
  EXPECT_EQ(q.discKind, DiscKind::kDvdPlusRw);  // the drive still knows the medium
}

TEST(BooktypeQuery, AnUnformattedDiscRefusesAWriteNowWithItsOwnText) {
  auto rig = Rig("dvd+rw-blank");
  // A blank DVD+RW passes the query as Changeable, yet the drive refuses the write-now. The
  // user-facing reason comes from WriteNowFailureText.
  EXPECT_FALSE(SetBooktype(*rig.dev, kBooktypeModeWriteNow, kBooktypeDvdRom));
  EXPECT_EQ(WriteNowFailureText(*rig.dev), "Cannot write to unformatted medium !");
}

TEST(BooktypeQuery, ASwappedDiscIsNotTheOneQueried) {
  auto rig = Rig("dvd+rw");
  const BooktypeQuery q = QueryBooktype(*rig.dev);
  EXPECT_TRUE(SameDiscAsQueried(*rig.dev, q.disc));

  // Another disc of the same make and size.
  rig.drive->ChangeDisc(DiscOf("dvd+rw"));
  // The identity must tell apart two discs with the same make and size.
  EXPECT_FALSE(SameDiscAsQueried(*rig.dev, q.disc));

  // Taken out altogether.
  const BooktypeQuery again = QueryBooktype(*rig.dev);
  // After the eject no disc is present, so the identity from the second query matches nothing.
  ASSERT_TRUE(EjectTray(*rig.dev));
  EXPECT_FALSE(SameDiscAsQueried(*rig.dev, again.disc));
}

TEST(BooktypeQuery, Texts) {
  EXPECT_EQ(BooktypeName(0), "NORMAL");
  EXPECT_EQ(BooktypeName(1), "DVD-ROM");
  EXPECT_EQ(BooktypeName(2), "DVD+RW");
  // Only values 0 to 2 have names.
  EXPECT_EQ(BooktypeName(3), "");
  EXPECT_EQ(BooktypeVerdictText(BooktypeVerdict::NotPlusDisc), "It's for DVD+R/+RW disc only.");
  EXPECT_EQ(BooktypeVerdictText(BooktypeVerdict::DiscNotEmpty), "Disc is not empty !");
  EXPECT_EQ(BooktypeVerdictText(BooktypeVerdict::FirmwareUnsupported), "F/W not support !");
}

}  // namespace
}  // namespace dorvex
