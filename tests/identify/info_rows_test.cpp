// The information rows' own rules: region lists, copy text, write speed descriptors, the
// drive's region, serial number and burst rate rows, and the firmware media list.
#include <gtest/gtest.h>

#include <algorithm>

#include "answer_drive.h"
#include "drive/info/capabilities_rows.h"
#include "drive/info/disc_info.h"
#include "drive/info/drive_info.h"
#include "drive/info/info_row.h"
#include "drive/info/media_list.h"

namespace dorvex {
namespace {

using identifytest::AnswerDrive;
using identifytest::Bytes;
using identifytest::PutBE16;

// Returns a pointer into rows, valid only while that vector lives; where the vector is a
// temporary, the tests only compare the pointer with nullptr.
const InfoRow* FindRow(const std::vector<InfoRow>& rows, const std::string& caption) {
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](const InfoRow& r) { return r.caption == caption; });
  return it == rows.end() ? nullptr : &*it;
}

TEST(InfoRows, RegionList) {
  // Each set mask bit drops a region, with bit n standing for region n+1. FDh clears only bit 1
  // and gives "2", F0h leaves bits 0 to 3 clear for "1,2,3,4", and FFh gives an empty list.
  const std::pair<uint8_t, const char*> cases[] = {
      {0x00, "1,2,3,4,5,6,7,8"}, {0xFD, "2"}, {0xFF, ""}, {0xFE, "1"}, {0x7F, "8"},
      {0xF0, "1,2,3,4"},
  };
  for (auto [mask, list] : cases) EXPECT_EQ(RegionList(mask), list) << int(mask);
}

TEST(InfoRows, CopyTextPadsCaptionsTo36) {
  const std::vector<InfoRow> rows = {{"Disc Type", "CDR"},
                                     {std::string(40, 'C'), "long caption kept"}};
  // Captions are padded with spaces to 36 characters (9 + 27 for "Disc Type"), then come a tab,
  // the value and CRLF. A 40-character caption is kept whole, and no rows give an empty string.
  EXPECT_EQ(InfoRowsCopyText(rows), "Disc Type" + std::string(27, ' ') + "\tCDR\r\n" +
                                        std::string(40, 'C') + "\tlong caption kept\r\n");
  EXPECT_EQ(InfoRowsCopyText({}), "");
}

TEST(InfoRows, NumberTexts) {
  EXPECT_EQ(MbText(359849), "702.80 MB");
  EXPECT_EQ(GbText(2295104), "4.38 GB");
  EXPECT_EQ(GbText(0), "0.00 GB");
  EXPECT_EQ(DvdSpeedText(22160), "16.0x");
  EXPECT_EQ(DvdSpeedText(0), "0.0x");
  // 175 is below 7056/40 = 176.4 and shows 0x, so the CD speed is cut to a whole number rather
  // than rounded. 22160 is 16 × 1385 and shows 16.0x.
  EXPECT_EQ(CdSpeedText(7056), "40x");
  EXPECT_EQ(CdSpeedText(175), "0x");
}

// MODE SENSE(10) page 2Ah: maximum write speed 7056 (40x), current 5644 CAV, and descriptors
// as given; the count field says `count` whatever was sent.
Bytes CapabilitiesWithDescriptors(std::vector<std::pair<uint8_t, uint16_t>> descriptors,
                                  uint16_t count) {
  // The 8-byte mode header is left zero, the 32-byte page starts at offset 8, and 4-byte
  // descriptors follow. b[9] is the page length counted after itself: three descriptors give 52
  // bytes and a length of 42.
  Bytes b(8 + 32 + 4 * descriptors.size(), 0);
  b[8] = 0x2A;
  b[9] = static_cast<uint8_t>(b.size() - 10);
  // Page bytes 18, 27, 28 and 30 hold the maximum write speed, the rotation control (1, shown as
  // CAV), the current write speed and the descriptor count.
  PutBE16(b, 8 + 18, 7056);
  b[8 + 27] = 1;
  PutBE16(b, 8 + 28, 5644);
  PutBE16(b, 8 + 30, count);
  for (size_t i = 0; i < descriptors.size(); ++i) {
    // Byte 1 of a descriptor is its rotation control (0 shows as CLV, 1 as CAV), and bytes 2 and 3
    // are its speed.
    b[8 + 32 + 4 * i + 1] = descriptors[i].first;
    PutBE16(b, 8 + 32 + 4 * i + 2, descriptors[i].second);
  }
  return b;
}

TEST(InfoRows, WriteSpeedDescriptorsAboveTheMaximumAreSkipped) {
  const std::vector<std::pair<uint8_t, uint16_t>> descriptors = {{1, 7056}, {0, 8467}, {0, 5644}};
  // 8467 is above the 7056 maximum and is dropped without leaving a gap in the numbering. A count
  // of 60 yields the same rows as 3, so a count above the descriptors sent adds none.
  for (uint16_t count : {uint16_t{3}, uint16_t{60}}) {
    AnswerDrive drive([&](const testing::Exchange& x) -> std::optional<Bytes> {
      if (x.cdb[0] == 0x5A) return CapabilitiesWithDescriptors(descriptors, count);
      return std::nullopt;
    });
    CapabilitiesPage page;
    ASSERT_TRUE(page.Read(drive.Dev()));
    std::vector<InfoRow> rows;
    // With false, as the expectation shows, no Maximum Write Speed row is appended; only the
    // current speed and the descriptors are.
    page.AppendWriteSpeedRows(rows, false);
    const std::vector<InfoRow> expected = {
        {"Current Write Speed", "32x CAV"},
        {"Write Speed Performance Descriptor 1", "40x CAV"},
        {"Write Speed Performance Descriptor 2", "32x CLV"},
    };
    EXPECT_EQ(rows, expected) << count;
  }
}

// REPORT KEY format 08h answer, the serial number feature and READ BUFFER as given.
struct DriveAnswers {
  std::optional<std::pair<uint8_t, uint8_t>> rpc;  // byte 4, region mask
  std::optional<uint8_t> serialLength;             // additional length of feature 0108h
  int failingReadBuffer = -1;                      // which READ BUFFER fails, -1 none
};

// An unset rpc or serialLength rejects REPORT KEY or GET CONFIGURATION. READ BUFFER calls are
// counted from 0 and only the one at failingReadBuffer is rejected, so -1 never matches.
std::vector<InfoRow> DriveRows(const DriveAnswers& a) {
  int readBuffers = 0;
  AnswerDrive drive([&](const testing::Exchange& x) -> std::optional<Bytes> {
    switch (x.cdb[0]) {
      case 0x12: {
        Bytes b = AnswerDrive::Inquiry();
        // The 20 bytes from INQUIRY byte 36 become the Date Code row whole. The serial number row
        // takes its ten characters from here, since the feature data stays all zero.
        std::memcpy(&b[36], "  04/05/06SN01234567", 20);
        return b;
      }
      case 0x5A:
        // Page bytes 2 and 3 stay zero, so the drive shows no DVD reading, and DriveRows({}) gets
        // no Region row.
        return CapabilitiesWithDescriptors({}, 0);
      case 0xA4: {
        if (!a.rpc) return std::nullopt;
        Bytes b(8, 0);
        b[1] = 6;
        b[4] = a.rpc->first;
        b[5] = a.rpc->second;
        b[6] = 1;
        return b;
      }
      case 0x46: {
        if (!a.serialLength) return std::nullopt;
        Bytes b(12 + *a.serialLength, 0);
        // A single feature descriptor 0108h follows the 8-byte header, with its additional length
        // in byte 11 and its data left zero.
        PutBE16(b, 8, 0x0108);
        b[11] = *a.serialLength;
        return b;
      }
      case 0x3C:
        if (readBuffers++ == a.failingReadBuffer) return std::nullopt;
        return Bytes(x.length, 0);
      default:
        return std::nullopt;
    }
  });
  return QueryDriveInfo(drive.Dev());
}

TEST(DriveInfoRows, RegionState) {
  struct Case {
    uint8_t state, mask;
    const char* region;
  };
  // Byte 4 packs the type code in bits 7-6, vendor resets in bits 5-3 and user resets in bits 2-0,
  // so 25h gives 4 and 5. Type 0 reads Unset, type 1 reads Unset with every region bit set, and
  // type 3 with mask 0 lists all eight regions.
  const Case cases[] = {
      {0x00 | 0x25, 0xFD, "Unset"},  // type code 0
      {0x40 | 0x25, 0xFF, "Unset"},  // no region bit clear
      {0x40 | 0x25, 0xFD, "2"},
      {0xC0 | 0x25, 0x00, "1,2,3,4,5,6,7,8"},
  };
  for (const Case& c : cases) {
    const std::vector<InfoRow> rows = DriveRows({std::make_pair(c.state, c.mask), {}, -1});
    ASSERT_NE(FindRow(rows, "Region"), nullptr);
    EXPECT_EQ(FindRow(rows, "Region")->value, c.region) << int(c.state) << "/" << int(c.mask);
    EXPECT_EQ(FindRow(rows, "Vendor Resets Available")->value, "4");
    EXPECT_EQ(FindRow(rows, "User Resets Available")->value, "5");
    EXPECT_EQ(FindRow(rows, "RPC Scheme")->value, "RPC II");
  }
  // No RPC report: a drive that reads DVD (kind 2 from its capabilities) is region free, one
  // that reads only CD has no region row.
  EXPECT_EQ(FindRow(DriveRows({}), "Region"), nullptr);
}

TEST(DriveInfoRows, SerialNumberNeedsAnOddFeatureLength) {
  // Of the lengths tried, only 10 shows the serial row; the Date Code row is the same in every
  // case.
  const std::pair<uint8_t, bool> cases[] = {
      {0, false}, {4, false}, {8, false}, {12, false}, {10, true}};
  for (auto [length, shown] : cases) {
    const std::vector<InfoRow> rows = DriveRows({{}, length, -1});
    const InfoRow* serial = FindRow(rows, "Serial Number");
    EXPECT_EQ(serial != nullptr, shown) << int(length);
    if (serial) {
      EXPECT_EQ(serial->value, "SN01234567");
    }
    EXPECT_EQ(FindRow(rows, "Date Code")->value, "04/05/06SN01234567");
  }
}

TEST(DriveInfoRows, OneFailedReadBufferRemovesTheBurstRate) {
  const std::vector<InfoRow> rows = DriveRows({});
  ASSERT_NE(FindRow(rows, "Burst Rate"), nullptr);
  EXPECT_NE(FindRow(rows, "Burst Rate")->value.find(" MB/S"), std::string::npos);
  // Failing the 1st, 58th or 100th READ BUFFER each removes the row, so the burst rate issues at
  // least 100 READ BUFFERs.
  for (int failing : {0, 57, 99}) {
    EXPECT_EQ(FindRow(DriveRows({{}, {}, failing}), "Burst Rate"), nullptr) << failing;
  }
}

TEST(DriveInfoRows, LaserDecayRowsForTheReadingsGiven) {
  // A negative reading leaves its row out. A reading that is present shows with two decimals and a
  // percent sign, so 12.345 shows as 12.35.
  EXPECT_EQ(LaserDecayRows(7.0, -1.0), (std::vector<InfoRow>{{"CD Decayed", "7.00 %"}}));
  EXPECT_EQ(LaserDecayRows(-1.0, 12.345), (std::vector<InfoRow>{{"DVD Decayed", "12.35 %"}}));
  EXPECT_TRUE(LaserDecayRows(-1.0, -1.0).empty());
}

// A CD writer (kind 3) with a firmware media list.
TEST(MediaListRows, RecordsAreNumberedWithSkippedOnesCounted) {
  AnswerDrive drive([](const testing::Exchange& x) -> std::optional<Bytes> {
    if (x.cdb[0] == 0x5A) return CapabilitiesWithDescriptors({}, 0);
    if (x.cdb[0] != 0xDF) return std::nullopt;
    // Six 16-byte records. Byte 0 is the class, byte 1 the speed shown in parentheses, and from
    // byte 2 comes the media ID; CD ID bytes print as their hex digits, so 97h 26h 66h gives
    // 97:26:66.
    Bytes b(16 * 6, 0);
    const uint8_t cdr[] = {1, 30, 0x97, 0x26, 0x66, 0x79, 0x59, 0x71};
    std::memcpy(&b[0], cdr, sizeof cdr);
    const uint8_t rw[] = {2, 10, 0x97, 0x24, 0x01};
    std::memcpy(&b[16], rw, sizeof rw);
    b[32] = 1;  // byte 2 is 0: skipped, still counted
    b[48] = 10;
    b[49] = 8;
    std::memcpy(&b[50], "MCC 004    ", 11);
    b[64] = 7;  // a class not shown
    b[66] = 1;
    b[82] = 1;  // class 0 with byte 2 set ends the table
    return b;
  });
  // The skipped third record still counts, so the DVD+R record is numbered 4. The class 7 record
  // gives no row, and the sixth record ends the table.
  const std::vector<InfoRow> expected = {
      {"Supported Media List 1", "97:26:66/79:59:71 CD-R (30 x)"},
      {"Supported Media List 2", "97:24:01 CD-RW (10 x)"},
      {"Supported Media List 4", "MCC 004     DVD+R (08 x)"},
  };
  const MediaList list = QueryMediaList(drive.Dev());
  EXPECT_FALSE(list.refused);
  EXPECT_EQ(MediaListInfoRows(list), expected);
  EXPECT_EQ(list.rows[0].manufacturer, "CMC Magnetics Corporation");
  EXPECT_EQ(list.rows[1].manufacturer, "Taiyo Yuden Company Limited");
  EXPECT_EQ(list.rows[2].manufacturer, "");
}

TEST(MediaListRows, DvdWritersAreRefusedWithoutTheQuery) {
  AnswerDrive drive([](const testing::Exchange& x) -> std::optional<Bytes> {
    if (x.cdb[0] == 0x5A) {  // reads DVD, writes CD-R/RW
      Bytes b = CapabilitiesWithDescriptors({}, 0);
      b[10] = 0x08;
      b[11] = 0x03;
      return b;
    }
    if (x.cdb[0] == 0x46) {  // profile list with DVD-R only: kind 5
      // The 8-byte header is followed by feature 0000h with additional length 4, holding one
      // profile, 0011h, in bytes 12 and 13.
      Bytes b(16, 0);
      b[11] = 4;
      b[13] = 0x11;
      return b;
    }
    return std::nullopt;
  });
  const MediaList list = QueryMediaList(drive.Dev());
  EXPECT_TRUE(list.refused);
  EXPECT_TRUE(list.rows.empty());
  // For a DVD writer, kind 5, the refusal comes before any media list command, so no DFh may
  // appear in the log.
  for (const testing::Exchange& x : drive.Log()) EXPECT_NE(x.cdb[0], 0xDF);
}

}  // namespace
}  // namespace dorvex
