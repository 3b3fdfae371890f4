// Identification against hand-made answers: the fixes for answers real drives give (missing
// ATIP, invalid next writable address) and answers no drive should give (short, inflated
// counts), which must never be read past what was transferred.
#include <gtest/gtest.h>

#include "answer_drive.h"
#include "drive/identify/identify.h"
#include "drive/info/disc_info.h"
#include "drive/info/drive_info.h"
#include "drive/info/media_list.h"

namespace dorvex {
namespace {

using identifytest::AnswerDrive;
using identifytest::Bytes;
using identifytest::PutBE16;
using identifytest::PutBE32;

// Every command answered with `length` bytes of `fill`: whatever the counts and lengths in
// them say, the queries read only what arrived (AddressSanitizer checks) and end.
TEST(UntrustedAnswers, ShortAndInflatedAnswersAreReadWithinWhatArrived) {
  const size_t lengths[] = {0, 1, 3, 4, 7, 8, 11, 12, 15, 19, 20, 27, 28, 33, 35, 40, 64, 300};
  const uint8_t fills[] = {0x00, 0xFF, 0x5A};
  for (uint8_t fill : fills) {
    for (size_t length : lengths) {
      SCOPED_TRACE(::testing::Message() << "fill " << int(fill) << ", length " << length);
      AnswerDrive drive([&](const testing::Exchange&) { return Bytes(length, fill); });
      AtapiDevice& dev = drive.Dev();
      const DiscKind kind = DetectDiscKind(dev);
      DvdBookType(dev);
      LayerCount(dev);
      Layer0Sectors(dev, true);
      AtipTime(dev, kAtipLeadIn);
      DyeType(dev, kind);
      FirstTrackStart(dev, 1);
      LastTrackLength(dev, 1);
      TrackCount(dev);
      BlankTrackNumber(dev);
      NextWritable(dev);
      for (DiscKind k : {DiscKind::kCdr, DiscKind::kNormalCdRw, DiscKind::kDvdMinusRw,
                         DiscKind::kDvdPlusRw, DiscKind::kDvdPlusR}) {
        TotalCapacity(dev, k);
        FreeBlocks(dev, k);
        DataEnd(dev, k);
        Formatted(dev, k);
        MediaIdText(dev, k);
        DiscManufacturer(dev, k);
      }
      MaxReadSpeed(dev);
      MaxWriteSpeed(dev);
      QueryDiscInfo(dev);
      QueryDriveInfo(dev);
      QueryMediaList(dev);
    }
  }
}

// A disc information answer of an appendable disc.
Bytes AppendableDiscInfo() {
  Bytes b(34, 0);
  b[2] = 0x01 | 0x04;  // disc appendable, last session incomplete
  b[4] = 1;            // sessions
  b[5] = 1;            // first track in last session
  b[6] = 2;            // last track in last session
  return b;
}

TEST(NextWritableAddress, NeedsTheValidBit) {
  const std::pair<uint8_t, int64_t> cases[] = {{0x01, 123456}, {0x00, -1}, {0x02, -1}};
  for (auto [byte7, expected] : cases) {
    AnswerDrive drive([byte7](const testing::Exchange& x) -> std::optional<Bytes> {
      if (x.cdb[0] == 0x51) return AppendableDiscInfo();
      if (x.cdb[0] != 0x52) return std::nullopt;
      Bytes b(36, 0);
      b[7] = byte7;
      PutBE32(b, 12, 123456);
      return b;
    });
    EXPECT_EQ(NextWritableAddress(drive.Dev(), 2), expected) << int(byte7);
    EXPECT_EQ(NextWritable(drive.Dev()), expected);
  }
}

TEST(CdCapacity, WithoutAtipComesFromTheRecordedArea) {
  struct Case {
    const char* name;
    bool atip, readCapacity, toc;
    int32_t expected;
  };
  const Case cases[] = {
      {"ATIP lead-out 79:59:74", true, true, true, 359849},
      {"no ATIP: READ CAPACITY", false, true, true, 300000},
      {"no ATIP, no capacity: TOC lead-out", false, false, true, 299990},
      {"nothing", false, false, false, 0},
  };
  for (const Case& c : cases) {
    AnswerDrive drive([&c](const testing::Exchange& x) -> std::optional<Bytes> {
      if (x.cdb[0] == 0x43 && (x.cdb[2] & 0x0F) == 4 && c.atip) {
        Bytes b(28, 0);
        b[1] = 26;
        b[8] = 97, b[9] = 24, b[10] = 1;
        b[12] = 79, b[13] = 59, b[14] = 74;
        return b;
      }
      if (x.cdb[0] == 0x43 && (x.cdb[2] & 0x0F) == 0 && c.toc) {
        Bytes b(12, 0);
        b[3] = 1;
        b[6] = 0xAA;
        PutBE32(b, 8, 299990);
        return b;
      }
      if (x.cdb[0] == 0x51) {
        Bytes b(34, 0);
        b[2] = 0x0E;
        for (size_t i = 16; i < 24; ++i) b[i] = 0xFF;
        return b;
      }
      if (x.cdb[0] == 0x25 && c.readCapacity) {
        Bytes b(8, 0);
        PutBE32(b, 0, 299999);
        PutBE32(b, 4, 2048);
        return b;
      }
      return std::nullopt;
    });
    EXPECT_EQ(CdCapacity(drive.Dev()), c.expected) << c.name;
  }
}

// Physical format information of a DVD+R: book type, start sector 030000h, media ids.
Bytes PlusPhysicalFormat(uint8_t bookType, const char* id, const char* type) {
  Bytes b(2052, 0);
  PutBE16(b, 0, 2050);
  b[4] = static_cast<uint8_t>(bookType << 4 | 1);
  PutBE32(b, 8, 0x030000);
  std::memcpy(&b[23], id, std::strlen(id));
  std::memcpy(&b[31], type, std::strlen(type));
  return b;
}

Bytes ConfigurationHeader(uint16_t profile) {
  Bytes b(8, 0);
  PutBE32(b, 0, 4);
  PutBE16(b, 6, profile);
  return b;
}

TEST(DvdPlusMediaType, ReadsTheRevisionByte) {
  AnswerDrive drive([](const testing::Exchange& x) -> std::optional<Bytes> {
    if (x.cdb[0] == 0xAD) return PlusPhysicalFormat(10, "MCC", "0041");
    return std::nullopt;
  });
  EXPECT_EQ(ReadDvdPlusMediaType(drive.Dev()), "0041");
  const testing::Exchange& sent = drive.Log().back();
  EXPECT_GE(sent.cdb[8] << 8 | sent.cdb[9], 35);
}

TEST(DvdBookType, ADvdPlusRWrittenAsDvdRom) {
  AnswerDrive drive([](const testing::Exchange& x) -> std::optional<Bytes> {
    if (x.cdb[0] == 0xAD) return PlusPhysicalFormat(0, "MCC", "004");
    if (x.cdb[0] == 0x46) return ConfigurationHeader(0x1B);
    return std::nullopt;
  });
  EXPECT_EQ(DetectDiscKind(drive.Dev()), DiscKind::kDvdPlusR);
  EXPECT_EQ(DvdBookType(drive.Dev()), DiscKind::kDvdRom);
}

// Capabilities page 2Ah: byte 2 bit 3 DVD-ROM read, byte 3 bit 0 CD-R and bit 1 CD-RW write.
Bytes Capabilities(uint8_t read, uint8_t write) {
  Bytes b(8 + 32, 0);
  b[8] = 0x2A;
  b[9] = 30;
  b[10] = read;
  b[11] = write;
  return b;
}

TEST(DetectDriveKind, FromTheCapabilitiesPageWhenGetConfigurationIsRejected) {
  struct Case {
    uint8_t read, write, kind;
  };
  const Case cases[] = {{0x08, 0x03, 4}, {0x08, 0x00, 2}, {0x00, 0x03, 3}, {0x00, 0x00, 1}};
  for (const Case& c : cases) {
    AnswerDrive drive([&c](const testing::Exchange& x) -> std::optional<Bytes> {
      if (x.cdb[0] == 0x5A) return Capabilities(c.read, c.write);
      return std::nullopt;
    });
    EXPECT_EQ(Code(DetectDriveKind(drive.Dev())), c.kind) << int(c.read) << "/" << int(c.write);
  }
}

TEST(LastTrackLength, CountsOnlyTheDescriptorsThatArrived) {
  // A full TOC that claims 200 descriptors but carries two: track 1 of session 1 at 00:02:00
  // and its B0 point, the next program area at 05:00:00 (LBA 22350).
  AnswerDrive drive([](const testing::Exchange& x) -> std::optional<Bytes> {
    if (x.cdb[0] != 0x43) return std::nullopt;
    Bytes b(4 + 2 * 11, 0);
    PutBE16(b, 0, 2 + 200 * 11);
    b[2] = 1, b[3] = 1;
    const uint8_t track[] = {1, 0x14, 0, 1, 0, 0, 0, 0, 0, 2, 0};
    const uint8_t b0[] = {1, 0x54, 0, 0xB0, 5, 0, 0, 2, 79, 59, 74};
    std::memcpy(&b[4], track, 11);
    std::memcpy(&b[15], b0, 11);
    return b;
  });
  EXPECT_EQ(FirstTrackStart(drive.Dev(), 1), 0);
  EXPECT_EQ(LastTrackLength(drive.Dev(), 1), 22350 - 0 - 11250);
  EXPECT_EQ(LastTrackLength(drive.Dev(), 2), 0);
}

}  // namespace
}  // namespace dorvex
