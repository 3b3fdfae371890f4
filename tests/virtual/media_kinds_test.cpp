// Every kind of medium, made new from its row of the media traits ({"media": KIND}), answers
// as its family and way of recording say: the profile it plays as, the lead-in's media id
// and the DVD structures only the DVD+ or DVD- family has, and the facts a profile may set.
#include <gtest/gtest.h>

#include <string>

#include "drive_fixture.h"

namespace dorvex::vdrive::test {
namespace {

Profile FromJson(const std::string& json) {
  std::string error;
  auto profile = ParseJsonProfile(json, "kind.json", error);
  EXPECT_TRUE(profile.has_value()) << json << ": " << error;
  return profile ? std::move(*profile) : Profile{};
}

bool Loads(const std::string& json) {
  std::string error;
  return ParseJsonProfile(json, "kind.json", error).has_value();
}

TEST(MediaKinds, FamilyDecidesWhatTheDriveAnswers) {
  struct Case {
    const char* media;
    uint16_t profile;   // GET CONFIGURATION current profile
    bool mediaId;       // DF 00 03 01 and "mediaId"
    bool plusFamily;    // READ DVD STRUCTURE 11h (ADIP) and "mediaType"
    bool minusFamily;   // READ DVD STRUCTURE 0Eh (pre-pit)
    bool formattable;   // "formatted"
    uint32_t capacity;  // READ CAPACITY's last block + 1 of the new disc; 0: not asked
  } cases[] = {
      {"cd-rom", 0x08, false, false, false, false, 0},
      {"cd-r", 0x09, false, false, false, false, 0},
      {"cd-rw", 0x0A, false, false, false, false, 0},
      {"dvd-rom", 0x10, false, false, false, false, 0},
      {"dvd-r", 0x11, true, false, true, false, 2298496},
      {"dvd-rw", 0x14, true, false, true, true, 2297888},
      {"dvd+r", 0x1B, true, true, false, false, 2295104},
      {"dvd+rw", 0x1A, true, true, false, true, 2295104},
      {"dvd+r-dl", 0x2B, true, true, false, false, 4173824},
      {"dvd-ram", 0x12, false, false, false, true, 2236704},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    const std::string disc = std::string(R"({"disc": {"media": ")") + c.media + "\"";
    // Pressed discs need something recorded to be a disc at all.
    const bool pressed = c.profile == 0x08 || c.profile == 0x10;
    const std::string json = disc + (pressed ? R"(, "sessions": [{"tracks": [1000]}]}})" : "}}");
    TestDrive d(FromJson(json));
    d.TestUnitReady();
    d.TestUnitReady();

    d.In({0x46, 0, 0, 0, 0, 0, 0, 0, 8}, 8);
    EXPECT_EQ(d.Be16(6), c.profile);

    d.In({0xDF, 0x00, 0x03, 0x01}, 12);
    EXPECT_EQ(d.LastSense(), c.mediaId ? kGood : S(5, 0x24, 0));
    d.In({0xAD, 0, 0, 0, 0, 0, 0, 0x11, 0x10, 0}, 4096);
    EXPECT_EQ(d.LastSense() == kGood, c.plusFamily);
    d.In({0xAD, 0, 0, 0, 0, 0, 0, 0x0E, 0x10, 0}, 4096);
    EXPECT_EQ(d.LastSense() == kGood, c.minusFamily);
    if (c.capacity != 0 && c.profile != 0x12 && c.profile != 0x1A) {
      // A blank sequential disc: its invisible track starts at 0 and holds the whole disc.
      d.In({0x52, 1, 0, 0, 0, 1, 0, 0, 48}, 48);
      EXPECT_EQ(d.Be32(8), 0u);
      EXPECT_EQ(d.Be32(24), c.capacity);
    }

    EXPECT_EQ(Loads(disc + R"(, "mediaId": "ABC"}})"), c.mediaId);
    EXPECT_EQ(Loads(disc + R"(, "mediaType": "R01"}})"), c.plusFamily);
    EXPECT_EQ(Loads(disc + R"(, "formatted": false}})"), c.formattable);
  }
}

// A drive's profile list is named by media and answered highest number first.
TEST(MediaKinds, ProfileListsNameMedia) {
  TestDrive d(FromJson(R"({"drive": {"profiles": ["cd-r", "dvd-rw", "dvd+r"]}})"));
  d.In({0x46, 2, 0, 0, 0, 0, 0, 0, 255}, 255);
  ASSERT_EQ(d.Byte(11), 16);  // four profile descriptors
  const uint16_t want[] = {0x1B, 0x14, 0x13, 0x09};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(d.Be16(12 + 4 * i), want[i]) << i;
}

TEST(MediaKinds, ADiscStartsFromAProfileOrAKindNotBoth) {
  std::string error;
  EXPECT_FALSE(
      ParseJsonProfile(R"({"disc": {"profile": "cd-r", "media": "cd-r"}})", "both.json", error));
  EXPECT_EQ(error,
            "both.json: disc.media: a disc starts from a profile or from a kind of "
            "medium, not both");
  EXPECT_FALSE(ParseJsonProfile(R"({"disc": {"media": "dvd+q"}})", "kind.json", error));
  EXPECT_NE(error.find("disc.media: unknown name 'dvd+q' (known: cd-rom, cd-r, cd-rw"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace dorvex::vdrive::test
