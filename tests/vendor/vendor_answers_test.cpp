/*
 * Checks the vendor-command decoders. Each test either queues an answer on a FakeDrive, sends the
 * command and decodes what the device now returns from Received(), or calls a decoder on a buffer
 * built by hand. The cases pin down byte positions and value formats for positions, error counts,
 * flash and media ids, and the book type. They also show that a decoder yields nothing when fewer
 * bytes arrived than it reads, including after a failed command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drive/commands/vendor.h"
#include "fake_drive.h"

namespace dorvex {
namespace {

using vendortest::Data;
using vendortest::FakeDrive;

// 128 bytes with the given ones at the start and zeros after.
std::vector<uint8_t> Answer(std::vector<uint8_t> head, size_t size = 128) {
  // Pads with zeros up to size; a head longer than size is cut to size.
  head.resize(size, 0);
  return head;
}

TEST(VendorAnswers, DiagPositionAndCounts) {
  FakeDrive drive;
  AtapiDevice& dev = drive.dev();

  drive.Queue(Data(Answer({0x12, 0x34, 0x56})));
  ASSERT_TRUE(DiagReadPosition(dev));
  const auto cd = DecodeCdPosition(dev.Received());
  ASSERT_TRUE(cd);
  // The three bytes are read as BCD: 0x12 0x34 0x56 gives 12:34:56.
  EXPECT_EQ(cd->time, (CdTime{12, 34, 56}));
  // (12 × 60 + 34) × 75 + 56 − 150 = 56606 − 150 = 56456.
  EXPECT_EQ(cd->lba, 56456);
  // The DVD position reads the same three bytes as one big-endian number.
  EXPECT_EQ(DecodeDvdPosition(dev.Received()), 0x123456u);

  // Lead-in times decode to negative LBAs; BCD digits are not validated.
  EXPECT_EQ(DecodeCdPosition(Answer({0x00, 0x01, 0x74}))->lba, -1);
  // Each nibble is used as a digit: 0x0A gives 0 × 10 + 10 = 10, and 0xFF gives 15 × 10 + 15 =
  // 165.
  EXPECT_EQ(DecodeCdPosition(Answer({0x0A, 0xFF, 0x00}))->time, (CdTime{10, 165, 0}));

  drive.Queue(Data(Answer({0x01, 0x02, 0xFF, 0xFE, 0, 3, 0x01, 0x10, 0, 0, 0, 0, 9})));
  ASSERT_TRUE(DiagReadCounts(dev));
  const auto c1c2 = DecodeC1C2Counts(dev.Received());
  ASSERT_TRUE(c1c2);
  // C1 is big-endian bytes 0-1 and C2 is bytes 2-3, unsigned, so 0xFFFE stays 65534.
  EXPECT_EQ(c1c2->c1, 0x0102);
  EXPECT_EQ(c1c2->c2, 0xFFFE);
  const auto atipCd = DecodeAtipCounts(dev.Received(), false);
  ASSERT_TRUE(atipCd);
  // Errors come from bytes 4-5 (0, 3), and the 9 in byte 12 is the continuous count.
  EXPECT_EQ(atipCd->errors, 3);
  EXPECT_EQ(atipCd->continuous, 9);
  EXPECT_EQ(atipCd->units, 75);  // one second of ATIP frames, whatever bytes 6-7 say
  const auto atipDvd = DecodeAtipCounts(dev.Received(), true);
  ASSERT_TRUE(atipDvd);
  // For DVD, the units come from bytes 6-7: 0x01, 0x10 gives 0x0110.
  EXPECT_EQ(atipDvd->units, 0x0110);
}

TEST(VendorAnswers, ErrorReportOnCdAndDvd) {
  // CD: bytes 1-3 binary minute, second, frame.
  const auto cd = DecodeCdErrorReport(Answer({0x00, 12, 34, 56, 0x00, 0x05, 0x01, 0x02}, 8));
  ASSERT_TRUE(cd);
  EXPECT_EQ(cd->time, (CdTime{12, 34, 56}));
  EXPECT_EQ(cd->lba, 56456);
  EXPECT_EQ(cd->c1, 5);
  EXPECT_EQ(cd->c2, 0x0102);

  // DVD: the single-layer scan takes bytes 0-3, the dual-layer scan bytes 1-3.
  const auto reply = Answer({0x01, 0x23, 0x45, 0x67, 0x00, 0x2A, 0x00, 0x03}, 8);
  const auto single = DecodeDvdErrorReport(reply, false);
  const auto dual = DecodeDvdErrorReport(reply, true);
  ASSERT_TRUE(single && dual);
  // The single-layer address uses all four bytes 0x01234567; the dual-layer address skips byte 0.
  EXPECT_EQ(single->address, 0x01234567u);
  EXPECT_EQ(dual->address, 0x234567u);
  // PI is bytes 4-5 (0x002A = 42) and PIF is bytes 6-7 (3), the same for both scans.
  EXPECT_EQ(single->pi, 42);
  EXPECT_EQ(single->pif, 3);
  EXPECT_EQ(dual->pi, 42);
}

TEST(VendorAnswers, FlashIdMediaIdAndBooktype) {
  // An answer of 128 zero bytes is refused.
  EXPECT_FALSE(DecodeFlashId(Answer({})));
  const auto flash = DecodeFlashId(Answer({0xBF, 0xD7}));
  ASSERT_TRUE(flash);
  EXPECT_EQ(flash->manufacturer, 0xBF);
  EXPECT_EQ(flash->device, 0xD7);
  // Any non-zero byte of the 128 makes the answer valid, even with both ids 0.
  std::vector<uint8_t> late = Answer({});
  late[127] = 1;
  EXPECT_TRUE(DecodeFlashId(late));
  // ... but nothing past the 128 counts.
  std::vector<uint8_t> beyond = Answer({}, 200);
  beyond[150] = 1;
  EXPECT_FALSE(DecodeFlashId(beyond));

  const std::vector<uint8_t> plus = {'M', 'C', 'C', 0, 0, 0, 0, 0, 'x', 'x', 'x', 'x'};
  // Zero bytes end the DVD+ vendor text, so only "MCC" remains and the "xxxx" after the zeros is
  // never reached.
  EXPECT_EQ(DecodeMediaIdVendor(plus, kDvdPlusMediaIdVendorChars), "MCC");
  const std::vector<uint8_t> full = {'R', 'I', 'C', 'O', 'H', 'J', 'P', 'N', 'R', '0', '1', 'Z'};
  // With the DVD+ count, twelve letters are cut to eight; the DVD- count keeps all twelve.
  EXPECT_EQ(DecodeMediaIdVendor(full, kDvdPlusMediaIdVendorChars), "RICOHJPN");
  EXPECT_EQ(DecodeMediaIdVendor(full, kDvdMinusMediaIdVendorChars), "RICOHJPNR01Z");

  struct BooktypeCase {
    uint8_t byte0;
    uint8_t index;
  };
  // Bytes 0, 1 and 2 give the same index; 3, 0x81 and 0xFF fall back to 0.
  for (const BooktypeCase c : {BooktypeCase{0, 0}, {1, 1}, {2, 2}, {3, 0}, {0x81, 0}, {0xFF, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.byte0));
    EXPECT_EQ(DecodeBooktypeSetting(Answer({c.byte0})), c.index);
  }
  // An empty answer yields nothing rather than index 0.
  EXPECT_FALSE(DecodeBooktypeSetting({}));
}

// Each decoder needs a number of bytes; a drive that transfers fewer yields nothing, even
// though DataIn still holds the previous, longer answer.
TEST(VendorAnswers, ShortAnswersDecodeToNothing) {
  // Each case gives the command to send, the fewest bytes its decoder accepts, and a check that
  // the decoder returned a value.
  struct Case {
    std::string name;
    std::function<bool(AtapiDevice&)> send;
    size_t needed;
    std::function<bool(std::span<const uint8_t>)> decodes;
  };
  const std::vector<Case> cases = {
      {"C1/C2 counts", DiagReadCounts, 4, [](auto a) { return DecodeC1C2Counts(a).has_value(); }},
      {"ATIP counts", DiagReadCounts, 13,
       [](auto a) { return DecodeAtipCounts(a, false).has_value(); }},
      {"ADIP counts", DiagReadCounts, 13,
       [](auto a) { return DecodeAtipCounts(a, true).has_value(); }},
      {"CD position", DiagReadPosition, 3, [](auto a) { return DecodeCdPosition(a).has_value(); }},
      {"DVD position", DiagReadPosition, 3,
       [](auto a) { return DecodeDvdPosition(a).has_value(); }},
      {"CD error report", [](AtapiDevice& d) { return ErrorReport(d, kErrorReportStatus); }, 8,
       [](auto a) { return DecodeCdErrorReport(a).has_value(); }},
      {"DVD error report", [](AtapiDevice& d) { return ErrorReport(d, kErrorReportStatus); }, 8,
       [](auto a) { return DecodeDvdErrorReport(a, false).has_value(); }},
      {"dual-layer error report", [](AtapiDevice& d) { return ErrorReport(d, kErrorReportStatus); },
       8, [](auto a) { return DecodeDvdErrorReport(a, true).has_value(); }},
      {"CD laser pair", [](AtapiDevice& d) { return ReadLaserPower(d, 0, 0); }, 10,
       [](auto a) { return DecodeLaserPower(a, kLaserCd).has_value(); }},
      {"DVD laser pair", [](AtapiDevice& d) { return ReadLaserPower(d, 0, 0); }, 22,
       [](auto a) { return DecodeLaserPower(a, kLaserDvd).has_value(); }},
      {"flash id", ReadFlashId, 2, [](auto a) { return DecodeFlashId(a).has_value(); }},
      {"book type", ReadBooktype, 1, [](auto a) { return DecodeBooktypeSetting(a).has_value(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDrive drive;
    // A long 0xEE answer first fills the received data, so the later short answers must not decode
    // from these stale bytes.
    drive.Queue(Data(std::vector<uint8_t>(128, 0xEE)));
    ASSERT_TRUE(c.send(drive.dev()));
    ASSERT_TRUE(c.decodes(drive.dev().Received()));

    // One byte short: for ATIP counts, 12 bytes of the 13 needed. Received() shrinks to that size
    // and the decoder refuses.
    drive.Queue(Data(std::vector<uint8_t>(c.needed - 1, 0x11)));
    ASSERT_TRUE(c.send(drive.dev()));
    EXPECT_EQ(drive.dev().Received().size(), c.needed - 1);
    EXPECT_FALSE(c.decodes(drive.dev().Received()));

    drive.Queue(Data(std::vector<uint8_t>(c.needed, 0x11)));
    ASSERT_TRUE(c.send(drive.dev()));
    EXPECT_TRUE(c.decodes(drive.dev().Received()));

    // A failed command leaves nothing to decode.
    drive.Queue(vendortest::Rejected(5, 0x20, 0));
    // The rejected command returns false, and Received() then holds nothing the decoder accepts.
    ASSERT_FALSE(c.send(drive.dev()));
    EXPECT_FALSE(c.decodes(drive.dev().Received()));
  }
}

TEST(VendorAnswers, ShortMediaIdStopsAtTheTransferredBytes) {
  FakeDrive drive;
  // Twelve bytes first, so the three-byte answer below must not pick up the leftover "X" bytes.
  drive.Queue(Data({'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'}));
  ASSERT_TRUE(ReadMediaIdVendor(drive.dev()));
  // Only the three transferred letters are decoded, even with the DVD- count of twelve.
  drive.Queue(Data({'M', 'K', 'M'}));
  ASSERT_TRUE(ReadMediaIdVendor(drive.dev()));
  EXPECT_EQ(DecodeMediaIdVendor(drive.dev().Received(), kDvdMinusMediaIdVendorChars), "MKM");
  // An answer with no bytes decodes to an empty vendor name.
  drive.Queue(Data({}));
  ASSERT_TRUE(ReadMediaIdVendor(drive.dev()));
  EXPECT_EQ(DecodeMediaIdVendor(drive.dev().Received(), kDvdPlusMediaIdVendorChars), "");
}

}  // namespace
}  // namespace dorvex
