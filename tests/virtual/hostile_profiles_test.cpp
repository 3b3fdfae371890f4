// Profiles as a hostile user would write them: numbers beyond their fields, files that are
// not files, endless lists and texts. Each is refused with one bounded line that names the
// file and the field; none aborts, hangs or takes unbounded memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "drive_fixture.h"
#include "virtual/measure/defects.h"

namespace dorvex::vdrive::test {
namespace {

namespace fs = std::filesystem;

// A profile's error: one line, of a length that does not grow with the input.
void ExpectOneBoundedLine(const std::string& error, const std::string& context) {
  // The error must be one line, so any newline, even one copied from the input, fails the check.
  EXPECT_EQ(error.find('\n'), std::string::npos) << context;
  // 1200 bytes is a fixed bound whatever the input size, including the 1 MiB texts and the
  // 10001-entry list below.
  EXPECT_LT(error.size(), 1200u) << context;
}

TEST(HostileProfiles, NumbersOutsideTheirFieldsAreRefused) {
  const std::string manyDefects = [] {
    std::string list = R"({"disc": {"profile": "cd-r", "defects": [)";
    // Runs kMaxDefects + 1 times, one entry over the limit, and each entry ends with a comma.
    for (size_t i = 0; i <= kMaxDefects; ++i) list += R"({"kind": "spike", "lba": 5},)";
    // Turns the final trailing comma into the closing bracket, so the list is valid JSON.
    list.back() = ']';
    return list + "}}";
  }();
  // 1e400 and 1e309 overflow a double, so the JSON parser itself refuses them. 1e300 parses and
  // then fails the range check of its field, and the error names that field.
  const struct {
    std::string json;
    const char* error;
  } cases[] = {
      {R"({"disc": {"profile": "cd-r", "capacity": 1e400}})", "test.json: not valid JSON: "},
      {R"({"seed": 1e309, "disc": "cd-r"})", "test.json: not valid JSON: "},
      {R"({"seed": 1e300, "disc": "cd-r"})", "test.json: seed: expected a whole number"},
      {R"({"disc": {"profile": "cd-r", "c1": 1e300}})",
       "test.json: disc.c1: expected a number from 0 to 65535"},
      {R"({"disc": {"profile": "cd-r", "capacity": 4294967295}})",
       "test.json: disc.capacity: expected at most 449850 blocks on this disc"},
      {R"({"disc": {"profile": "dvd+r", "capacity": 2298497}})",
       "disc.capacity: expected at most 2298496 blocks"},
      {R"({"disc": {"profile": "dvd+r-dl", "layer0Size": 4000000}})",
       "disc.layer0Size: expected a whole number from 0 to 2298496"},
      {R"({"disc": {"profile": "cd-r", "sessions": [{"tracks": [{"start": 4294967000, "length": 1000}]}]}})",
       "disc.sessions[0].tracks[0].length: the track ends beyond the largest block address"},
      {R"({"disc": {"profile": "cd-r", "defects": [{"kind": "jump", "lba": 360000}]}})",
       "disc.defects[0].lba: expected a whole number from 0 to 359848"},
      {R"({"disc": {"profile": "cd-r", "defects": [{"kind": "spike", "lba": 5, "level": 1e9}]}})",
       "disc.defects[0].level: expected a number from 0 to 65535"},
      {manyDefects, "disc.defects: at most 10000 defects, got 10001"},
      {R"({"drive": {"speeds": {"cd-r": {"read": 1e300}}}})",
       "drive.speeds.cd-r.read: expected a number from 0 to 100"},
      {R"({"drive": {"speeds": {"cd-r": {"write": [0]}}}})",
       "drive.speeds.cd-r.write[0]: expected a speed above 0 (0.1 X or more)"},
      {R"({"drive": {"spinUpSeconds": 1e30}})", "drive.spinUpSeconds: expected a number from 0 to 86400"},
      {R"({"drive": {"startUpSeconds": -1}})", "drive.startUpSeconds: expected a number from 0 to 86400"},
      {R"({"drive": {"fullStrokeMs": 1e30}})",
       "drive.fullStrokeMs: expected a number from 0.1 to 10000"},
      {R"({"drive": {"interfaceMBps": 1e-300}})",
       "drive.interfaceMBps: expected a number from 0.1"},
      {R"({"disc": {"profile": "dvd+r", "poorOuterZone": {"maxSpeed": 1e300}}})",
       "disc.poorOuterZone.maxSpeed: expected a number from 1 to 100"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto profile = ParseJsonProfile(c.json, "test.json", error);
    // Only the first 120 characters go into failure messages, since the defect list alone runs to
    // hundreds of kilobytes.
    const std::string context = c.json.substr(0, 120);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(profile.has_value()) << context << "\n  gave: " << error;
      continue;
    }
    EXPECT_FALSE(profile.has_value()) << context;
    // find rather than equality: the expected text is a prefix or fragment of the full error.
    EXPECT_NE(error.find(c.error), std::string::npos) << context << "\n  gave: " << error;
    ExpectOneBoundedLine(error, context);
  }
}

TEST(HostileProfiles, LongAndStrangeTextsAreCutInTheErrorLine) {
  // 1 MiB of 'x', placed in a value, a disc name, a key, after an escaped newline, and in an
  // unterminated string.
  const std::string huge(1 << 20, 'x');
  const std::string cases[] = {
      R"({"disc": {"profile": "cd-r", "description": ")" + huge + R"("}})",
      R"({"disc": ")" + huge + R"("})",
      R"({")" + huge + R"(": 1})",
      R"({"disc": {"profile": "cd-r", "description": "two\nlines)" + huge + R"("}})",
      R"({"disc": "cd-r", "seed": ")" + huge,  // unterminated
  };
  for (const std::string& json : cases) {
    std::string error;
    EXPECT_FALSE(ParseJsonProfile(json, "test.json", error).has_value());
    // rfind at position 0 checks that the error starts with the file name, even for the
    // unterminated input.
    EXPECT_EQ(error.rfind("test.json: ", 0), 0u) << error.substr(0, 200);
    ExpectOneBoundedLine(error, json.substr(0, 60));
  }
}

class ProfileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory under the gtest temporary directory, named by process id
    // and test name, so concurrent runs do not share files.
    dir_ = fs::path(::testing::TempDir()) /
           ("dorvex-hostile-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // remove_all also deletes the FIFO and the files each test wrote.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ProfileFiles, OnlyRegularFilesOfBoundedSize) {
  const fs::path fifo = dir_ / "fifo.json";
  // A FIFO with no writer, which is expected to be refused as "not a regular file".
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = dir_ / "big.json";
  {
    // 2 MiB of spaces in the description, twice the 1024 KiB limit named in the expected error.
    std::ofstream out(big);
    out << R"({"disc": {"profile": "cd-r", "description": ")" << std::string(2 << 20, ' ')
        << R"("}})";
  }
  const fs::path good = dir_ / "good.json";
  // The temporary stream is flushed and closed at the end of the statement, before the loader
  // opens the file.
  std::ofstream(good) << R"({"drive": "dvd-rom", "disc": "cd-r"})";
  // The directory case gives its path with a trailing slash. Only good.json is expected to load.
  const struct {
    std::string path;
    const char* error;  // empty: loads
  } cases[] = {
      {"/dev/zero", "cannot read profile file '/dev/zero': not a regular file"},
      {fifo.string(), "not a regular file"},
      {dir_.string() + "/", "not a regular file"},
      {big.string(), "larger than 1024 KiB"},
      {good.string(), ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const bool loaded = LoadJsonProfile(c.path, error).has_value();
    EXPECT_EQ(loaded, std::string(c.error).empty()) << c.path << ": " << error;
    // For good.json the expected fragment is empty, and find("") returns 0, so this check passes
    // whenever loading succeeds.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << "\n  gave: " << error;
  }
}

// The indexed lookups find the same defects as a look at every one of them.
TEST(HostileProfiles, IndexedDefectLookupsMatchTheFullSearch) {
  // The fixed seed 7 makes the same defects and queries on every run.
  std::mt19937 random(7);
  Disc disc;
  for (int i = 0; i < 2000; ++i) {
    Defect d;
    d.kind = static_cast<DefectKind>(random() % 7);
    d.lba = static_cast<uint32_t>(random() % 300000);
    // One defect in three is long (up to 49999 blocks) and the rest are 1 to 300 blocks, so spans
    // overlap and nest.
    d.length = static_cast<uint32_t>(random() % 3 == 0 ? random() % 50000 : random() % 300 + 1);
    disc.defects.push_back(d);
  }
  Disc indexed = disc;
  // Only the copy is indexed, so the two DefectIn calls below compare the indexed lookup with a
  // lookup on the same defects without an index.
  IndexDefects(indexed);
  // The index holds one reach entry per defect.
  ASSERT_EQ(indexed.defectReach.size(), indexed.defects.size());
  for (int i = 0; i < 20000; ++i) {
    const auto kind = static_cast<DefectKind>(random() % 7);
    const uint32_t from = static_cast<uint32_t>(random() % 310000);
    // Query spans are 1 to 200 blocks long and may start past every defect (up to 309999), which
    // also covers empty answers.
    const uint32_t to = from + static_cast<uint32_t>(random() % 200 + 1);
    const Defect* linear = DefectIn(disc, kind, from, to);
    const Defect* fast = DefectIn(indexed, kind, from, to);
    // Only presence is compared, because with overlapping defects the two lookups may return
    // different ones. The defect that was found is checked on its own below.
    ASSERT_EQ(linear == nullptr, fast == nullptr) << from << "-" << to;
    if (fast != nullptr) {
      EXPECT_EQ(fast->kind, kind);
      EXPECT_LT(fast->lba, to);
      // The defect found must overlap the span, starting before to and ending after from. The end
      // is summed in 64 bits so that lba + length cannot wrap.
      EXPECT_GT(uint64_t{fast->lba} + fast->length, from);
    }
    // The defects that start in a span are exactly those visited.
    size_t visited = 0;
    ForEachDefectStartingIn(indexed, kind, from, to, [&](size_t k) {
      const Defect& d = indexed.defects[k];
      // Here the span includes to, unlike the overlap check above.
      EXPECT_TRUE(d.kind == kind && d.lba >= from && d.lba <= to);
      ++visited;
    });
    size_t inSpan = 0;
    for (const Defect& d : indexed.defects)
      inSpan += d.kind == kind && d.lba >= from && d.lba <= to;
    EXPECT_EQ(visited, inSpan);
  }
}

}  // namespace
}  // namespace dorvex::vdrive::test
