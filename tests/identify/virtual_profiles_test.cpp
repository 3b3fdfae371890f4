// Identification of the virtual drive's built-in discs and drives, checked against the facts
// each profile declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "drive/identify/identify.h"
#include "drive/tables/cd_media_makers.h"
#include "drive/tables/dvd_media_makers.h"
#include "virtual/builtin_profiles.h"
#include "virtual_device.h"

namespace dorvex {
namespace {

using identifytest::VirtualDevice;
using vdrive::Media;

// The kind each built-in disc is made to identify as in the default writer.
const std::map<std::string, uint8_t> kExpectedKinds = {
    {"empty", 0},        {"cd-rom", 2},          {"cd-r", 3},          {"cd-r-blank", 3},
    {"cd-rw", 12},       {"cd-multisession", 3}, {"dvd-rom", 15},      {"dvd-r", 17},
    {"dvd-r-blank", 17}, {"dvd-rw", 18},         {"dvd+r", 20},        {"dvd+r-blank", 20},
    {"dvd+r-dl", 21},    {"dvd+rw", 19},         {"dvd+rw-blank", 19}, {"dvd-ram", 16},
};

// Folds a virtual disc's minute:second:frame into the single number AtipTime reports, so the two
// compare directly.
uint32_t Number(const vdrive::Msf& t) {
  return AtipTimeNumber(t.minute, t.second, t.frame);
}

// The cast through unsigned char keeps toupper defined for bytes above 127.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The three DVD+ media, whose media id text also carries the media type.
bool IsPlus(Media m) {
  return m == Media::DvdPlusR || m == Media::DvdPlusRw || m == Media::DvdPlusRDl;
}

// Loads every built-in disc profile into the default writer and checks each identification query
// against what the profile's Disc declares; profiles without a Disc only have their kind checked.
TEST(VirtualProfiles, EveryBuiltinDiscIdentifiesAsDeclared) {
  for (const vdrive::DiscProfile& profile : vdrive::BuiltinDiscTable()) {
    SCOPED_TRACE(profile.name);
    // ASSERT stops this profile at once, since at() below would throw for a missing name.
    ASSERT_EQ(kExpectedKinds.count(profile.name), 1u) << "a new profile: add its kind";
    auto dev = VirtualDevice(profile.name);
    const DiscKind kind = DetectDiscKind(*dev);
    EXPECT_EQ(Code(kind), kExpectedKinds.at(profile.name));
    if (!profile.disc) continue;
    const vdrive::Disc& disc = *profile.disc;

    EXPECT_EQ(SessionCount(*dev), disc.ReportedSessions());
    EXPECT_EQ(TrackCount(*dev), disc.TrackCount());
    EXPECT_EQ(DiscBlank(*dev), disc.Blank());
    EXPECT_EQ(DiscComplete(*dev), disc.DiscStatus() == vdrive::Disc::Status::Complete);

    // CDs end their checks here and never reach the DVD part below.
    if (IsCdKind(kind)) {
      EXPECT_EQ(LayerCount(*dev), 0);
      EXPECT_EQ(CdFreeBlocks(*dev, kind), disc.FreeBlocks());
      if (disc.atip) {
        EXPECT_EQ(AtipTime(*dev, kAtipLeadIn), Number(disc.atip->leadIn));
        EXPECT_EQ(AtipTime(*dev, kAtipLeadOut), Number(disc.atip->leadOut));
        // The expected capacity is the declared lead-out time run through AtipTimeToLba.
        EXPECT_EQ(CdCapacity(*dev), AtipTimeToLba(Number(disc.atip->leadOut)));
        EXPECT_EQ(DiscManufacturer(*dev, kind), AtipManufacturer(Number(disc.atip->leadIn)));
        // CD-RW expects 3; otherwise the lead-in frame's last digit picks 1 for 0-4 and 2 for 5-9,
        // so frame 27 gives 2.
        const uint8_t dye =
            disc.media == Media::CdRw ? 3 : (disc.atip->leadIn.frame % 10 < 5 ? 1 : 2);
        EXPECT_EQ(DyeType(*dev, kind), dye);
      } else {
        // Without ATIP the capacity falls back to where the recorded area ends.
        EXPECT_EQ(CdCapacity(*dev), static_cast<int32_t>(disc.RecordedEnd()));
        EXPECT_EQ(DyeType(*dev, kind), 0);  // pressed: no dye
        EXPECT_EQ(DiscManufacturer(*dev, kind), "Unknown Manufacturer");
      }
      continue;
    }

    // An unformatted DVD+RW has no physical format to read yet.
    const bool physical = !(disc.media == Media::DvdPlusRw && !disc.formatted);
    // Layer count and book type come from that format, so without it they are expected as 0 and
    // kUnknown.
    EXPECT_EQ(LayerCount(*dev), physical ? disc.layers : 0);
    EXPECT_EQ(DvdBookType(*dev),
              physical ? KindFromBookType(disc.physical.bookType) : DiscKind::kUnknown);
    // Only two-layer discs report a layer 0 size; others expect 0.
    EXPECT_EQ(Layer0Sectors(*dev, true), disc.layers == 2 ? disc.layer0Size : 0u);
    // Rewritable discs count their whole capacity as free; the others what follows the
    // recorded area.
    const bool rewritable = disc.media == Media::DvdPlusRw || disc.media == Media::DvdRam ||
                            disc.media == Media::DvdMinusRw;
    EXPECT_EQ(FreeBlocks(*dev, kind),
              static_cast<int64_t>(rewritable ? disc.Capacity() : disc.FreeBlocks()));
    // Only these two kinds are compared against the declared formatted flag.
    if (kind == DiscKind::kDvdMinusRw || kind == DiscKind::kDvdPlusRw) {
      EXPECT_EQ(Formatted(*dev, kind), disc.formatted);
    }
    if (IsPlus(disc.media)) {
      // The id text is the media id followed by the media type, the type only when the physical
      // format is readable; the maker comes from the DVD media table.
      EXPECT_EQ(MediaIdText(*dev, kind), disc.mediaId + (physical ? disc.mediaType : ""));
      EXPECT_EQ(DiscManufacturer(*dev, kind), DvdMediaManufacturer(disc.mediaId));
    } else if (disc.media == Media::DvdMinusR || disc.media == Media::DvdMinusRw) {
      // DVD-R and DVD-RW give the media id alone, and the expected maker is that id upper-cased.
      EXPECT_EQ(MediaIdText(*dev, kind), disc.mediaId);
      EXPECT_EQ(DiscManufacturer(*dev, kind), Upper(disc.mediaId));
    }
  }
}

// The kind name is padded with trailing spaces to 21 characters.
TEST(VirtualProfiles, EmptyDriveIsNoMedia) {
  auto dev = VirtualDevice("empty");
  EXPECT_EQ(DetectDiscKind(*dev), DiscKind::kNoMedia);
  EXPECT_EQ(DvdBookType(*dev), DiscKind::kNoMedia);
  EXPECT_EQ(CurrentDiscKindName(*dev), "NO MEDIA             ");
}

// Each model is loaded with a CD-R; detection and the device's current kind must both match the
// expected code, and CD-R writing must match the model.
TEST(VirtualProfiles, EveryBuiltinDriveModelHasItsKind) {
  const std::map<std::string, uint8_t> kinds = {{"writer", 11}, {"dvd-rom", 2}, {"combo", 4},
                                                {"cd-rw", 3},   {"cd-rom", 1},  {"foreign", 11}};
  for (const vdrive::DriveModel& model : vdrive::BuiltinDriveModelTable()) {
    SCOPED_TRACE(model.name);
    ASSERT_EQ(kinds.count(model.name), 1u) << "a new drive model: add its kind";
    auto dev = VirtualDevice(model.name + ":cd-r");
    EXPECT_EQ(Code(DetectDriveKind(*dev)), kinds.at(model.name));
    EXPECT_EQ(Code(dev->CurrentDriveKind()), kinds.at(model.name));
    EXPECT_EQ(CanWriteCdr(*dev), model.Writes(Media::CdR));
  }
}

TEST(VirtualProfiles, MultisessionCdSessionPositions) {
  auto dev = VirtualDevice("cd-multisession");
  EXPECT_EQ(SessionCount(*dev), 2);
  EXPECT_EQ(FirstTrackStart(*dev, 1), 0);
  // The second session starts at LBA 31500; an absent third session gives 0.
  EXPECT_EQ(FirstTrackStart(*dev, 2), 31500);
  EXPECT_EQ(FirstTrackStart(*dev, 3), 0);
  // Session 1: its track from 0, the next program area 11250 blocks after its lead-out.
  EXPECT_EQ(LastTrackLength(*dev, 1), 20000);
  EXPECT_EQ(LastTrackLength(*dev, 2), 0);  // the last session has no next one
}

// A JSON spec in a temporary file, named with the run's random seed, overrides the dvd+r profile's
// book type.
TEST(VirtualProfiles, ADvdPlusRWithBookTypeDvdRom) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("dorvex-booktype-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".json");
  std::ofstream(path) << R"({"disc": {"profile": "dvd+r", "bookType": "dvd-rom"}})";
  auto dev = VirtualDevice(path.string());
  EXPECT_EQ(DetectDiscKind(*dev), DiscKind::kDvdPlusR);  // the current profile says DVD+R
  EXPECT_EQ(DvdBookType(*dev), DiscKind::kDvdRom);       // the disc says DVD-ROM
  std::filesystem::remove(path);
}

TEST(VirtualProfiles, ReadOnlyDrivesTakeTheCapacityFromTheRecordedArea) {
  // A DVD-ROM drive reports no format capacities: the disc's recorded end tells its size.
  EXPECT_EQ(TotalCapacity(*VirtualDevice("dvd-rom:dvd-rom"), DiscKind::kDvdRom), 2100000);
  // The same fallback on a CD gives 300000 blocks.
  EXPECT_EQ(TotalCapacity(*VirtualDevice("cd-rom:cd-rom"), DiscKind::kCdRom), 300000);
}

// A blank DVD+R in the writer gives positive speeds, while a DVD-ROM drive's write speed is
// exactly 0.
TEST(VirtualProfiles, TopSpeedsOfTheWriter) {
  auto dev = VirtualDevice("dvd+r-blank");
  EXPECT_GT(MaxReadSpeed(*dev), 0.0);
  EXPECT_GT(MaxWriteSpeed(*dev), 0.0);
  auto rom = VirtualDevice("dvd-rom:dvd-rom");
  EXPECT_EQ(MaxWriteSpeed(*rom), 0.0);
}

}  // namespace
}  // namespace dorvex
