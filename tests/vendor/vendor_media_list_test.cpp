/*
 * Tests DecodeMediaList, which walks a vendor media table in 16-byte records, and its media-class
 * helpers. The builders put the class at byte 0 and the speed at byte 1. From byte 2 they put
 * either the lead-in and lead-out times or a media id, and Table joins the records. The tests
 * cover the decoded fields and the rules for skipping and stopping. They also check that decoding
 * the device's Received() bytes sees only what the last command transferred.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/commands/vendor.h"
#include "fake_drive.h"

namespace dorvex {
namespace {

using vendortest::Data;
using vendortest::FakeDrive;

using Record = std::vector<uint8_t>;

// Times not supplied stay zero; the first three bytes of the list become the lead-in and the next
// three the lead-out.
Record CdRecord(uint8_t mediaClass, uint8_t speed, std::vector<uint8_t> times) {
  Record r(16, 0);
  r[0] = mediaClass;
  r[1] = speed;
  std::copy(times.begin(), times.end(), r.begin() + 2);
  return r;
}

// The id is copied byte for byte, embedded zeros included, and the rest of the 16 bytes stays
// zero.
Record DvdRecord(uint8_t mediaClass, uint8_t speed, const std::string& id) {
  Record r(16, 0);
  r[0] = mediaClass;
  r[1] = speed;
  std::copy(id.begin(), id.end(), r.begin() + 2);
  return r;
}

std::vector<uint8_t> Table(const std::vector<Record>& records) {
  std::vector<uint8_t> bytes;
  for (const Record& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

TEST(VendorMediaList, DecodesCdAndDvdRecords) {
  const auto entries = DecodeMediaList(Table({
      CdRecord(kMediaClassCdR, 30, {0x97, 0x26, 0x66, 0x79, 0x59, 0x71}),
      CdRecord(kMediaClassCdRw, 10, {0x97, 0x15, 0x10, 0x74, 0x30, 0x00}),
      CdRecord(kMediaClassLsCdr, 48, {0x97, 0x24, 0x01, 0x79, 0x59, 0x74}),
      CdRecord(kMediaClassUsRw, 32, {0x97, 0x10, 0x20}),
      CdRecord(kMediaClassHsRw, 12, {0x97, 0x22, 0x30, 0x79, 0x59, 0x73}),
      DvdRecord(kMediaClassDvdPlusR, 8, "RICOHJPNR01"),
      DvdRecord(kMediaClassDvdPlusRw, 4, "MKM-A02"),
      DvdRecord(kMediaClassDvdMinusR, 16, "TYG02"),
      DvdRecord(kMediaClassDvdMinusR2, 8, std::string("CMC\0AB", 6)),
  }));
  ASSERT_EQ(entries.size(), 9u);

  EXPECT_EQ(entries[0].recordNumber, 1u);
  EXPECT_EQ(entries[0].mediaClass, kMediaClassCdR);
  EXPECT_EQ(entries[0].speed, 30);
  EXPECT_EQ(entries[0].leadIn, (CdTime{97, 26, 66}));
  // Number() joins the three fields as two-digit decimal groups: 97, 26, 66 gives 972666.
  EXPECT_EQ(entries[0].leadIn.Number(), 972666u);
  EXPECT_TRUE(entries[0].hasLeadOut);
  EXPECT_EQ(entries[0].leadOut, (CdTime{79, 59, 71}));

  // Only CD-R, LS-CDR and HS-RW records carry a lead-out time.
  EXPECT_EQ(entries[1].leadIn, (CdTime{97, 15, 10}));
  EXPECT_FALSE(entries[1].hasLeadOut);
  EXPECT_EQ(entries[1].leadOut, CdTime{});
  EXPECT_TRUE(entries[2].hasLeadOut);
  EXPECT_FALSE(entries[3].hasLeadOut);
  EXPECT_TRUE(entries[4].hasLeadOut);
  EXPECT_EQ(entries[4].leadOut, (CdTime{79, 59, 73}));

  EXPECT_EQ(entries[5].mediaId, "RICOHJPNR01");
  EXPECT_EQ(entries[5].speed, 8);
  EXPECT_EQ(entries[6].mediaId, "MKM-A02");
  EXPECT_EQ(entries[7].mediaId, "TYG02");
  EXPECT_EQ(entries[8].mediaId, "CMC");  // the id ends at a zero byte
  // Record numbers count from 1 in table order, so the ninth record is 9.
  EXPECT_EQ(entries[8].recordNumber, 9u);

  EXPECT_STREQ(MediaClassName(kMediaClassCdR), "CD-R");
  EXPECT_STREQ(MediaClassName(kMediaClassLsCdr), "LS-CDR");
  EXPECT_STREQ(MediaClassName(kMediaClassDvdMinusR2), "DVD-R");
  EXPECT_STREQ(MediaClassName(7), "");
  EXPECT_TRUE(IsCdMediaClass(kMediaClassHsRw));
  EXPECT_TRUE(IsDvdMediaClass(kMediaClassDvdPlusRw));
  EXPECT_FALSE(IsCdMediaClass(0) || IsDvdMediaClass(0) || IsDvdMediaClass(14));
}

// Each case lists the record numbers decoded. Numbers follow a record's position, so skipped
// records leave gaps. A class-0 record ends the walk only when its byte 2 is nonzero, so such a
// first record yields no entries at all.
TEST(VendorMediaList, WalkRules) {
  const Record cdr = CdRecord(kMediaClassCdR, 16, {0x97, 0x24, 0x01, 0x79, 0x59, 0x74});
  const Record endMark = CdRecord(kMediaClassEnd, 0, {0x01});
  const Record emptyEnd(16, 0);
  struct Case {
    std::string name;
    std::vector<uint8_t> answer;
    std::vector<uint32_t> numbers;  // record numbers of the entries
  };
  std::vector<uint8_t> partial = Table({cdr, cdr});
  // One full record and 15 bytes of the second, one byte short of a record.
  partial.resize(16 + 15);
  const std::vector<Case> cases = {
      {"empty answer", {}, {}},
      {"first record has class 0", Table({endMark, cdr, cdr}), {}},
      {"a zero byte 2 skips the record but keeps its number",
       Table({cdr, cdr, CdRecord(kMediaClassCdR, 16, {0x00, 0x24}), cdr}),
       {1, 2, 4}},
      {"class 0 with byte 2 zero does not end the walk", Table({cdr, emptyEnd, cdr}), {1, 3}},
      {"class 0 with byte 2 set ends the walk", Table({cdr, endMark, cdr}), {1}},
      {"classes not shown are skipped",
       Table({CdRecord(6, 1, {1}), CdRecord(9, 1, {1}), CdRecord(14, 1, {1}),
              CdRecord(0xFF, 1, {1}), cdr}),
       {5}},
      {"a partial record at the end is ignored", partial, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> numbers;
    for (const MediaListEntry& e : DecodeMediaList(c.answer)) numbers.push_back(e.recordNumber);
    EXPECT_EQ(numbers, c.numbers);
  }
}

TEST(VendorMediaList, WalksOnlyWhatTheDriveTransferred) {
  const Record cdr = CdRecord(kMediaClassCdR, 16, {0x97, 0x24, 0x01, 0x79, 0x59, 0x74});
  FakeDrive drive;

  // A full table of 0xFFFE bytes: 4095 complete records, the last partial one ignored.
  std::vector<uint8_t> full;
  while (full.size() < kMediaListLength) full.insert(full.end(), cdr.begin(), cdr.end());
  // The table holds 4096 records (65536 bytes), but the request asks for 0xFFFE = 65534 bytes.
  // Those hold 4095 whole records and 14 bytes that are dropped.
  drive.Queue(Data(full));
  ASSERT_TRUE(ReadMediaList(drive.dev(), 0, kMediaListLength));
  const auto all = DecodeMediaList(drive.dev().Received());
  ASSERT_EQ(all.size(), 4095u);
  EXPECT_EQ(all.back().recordNumber, 4095u);

  // A short second answer: DataIn still holds the first table behind it.
  drive.Queue(Data(Table({cdr, cdr})));
  ASSERT_TRUE(ReadMediaList(drive.dev(), 0, kMediaListLength));
  // Received() covers only the 32 bytes transferred this time, so the older records left behind
  // them are not decoded.
  EXPECT_EQ(DecodeMediaList(drive.dev().Received()).size(), 2u);

  drive.Queue(vendortest::Rejected(5, 0x20, 0));
  EXPECT_FALSE(ReadMediaList(drive.dev(), 0, kMediaListLength));
  // After a rejected command nothing counts as received, so neither earlier table is decoded.
  EXPECT_TRUE(DecodeMediaList(drive.dev().Received()).empty());
}

}  // namespace
}  // namespace dorvex
