// The disc information rows of the virtual drive's discs, as the dialog and `disc-info` show
// them.
#include <gtest/gtest.h>

#include <algorithm>

#include "drive/info/disc_info.h"
#include "drive/info/drive_info.h"
#include "drive/info/media_list.h"
#include "virtual_device.h"

namespace dorvex {
namespace {

using identifytest::VirtualDevice;

// Keeps the captions in row order, so a test can compare the leading captions with std::equal and
// name any extra rows by their position.
std::vector<std::string> Captions(const std::vector<InfoRow>& rows) {
  std::vector<std::string> captions;
  for (const InfoRow& r : rows) captions.push_back(r.caption);
  return captions;
}

// Takes the first row with the caption. The "<absent>" text stands for no such row, and the kind
// tests compare against it only to check whether a row is present.
std::string Value(const std::vector<InfoRow>& rows, const std::string& caption) {
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](const InfoRow& r) { return r.caption == caption; });
  return it == rows.end() ? "<absent>" : it->value;
}

TEST(DiscInfoRows, EmptyDriveShowsOnlyTheDiscType) {
  const DiscInfo info = QueryDiscInfo(*VirtualDevice("empty"));
  EXPECT_EQ(info.discKind, DiscKind::kNoMedia);
  // An empty drive gives exactly one row. The disc type name is padded to 21 characters ("NO
  // MEDIA" plus 13 spaces), as every disc kind name is.
  EXPECT_EQ(info.rows, (std::vector<InfoRow>{{"Disc Type", "NO MEDIA             "}}));
}

TEST(DiscInfoRows, RecordedCdR) {
  const DiscInfo info = QueryDiscInfo(*VirtualDevice("cd-r"));
  // These captions must open the row list in exactly this order, and every row after them is taken
  // for a numbered write speed descriptor.
  const std::vector<std::string> captions = {"Disc Type",
                                             "Manufacturer",
                                             "Material",
                                             "Media ID",
                                             "Length",
                                             "Capacity",
                                             "Free Size",
                                             "Free Blocks",
                                             "Total Tracks",
                                             "Maximum Read Speed",
                                             "Maximum Write Speed",
                                             "Current Write Speed"};
  const std::vector<std::string> got = Captions(info.rows);
  ASSERT_GE(got.size(), captions.size());
  EXPECT_TRUE(std::equal(captions.begin(), captions.end(), got.begin()));
  // Extra rows are numbered from 1. With the 12 fixed captions, the row at index 12 must read
  // "Write Speed Performance Descriptor 1", index 13 must read "2", and so on.
  for (size_t i = captions.size(); i < got.size(); ++i) {
    EXPECT_EQ(got[i],
              "Write Speed Performance Descriptor " + std::to_string(i - captions.size() + 1));
  }
  EXPECT_EQ(Value(info.rows, "Disc Type"), "CDR                  ");
  EXPECT_EQ(Value(info.rows, "Manufacturer"), "Taiyo Yuden Company Limited");
  EXPECT_EQ(Value(info.rows, "Material"), "Cyanine");
  EXPECT_EQ(Value(info.rows, "Media ID"), "97:24:01");
  // The ATIP length 79:59:74 is block 359849 by AtipTimeToLba in the time tests, and
  // MbText(359849) gives the 702.80 MB capacity checked on the next line.
  EXPECT_EQ(Value(info.rows, "Length"), "79:59:74");
  EXPECT_EQ(Value(info.rows, "Capacity"), "702.80 MB");
  EXPECT_EQ(Value(info.rows, "Free Blocks"), "0");
  EXPECT_EQ(Value(info.rows, "Total Tracks"), "1");
}

TEST(DiscInfoRows, CdRowsByKind) {
  struct Case {
    const char* spec;
    const char* material;
    bool rewritableRows;  // Format Capacity, Formatted, MRW Formatted
    bool writeRows;       // Maximum/Current Write Speed
  };
  // rewritableRows covers both the MRW Formatted and Formatted rows, and writeRows covers both
  // speed rows. A pressed CD-ROM has neither, while a multisession disc has only the speed rows.
  const Case cases[] = {
      {"cd-rom", "Unknown", false, false},
      {"cd-multisession", "Phthalocyanine", false, true},
      {"cd-rw", "Phase Change", true, true},
      {"cd-rom:cd-r", "Unknown", false, false},  // a CD-ROM drive reads no ATIP: a CD-ROM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    const std::vector<InfoRow> rows = QueryDiscInfo(*VirtualDevice(c.spec)).rows;
    EXPECT_EQ(Value(rows, "Material"), c.material);
    EXPECT_EQ(Value(rows, "MRW Formatted") != "<absent>", c.rewritableRows);
    EXPECT_EQ(Value(rows, "Formatted") != "<absent>", c.rewritableRows);
    EXPECT_EQ(Value(rows, "Maximum Write Speed") != "<absent>", c.writeRows);
    EXPECT_EQ(Value(rows, "Current Write Speed") != "<absent>", c.writeRows);
  }
  // Only the multisession disc is checked for its track count: two, against one for the recorded
  // CD-R above.
  EXPECT_EQ(Value(QueryDiscInfo(*VirtualDevice("cd-multisession")).rows, "Total Tracks"), "2");
  // A pressed disc: no ATIP times, the capacity from its recorded area (300000 blocks).
  const std::vector<InfoRow> pressed = QueryDiscInfo(*VirtualDevice("cd-rom")).rows;
  EXPECT_EQ(Value(pressed, "Media ID"), "00:00:00");
  EXPECT_EQ(Value(pressed, "Length"), "00:00:00");
  // With no ATIP, Media ID and Length still appear as all-zero times rather than going absent.
  // 300000 blocks show as 585.90 MB.
  EXPECT_EQ(Value(pressed, "Capacity"), "585.90 MB");
}

TEST(DiscInfoRows, RecordedDvdPlusR) {
  const std::vector<InfoRow> rows = QueryDiscInfo(*VirtualDevice("dvd+r")).rows;
  // Unlike the CD list, there is no Material, Length or Total Tracks row. Instead Book Type,
  // Protection System, Region and the layer and density rows appear, in this order.
  const std::vector<std::string> captions = {
      "Disc Type",          "Book Type",           "Manufacturer",
      "Media ID",           "Protection System",   "Region",
      "Capacity",           "Free Size",           "Free Blocks",
      "Number of Layers",   "Linear Density",      "Track Density",
      "Maximum Read Speed", "Maximum Write Speed", "Current Write Speed"};
  const std::vector<std::string> got = Captions(rows);
  ASSERT_GE(got.size(), captions.size());
  EXPECT_TRUE(std::equal(captions.begin(), captions.end(), got.begin()));
  EXPECT_EQ(Value(rows, "Disc Type"), "DVD+R                ");
  EXPECT_EQ(Value(rows, "Book Type"), "DVD+R");
  EXPECT_EQ(Value(rows, "Manufacturer"), "Mitsubishi Chemical Corporation");
  EXPECT_EQ(Value(rows, "Media ID"), "MCC004");
  EXPECT_EQ(Value(rows, "Number of Layers"), "1");
  EXPECT_EQ(Value(rows, "Free Blocks"), "0");
}

TEST(DiscInfoRows, TwoLayerDvdPlusR) {
  // Only the two-layer disc adds Layer 0 Capacity and Track Path; DvdRowsByKind requires both to
  // be absent on each single-layer kind it checks.
  const std::vector<InfoRow> rows = QueryDiscInfo(*VirtualDevice("dvd+r-dl")).rows;
  EXPECT_EQ(Value(rows, "Disc Type"), "DVD+R DL             ");
  EXPECT_EQ(Value(rows, "Book Type"), "DVD+R DL");
  EXPECT_EQ(Value(rows, "Manufacturer"), "Mitsubishi Chemical Corporation");
  EXPECT_EQ(Value(rows, "Number of Layers"), "2");
  EXPECT_EQ(Value(rows, "Layer 0 Capacity"), "3.98 GB");  // 2086912 blocks
  EXPECT_EQ(Value(rows, "Track Path"), "OTP");
  EXPECT_EQ(Value(rows, "Linear Density"), "0.293 um/bit");
}

TEST(DiscInfoRows, DvdRowsByKind) {
  struct Case {
    const char* spec;
    const char* protection;
    const char* region;
    bool formatRows;
    bool writeRows;
  };
  // The region texts are those RegionList gives for mask FDh ("2") and mask 0 (all eight).
  // formatRows checks only the Formatted row, since DVD-RAM shows write speeds but no Formatted
  // row.
  const Case cases[] = {
      {"dvd-rom", "CSS/CPPM", "2", false, false},
      {"dvd-rw", "None", "1,2,3,4,5,6,7,8", true, true},
      {"dvd+rw", "None", "1,2,3,4,5,6,7,8", true, true},
      {"dvd-ram", "None", "1,2,3,4,5,6,7,8", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    const std::vector<InfoRow> rows = QueryDiscInfo(*VirtualDevice(c.spec)).rows;
    EXPECT_EQ(Value(rows, "Protection System"), c.protection);
    EXPECT_EQ(Value(rows, "Region"), c.region);
    EXPECT_EQ(Value(rows, "Formatted") != "<absent>", c.formatRows);
    EXPECT_EQ(Value(rows, "Maximum Write Speed") != "<absent>", c.writeRows);
    EXPECT_EQ(Value(rows, "Current Write Speed") != "<absent>", c.writeRows);
    EXPECT_EQ(Value(rows, "Layer 0 Capacity"), "<absent>");
    EXPECT_EQ(Value(rows, "Track Path"), "<absent>");
  }
}

TEST(DriveInfoRowsOfTheWriter, IdentityRegionAndBurstRate) {
  // Only Bus Type and RPC Scheme are checked by value; the other captions need only be present for
  // this writer.
  const std::vector<InfoRow> rows = QueryDriveInfo(*VirtualDevice("cd-r"));
  for (const char* caption :
       {"Bus Type", "VID", "PID", "F/W Revision", "Date Code", "FlashROM Manufacturer ID",
        "FlashROM Device ID", "FlashROM Type", "Region", "RPC Scheme", "Burst Rate"}) {
    EXPECT_NE(Value(rows, caption), "<absent>") << caption;
  }
  EXPECT_EQ(Value(rows, "Bus Type"), "ATAPI");
  EXPECT_EQ(Value(rows, "RPC Scheme"), "RPC II");
}

TEST(MediaListOfVirtualDrives, WritersRefusedOthersListed) {
  // Refusal and a non-empty row list are checked as opposites: "cd-r" must come back refused, and
  // "cd-rw:cd-r" must list at least one record.
  EXPECT_TRUE(QueryMediaList(*VirtualDevice("cd-r")).refused);
  const MediaList list = QueryMediaList(*VirtualDevice("cd-rw:cd-r"));
  EXPECT_FALSE(list.refused);
  EXPECT_FALSE(list.rows.empty());
}

}  // namespace
}  // namespace dorvex
