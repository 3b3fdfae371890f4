/*
 * Checks sense-code texts and how a device reports them. DescribeSense turns a sense key, ASC and
 * ASCQ into six upper-case hex digits and a blank, followed by the text of the row whose key
 * matches exactly. When no row matches, only the digits and the blank are returned. Keys holding
 * NN mark ranges and never match a real code. The table test pins the row count, the first and
 * last rows and uniqueness. A fake channel and back end then feed chosen sense data through
 * AtapiDevice, so that SenseText and SenseCode describe the last command.
 */
#include "drive/tables/sense_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "drive/atapi_device.h"
#include "drive/sense.h"
#include "drive/transport.h"
#include "system/clock.h"

namespace dorvex {
namespace {

// One expected description: the three sense bytes and the exact text, with only a trailing blank
// when there is no row.
struct DescribeCase {
  uint8_t key, asc, ascq;
  std::string_view text;
};

TEST(DescribeSense, GivesTheCodeABlankAndTheRowText) {
  // For example 05/24/00 gives "052400", a blank and the row text; hex letters are written in
  // upper case, as in 03110A.
  const DescribeCase cases[] = {
      {0x05, 0x24, 0x00, "052400 INVALID FIELD IN CDB"},
      {0x00, 0x00, 0x00, "000000 NO ADDITIONAL SENSE INFORMATION"},           // first row
      {0x01, 0x73, 0x06, "017306 PROGRAM MEMORY AREA/RMA IS (almost) FULL"},  // last row
      {0x02, 0x3A, 0x00, "023A00 MEDIUM NOT PRESENT"},
      {0x03, 0x11, 0x0A, "03110A MISCORRECTED ERROR"},  // hex digits in upper case
      {0x0B, 0x11, 0x11, "0B1111 READ ERROR - LOSS OF STREAMING"},
      {0x06, 0x28, 0x00, "062800 NOT READY TO READY CHANGE, MEDIUM MAY HAVE CHANGED"},
      {0x05, 0x6F, 0x00, "056F00 COPY PROTECTION KEY EXCHANGE FAILURE - AUTHENTICATION FAILURE"},
      {0x01, 0x5D, 0xFF, "015DFF FAILURE PREDICTION THRESHOLD EXCEEDED (FALSE)"},
  };
  for (const DescribeCase& c : cases) {
    EXPECT_EQ(DescribeSense(c.key, c.asc, c.ascq), c.text);
  }
}

TEST(DescribeSense, CodesWithoutARowGiveTheDigitsAndABlank) {
  // The sense key is part of the match, so 02/24/00 has no text even though 05/24/00 has one.
  // Codes that fall inside an NN range, such as 04/40/80, get only the digits.
  const DescribeCase cases[] = {
      {0x05, 0x24, 0x01, "052401 "},
      {0x02, 0x24, 0x00, "022400 "},  // the sense key is part of the
                                      // key
      {0x04, 0x40, 0x80, "044080 "},  // ranges written with NN never match
      {0x04, 0x40, 0xFF, "0440FF "},
      {0x0B, 0x4D, 0x12, "0B4D12 "},
      {0x03, 0x70, 0x01, "037001 "},
      {0x0F, 0xFF, 0xFF, "0FFFFF "},
      {0xFF, 0xFF, 0xFF, "FFFFFF "},
      {0x05, 0x3C, 0x00, "053C00 "},
  };
  for (const DescribeCase& c : cases) {
    EXPECT_EQ(DescribeSense(c.key, c.asc, c.ascq), c.text);
  }
}

// The rows whose wording is the program's own rather than the list's.
TEST(DescribeSense, OwnWordingsAndSharedTexts) {
  // Some rows keep the program's own wording, including mixed-case texts and Reserved entries. The
  // same ASC/ASCQ under different sense keys shares one text.
  const DescribeCase cases[] = {
      {0x05, 0x22, 0x00, "052200 ILLEGAL FUNCTION (USE 20 00, 24 00, OR 26 00)"},
      {0x02, 0x06, 0x00, "020600 NO REFERENCE POSITION FOUND (medium may be upside down)"},
      {0x03, 0x09, 0x00, "030900 MEDIUM ERROR - TRACK FOLLOWING ERROR"},
      {0x04, 0x09, 0x00, "040900 TRACK FOLLOWING ERROR"},
      {0x06, 0x5E, 0x04, "065E04 STANDBY CONDITION ACTIVATED BY COMMAND  5F 00 Reserved"},
      {0x05, 0x38, 0x00, "053800 Reserved"},
      {0x04, 0x3C, 0x00, "043C00 Reserved"},
      {0x0B, 0x4F, 0x00, "0B4F00 Reserved"},
      {0x05, 0x56, 0x00, "055600 Reserved"},
      {0x03, 0x51, 0x01, "035101 ERASE FAILURE - Incomplete erase operation detected"},
      {0x02, 0x30, 0x02, "023002 CANNOT READ MEDIUM - INCOMPATIBLE FORMAT"},
      {0x05, 0x30, 0x02, "053002 CANNOT READ MEDIUM - INCOMPATIBLE FORMAT"},
      {0x02, 0x53, 0x02, "025302 MEDIUM REMOVAL PREVENTED"},
      {0x05, 0x53, 0x02, "055302 MEDIUM REMOVAL PREVENTED"},
  };
  for (const DescribeCase& c : cases) {
    EXPECT_EQ(DescribeSense(c.key, c.asc, c.ascq), c.text);
  }
}

TEST(SenseTable, RowsAreUniqueAndFindable) {
  const auto rows = SenseTable();
  // 333 rows run from 000000 to 017306; pinning both ends catches a row lost at either end.
  ASSERT_EQ(rows.size(), 333u);
  EXPECT_EQ(rows.front().key, "000000");
  EXPECT_EQ(rows.back().key, "017306");
  std::set<std::string_view> keys;
  for (const SenseRow& row : rows) {
    EXPECT_TRUE(keys.insert(row.key).second) << "repeated " << row.key;
    // NN rows stand for ranges with no single byte triple, so they are left out of the round trip.
    if (row.key.find('N') != std::string_view::npos) continue;
    // Parses two hex digits of the key at an offset; "03110A" at 4 gives 0x0A.
    const auto byte = [&](size_t at) {
      return static_cast<uint8_t>(std::stoul(std::string(row.key.substr(at, 2)), nullptr, 16));
    };
    // Every concrete row must come back from its own three bytes as key, blank and text.
    EXPECT_EQ(DescribeSense(byte(0), byte(2), byte(4)),
              std::string(row.key) + " " + std::string(row.text));
  }
  // Exactly these three keys may contain N. Any other key with an N would be skipped by the loop
  // above, so it is caught here.
  const std::set<std::string_view> ranges = {"0440NN", "0B4DNN", "0370NN"};
  std::set<std::string_view> withN;
  for (const SenseRow& row : rows) {
    if (row.key.find('N') != std::string_view::npos) withN.insert(row.key);
  }
  EXPECT_EQ(withN, ranges);
}

// A drive that answers every command with one settable sense (GOOD when it is 00/00/00).
class FixedSenseChannel : public DeviceChannel {
 public:
  // Shares the Sense with the test, so the test can change the answer between commands without
  // reopening the drive.
  explicit FixedSenseChannel(std::shared_ptr<Sense> sense) : sense_(std::move(sense)) {}
  PassThroughResult Execute(const PassThroughRequest& request) override {
    PassThroughResult result;
    // The whole requested length is reported as left untransferred.
    result.resid = static_cast<int32_t>(request.length);
    // An all-zero sense means GOOD: the default status is returned with no sense bytes.
    if (*sense_ == Sense{}) return result;
    // Otherwise the reply is CHECK CONDITION with driver status 8 and 18 bytes of fixed-format
    // sense.
    result.status = 2;
    result.driverStatus = 8;
    EncodeFixedSense(*sense_, std::span<uint8_t>(result.sense.data(), 18));
    result.senseLength = 18;
    return result;
  }
  Clock& GetClock() override { return clock_; }

 private:
  std::shared_ptr<Sense> sense_;
  VirtualClock clock_;
};

// Lists one device, root vd0, and opens it as a FixedSenseChannel on the same shared sense.
class FixedSenseBackend : public Backend {
 public:
  explicit FixedSenseBackend(std::shared_ptr<Sense> sense) : sense_(std::move(sense)) {}
  std::string Name() const override { return "VIRTUAL"; }
  bool Probe() override { return true; }
  std::vector<FoundDevice> Enumerate() override {
    FoundDevice device;
    device.root = "vd0";
    device.path = "fixed-sense";
    return {device};
  }
  // Ignores the device and leaves the error value untouched; opening never fails.
  std::unique_ptr<DeviceChannel> Open(const FoundDevice&, int&) override {
    return std::make_unique<FixedSenseChannel>(sense_);
  }

 private:
  std::shared_ptr<Sense> sense_;
};

TEST(SenseText, DescribesTheLastCommandsSense) {
  auto sense = std::make_shared<Sense>(Sense{0x05, 0x20, 0x00});
  Backends backends;
  backends.extra.push_back(std::make_unique<FixedSenseBackend>(sense));
  AtapiDevice dev(TransportMode::Spti, std::move(backends));
  ASSERT_EQ(dev.DriveCount(), 1);
  ASSERT_TRUE(dev.SelectDrive(0));

  const DescribeCase cases[] = {
      {0x03, 0x11, 0x05, "031105 L-EC UNCORRECTABLE ERROR"},
      {0x02, 0x3A, 0x01, "023A01 MEDIUM NOT PRESENT - TRAY CLOSED"},
      {0x05, 0x24, 0x07, "052407 "},
      {0x00, 0x00, 0x00, "000000 NO ADDITIONAL SENSE INFORMATION"},  // success
  };
  // Twelve zero bytes form a TEST UNIT READY command, opcode 0x00, with no data.
  const std::array<uint8_t, 12> testUnitReady{};
  for (const DescribeCase& c : cases) {
    *sense = Sense{c.key, c.asc, c.ascq};
    dev.ExecCommand(testUnitReady, TransferDirection::None, 0);
    EXPECT_EQ(SenseText(dev), c.text);
    // SenseCode must be the six digits that SenseText starts with, such as "031105".
    EXPECT_EQ(SenseText(dev).substr(0, 6), dev.SenseCode());
  }
}

}  // namespace
}  // namespace dorvex
