// JSON profiles: one example per kind of override, the error texts, and the examples of
// docs/virtual-drive.md, which must stay loadable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "drive_fixture.h"

namespace dorvex::vdrive::test {
namespace {

// A parse error fails the test, but a default Profile is still returned so the caller can go on.
Profile Parse(const std::string& json) {
  std::string error;
  auto profile = ParseJsonProfile(json, "test.json", error);
  EXPECT_TRUE(profile.has_value()) << error;
  return profile ? std::move(*profile) : Profile{};
}

TEST(JsonProfiles, OverridesReachTheAnswers) {
  // Drive model and disc profile by name.
  {
    TestDrive d(Parse(R"({"drive": "combo", "disc": "cd-rw"})"));
    EXPECT_EQ(d.Drive().Product(), "COMBO VC-5232   ");
    // GET CONFIGURATION with an 8-byte allocation: bytes 6-7 of the header hold the current
    // profile, and 0x0A is CD-RW in MMC.
    d.In({0x46, 0, 0, 0, 0, 0, 0, 0, 8}, 8);
    EXPECT_EQ(d.Be16(6), 0x0A);
  }
  // ATIP times and sub-type.
  {
    TestDrive d(Parse(R"({"disc": {"profile": "cd-r-blank",
                           "atip": {"leadIn": "97:26:66", "leadOut": "79:59:71", "subType": 5}}})"));
    // READ TOC/PMA/ATIP format 4 (ATIP): the lead-in start minute, second and frame are at bytes
    // 8-10, the lead-out frame at 14, and the disc sub-type is in bits 5-3 of byte 6.
    d.In({0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 28}, 28);
    EXPECT_EQ(d.Byte(8), 97);
    EXPECT_EQ(d.Byte(9), 26);
    EXPECT_EQ(d.Byte(10), 66);
    EXPECT_EQ(d.Byte(14), 71);
    EXPECT_EQ((d.Byte(6) >> 3) & 7, 5);
    // READ TRACK INFORMATION for track 1, with free blocks at byte 16. 79:59:71 is
    // (79*60+59)*75+71 = 359996 frames, and minus the 150-frame offset that is block 359846.
    d.In({0x52, 1, 0, 0, 0, 1, 0, 0, 36}, 36);
    EXPECT_EQ(d.Be32(16), 359846u);  // free blocks up to the lead-out 79:59:71
  }
  // Media id, type, book type and capacity of a DVD+R; the region mask.
  {
    TestDrive d(Parse(R"({"disc": {"profile": "dvd+r", "mediaId": "RICOHJPN", "mediaType": "R02",
                           "bookType": "dvd-rom", "regionMask": 254,
                           "capacity": 2295104, "sessions": [{"tracks": [1000000]}]}})"));
    // READ DISC STRUCTURE format 0 (physical format): the book type is the high nibble of byte 4,
    // where DVD-ROM is 0.
    d.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 36}, 36);
    EXPECT_EQ(d.Text(23, 8), "RICOHJPN");
    EXPECT_EQ(d.Text(31, 3), "R02");
    EXPECT_EQ(d.Byte(4) >> 4, 0);
    // READ CAPACITY gives the last recorded block: one track of 1000000 blocks ends at 999999, not
    // at the 2295104-block capacity.
    d.In({0x25}, 8);
    EXPECT_EQ(d.Be32(0), 999999u);
    d.In({0xAD, 0, 0, 0, 0, 0, 0, 1, 0, 8}, 8);
    EXPECT_EQ(d.Byte(5), 254);
  }
  // Sessions: an open CD-R with two sessions, the second still appendable.
  {
    TestDrive d(Parse(R"({"disc": {"profile": "cd-r", "finalized": false,
                           "sessions": [{"tracks": [10000, 5000]}, {"start": 30000, "tracks": [2000]}]}})"));
    // READ DISC INFORMATION: the low two bits of byte 2 are the disc status, where 1 means
    // incomplete.
    d.In({0x51, 0, 0, 0, 0, 0, 0, 0, 34}, 34);
    EXPECT_EQ(d.Byte(2) & 3, 1);  // appendable
    EXPECT_EQ(d.Byte(4), 3);      // two sessions and the empty third
    EXPECT_EQ(d.Byte(6), 4);      // three tracks and the invisible fourth
  }
  // Layers: a two-layer disc with its layer 0 size.
  {
    TestDrive d(Parse(R"({"disc": {"profile": "dvd+r-dl", "layer0Size": 1900000,
                           "sessions": [{"tracks": [3000000]}]}})"));
    d.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 32}, 32);
    // The physical format gives the start sector at byte 8 and the end of layer 0 at byte 16, so
    // end minus start plus one is the layer 0 size.
    EXPECT_EQ(d.Be32(16) - d.Be32(8) + 1, 1900000u);
  }
  // Drive facts: flash id, laser power, region, media list, GET CONFIGURATION refused.
  {
    TestDrive d(Parse(R"({"drive": {"model": "writer", "flashId": [191, 215],
                            "laserPower": {"cd": [1000, 1100]}, "getConfiguration": false,
                            "region": {"mask": 253, "userChanges": 2},
                            "mediaList": [{"class": "dvd+r", "speed": 8, "id": "MCC     003"}]},
                          "disc": "dvd+r"})"));
    d.In({0xDF, 0x11}, 128);
    // 191 is 0xBF and 215 is 0xD7, read back as one big-endian word.
    EXPECT_EQ(d.Be16(0), 0xBFD7);
    d.In({0xDF, 0x00, 0x04}, 128);
    EXPECT_EQ(d.Be16(8), 1100);
    EXPECT_EQ(d.Be16(20), 1070);  // the DVD pair as the model has it
    d.In({0x46, 0, 0, 0, 0, 0, 0, 0, 8}, 8);
    // With getConfiguration false, GET CONFIGURATION is refused as an invalid command operation
    // code, 05/20/00.
    EXPECT_EQ(d.LastSense(), S(5, 0x20, 0));
    // REPORT KEY with key format 8 (RPC state) in byte 10: byte 4 packs the type code in bits 7-6,
    // vendor resets in bits 5-3 and user changes in bits 2-0, so 0x40 | 4 << 3 | 2 is type 1, 4
    // resets and 2 changes.
    d.In({0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x08}, 8);
    EXPECT_EQ(d.Byte(4), 0x40 | 4 << 3 | 2);
    EXPECT_EQ(d.Byte(5), 253);
    d.In({0xDF, 0x00, 0x03, 0x00, 0, 0, 0, 0x01, 0x00}, 256);
    EXPECT_EQ(d.Text(2, 11), "MCC     003");
    EXPECT_EQ(d.Byte(16), 0);
  }
  // The seed and the measuring levels and defects are kept for the playback models.
  const Profile p = Parse(R"({"seed": 77, "disc": {"profile": "cd-r", "c1": 3.5,
                               "defects": [{"kind": "unreadable", "lba": 1000, "length": 75}]}})");
  EXPECT_EQ(p.seed, 77u);
  EXPECT_DOUBLE_EQ(p.disc->levels.c1, 3.5);
  ASSERT_EQ(p.disc->defects.size(), 1u);
  EXPECT_EQ(p.disc->defects[0].kind, DefectKind::Unreadable);
}

// Several expected texts stop before the list of known names, so they match whatever that list
// holds.
TEST(JsonProfiles, MistakesAreNamed) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"disc": "dvd+q"})",
       "test.json: disc: unknown disc profile 'dvd+q' (built-in profiles: empty, "},
      {R"({"drive": "burner"})",
       "test.json: drive: unknown drive model 'burner' (built-in models: writer, "},
      {R"({"disk": "cd-r"})", "test.json: disk: unknown field"},
      {R"({"disc": {"profile": "cd-r", "atip": {"leadIn": "97:24"}}})",
       "test.json: disc.atip.leadIn: expected a time MM:SS:FF, got '97:24'"},
      {R"({"disc": {"profile": "cd-r", "atip": {"leadIn": "97:60:01"}}})",
       "disc.atip.leadIn: expected a time MM:SS:FF, got '97:60:01'"},
      {R"({"disc": {"profile": "dvd+r", "mediaId": "TOOLONGID"}})",
       "disc.mediaId: 'TOOLONGID' is longer than 8 characters"},
      {R"({"disc": {"profile": "cd-r", "mediaId": "MCC"}})",
       "disc.mediaId: only DVD±R/RW discs carry a media id"},
      {R"({"disc": {"profile": "dvd-rom", "atip": null}})", "disc.atip: only CD-R and CD-RW"},
      {R"({"disc": {"profile": "cd-r", "layer0Size": 5}})", "disc.layer0Size: a DVD fact"},
      {R"({"disc": {"profile": "dvd+r", "capacity": -5}})",
       "disc.capacity: expected a whole number from 0 to 4294967295"},
      {R"({"disc": {"profile": "dvd+r", "sessions": [{"tracks": [3000000]}]}})",
       "disc: track 1 ends beyond the capacity of the disc"},
      {R"({"disc": {"profile": "cd-r", "sessions": [{"tracks": [1000]}, {"start": 500, "tracks": [10]}]}})",
       "disc: track 2 overlaps the one before it"},
      {R"({"disc": {"profile": "empty", "capacity": 5}})", "disc: the empty profile has no disc"},
      {R"({"disc": {"profile": "cd-r", "defects": [{"kind": "scratch", "lba": 5}]}})",
       "disc.defects[0].kind: unknown name 'scratch' (known: unreadable, servo, skip-back, "},
      {R"({"drive": {"flashId": [300, 1]}})",
       "drive.flashId[0]: expected a whole number from 0 to 255"},
      {R"({"drive": {"region": {"mask": "two"}}})", "drive.region.mask: expected a whole number"},
      {R"({"disc": {"profile": "cd-rw", "atip": {"a1": [1, 2]}}})",
       "disc.atip.a1: expected three bytes or null"},
      {R"({"disc": {"profile": "dvd-r", "discType": "cd-rom-xa"}})",
       "disc.discType: a CD fact, and this disc is a DVD"},
      {R"({"drive": {"reads": ["cd-r", "floppy"]}})",
       "drive.reads[1]: unknown name 'floppy' (known: cd-rom, cd-r, "},
      {R"({"drive": {"profiles": "cd-r"}})", "drive.profiles: expected a list of media"},
      {R"([1, 2])", "test.json: profile: expected an object"},
      {R"({"disc": "cd-r",})", "test.json: not valid JSON: "},
      // A key given twice is refused where it is, not settled by taking the last.
      {R"({"seed": 1, "seed": 2})", "test.json: seed: given twice; each field is given once"},
      {R"({"disc": {"profile": "cd-r", "profile": "dvd+r"}})",
       "test.json: disc.profile: given twice"},
      {R"({"disc": {"profile": "cd-r", "sessions": [{"tracks": [1]}, {"tracks": [2], "tracks": [3]}]}})",
       "test.json: disc.sessions[1].tracks: given twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseJsonProfile(c.json, "test.json", error).has_value()) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  gave: " << error;
  }
}

// A spec is a disc profile, a drive model, drive:disc, or a path to a JSON file.
TEST(JsonProfiles, NamesAndFiles) {
  struct Case {
    std::string text;
    const char* error;  // empty: resolves
  } cases[] = {
      {"cd-r", ""},
      {"dvd-rom:cd-r", ""},
      {"combo", ""},
      {"writer:floppy", "unknown disc profile 'floppy' (built-in profiles: empty, cd-rom, "},
      {"burner:cd-r", "unknown drive model 'burner' (built-in models: writer, dvd-rom, "},
      {"cdr", "unknown virtual drive 'cdr': not a built-in disc profile ("},
      {"/nonexistent/drive.json", "cannot open profile file '/nonexistent/drive.json': "},
  };
  for (const Case& c : cases) {
    std::string error;
    const bool resolved = ResolveProfile(c.text, error).has_value();
    // For the specs that resolve, the empty fragment is found at 0 in any error text, so only the
    // resolved flag really checks them.
    EXPECT_EQ(resolved, std::string(c.error).empty()) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  gave: " << error;
  }
  // gtest's TempDir ends with a path separator, so the file name is simply appended.
  const std::string path = ::testing::TempDir() + "vd_profile_test.json";
  std::ofstream(path) << R"({"drive": "dvd-rom", "disc": "cd-r"})";
  std::string error;
  auto profile = ResolveProfile(path, error);
  ASSERT_TRUE(profile.has_value()) << error;
  EXPECT_EQ(profile->drive.name, "dvd-rom");
  EXPECT_EQ(profile->disc->name, "cd-r");
  std::remove(path.c_str());
}

// Every ```json block of the documentation loads.
TEST(JsonProfiles, DocumentedExamplesLoad) {
  // The documentation is found through this environment variable, and the test fails rather than
  // skips when it is unset.
  const char* root = std::getenv("DORVEX_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream file(std::string(root) + "/docs/virtual-drive.md");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  const std::string doc = text.str();
  size_t examples = 0;
  // Each search resumes one character past the previous opening fence. The plain closing fence
  // does not match "```json\n", so blocks are not counted twice.
  for (size_t at = doc.find("```json\n"); at != std::string::npos;
       at = doc.find("```json\n", at + 1)) {
    // 8 is the length of the "```json" fence with its newline, so begin is the first character of
    // the JSON.
    const size_t begin = at + 8;
    const size_t end = doc.find("```", begin);
    ASSERT_NE(end, std::string::npos);
    std::string error;
    EXPECT_TRUE(ParseJsonProfile(doc.substr(begin, end - begin), "example", error).has_value())
        << doc.substr(begin, end - begin) << "\n"
        << error;
    ++examples;
  }
  // Requiring at least ten blocks means the test still fails if the fences stop matching and no
  // block is found.
  EXPECT_GE(examples, 10u);
}

}  // namespace
}  // namespace dorvex::vdrive::test
