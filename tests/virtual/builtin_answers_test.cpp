// Every built-in drive model with every built-in disc answers a fixed run of commands exactly
// as recorded in golden/builtin_answers.txt: the identity, configuration, mode pages,
// capacities, TOC/PMA/ATIP, disc structures and the vendor scans at a few places, each with
// its status, sense, the bytes it transferred and the time it took. The built-in profiles are
// data read by the JSON loader; this keeps every fact they hold where it was.
//
// DORVEX_UPDATE_GOLDEN=1 writes the file instead of comparing (only when the answers are meant
// to change).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "virtual/virtual_drive.h"

namespace dorvex::vdrive::test {
namespace {

struct Step {
  std::vector<uint8_t> cdb;
  uint32_t length = 0;   // data in; 0: none
  double waitFirst = 0;  // drive time let pass before it (seconds), for the pick-up to play
};

// The commands, in order: the drive's state carries from one to the next (unit attention,
// pick-up position, counting mode), so the order is part of what is compared.
std::vector<Step> Steps() {
  std::vector<Step> s = {
      {{0x00}, 0},                                                 // TEST UNIT READY
      {{0x03, 0, 0, 0, 18}, 18},                                   // REQUEST SENSE
      {{0x00}, 0},                                                 //
      {{0x12, 0, 0, 0, 96}, 96},                                   // INQUIRY
      {{0x12, 1, 0x00, 0, 255}, 255},                              // VPD 00h
      {{0x12, 1, 0x80, 0, 255}, 255},                              // VPD 80h
      {{0x46, 0, 0, 0, 0, 0, 0, 0x10, 0}, 4096},                   // GET CONFIGURATION RT 0
      {{0x46, 1, 0, 0, 0, 0, 0, 0x10, 0}, 4096},                   // RT 1
      {{0x46, 2, 0, 0x1F, 0, 0, 0, 0x01, 0}, 256},                 // RT 2, DVD read
      {{0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8}, 8},                      // GET EVENT STATUS, media
      {{0x5A, 0, 0x3F, 0, 0, 0, 0, 0x10, 0}, 4096},                // MODE SENSE all, current
      {{0x5A, 0, 0x7F, 0, 0, 0, 0, 0x10, 0}, 4096},                // changeable
      {{0x5A, 0, 0xBF, 0, 0, 0, 0, 0x10, 0}, 4096},                // default
      {{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 255}, 255},                  // capabilities page
      {{0x23, 0, 0, 0, 0, 0, 0, 0, 252}, 252},                     // READ FORMAT CAPACITIES
      {{0x25}, 8},                                                 // READ CAPACITY
      {{0x43, 0, 0, 0, 0, 0, 1, 0x10, 0}, 4096},                   // READ TOC format 0
      {{0x43, 2, 0, 0, 0, 0, 1, 0x10, 0}, 4096},                   // format 0, MSF
      {{0x43, 0, 1, 0, 0, 0, 0, 0x10, 0}, 4096},                   // format 1
      {{0x43, 2, 2, 0, 0, 0, 1, 0x10, 0}, 4096},                   // format 2
      {{0x43, 2, 4, 0, 0, 0, 0, 0x10, 0}, 4096},                   // format 4, ATIP
      {{0x51, 0, 0, 0, 0, 0, 0, 0x10, 0}, 4096},                   // READ DISC INFORMATION
      {{0x52, 1, 0, 0, 0, 1, 0, 0, 48}, 48},                       // READ TRACK INFORMATION 1
      {{0x52, 1, 0, 0, 0, 0xFF, 0, 0, 48}, 48},                    // the invisible track
      {{0x52, 0, 0, 0, 0, 0, 0, 0, 48}, 48},                       // by LBA 0
      {{0x52, 2, 0, 0, 0, 2, 0, 0, 48}, 48},                       // session 2
      {{0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0}, 264},             // GET PERFORMANCE 00h
      {{0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 16, 3, 0}, 200},             // 03h
      {{0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0}, 8},                // REPORT KEY RPC state
      {{0x5C, 0, 0, 0, 0, 0, 0, 0, 12}, 12},                       // READ BUFFER CAPACITY
      {{0x28, 0, 0, 0, 0, 16, 0, 0, 1}, 2048},                     // READ(10) block 16
      {{0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0xFA, 2}, 2352 + 296 + 16},  // READ CD, C2 and Q
      {{0x42, 2, 0x40, 1, 0, 0, 0, 0, 48}, 48},                    // READ SUB-CHANNEL
      {{0xDF, 0x00, 0x04}, 128},                                   // laser power
      {{0xDF, 0x11}, 128},                                         // flash ROM id
      {{0xDF, 0x00, 0x03, 0x01}, 12},                              // media id
      {{0xDF, 0x00, 0x03, 0x00, 0, 0, 0, 0x04, 0x00}, 1024},       // media table
      {{0xDF, 0x00, 0x0F, 0xFF}, 128},                             // book type probe
      {{0xDF, 0x00, 0x0F, 0x00}, 128},                             // book type
  };
  // READ DVD STRUCTURE, both layers.
  for (const uint8_t layer : std::vector<uint8_t>{0, 1}) {
    for (const uint8_t format : std::vector<uint8_t>{0x00, 0x01, 0x0E, 0x11, 0x20, 0xFF}) {
      s.push_back({{0xAD, 0, 0, 0, 0, 0, layer, format, 0x10, 0}, 4096});
    }
  }
  // The error scan: count C1/C2 (PI/PIF), then move, read the position and poll the status.
  s.push_back({{0xDF, 0x07, 0x00}, 0});
  s.push_back({{0xDF, 0x01, 0x00}, 0});
  for (const auto& at : std::vector<std::vector<uint8_t>>{{0, 2, 0}, {0x20, 0, 0}, {0x60, 0, 0}}) {
    s.push_back({{0xDF, 0xA0, 0x00, at[0], at[1], at[2]}, 0});
    for (int i = 0; i < 3; ++i) s.push_back({{0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10}, 8, 0.7});
    s.push_back({{0xDF, 0x97, 0x00, 0x00}, 0});
    s.push_back({{0xDF, 0x82, 0x09}, 128});
    s.push_back({{0xDF, 0x82, 0x05}, 128});
  }
  s.push_back({{0xDF, 0x01, 0x01}, 0});
  // The groove scan at a few seeked places.
  s.push_back({{0xDF, 0x07, 0x01}, 0});
  s.push_back({{0xDF, 0x90, 0xAA, 0x00}, 0});
  s.push_back({{0xDF, 0x01, 0x00}, 0});
  for (uint32_t lba : {1000u, 100000u, 1500000u}) {
    s.push_back({{0x2B, 0, static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16),
                  static_cast<uint8_t>(lba >> 8), static_cast<uint8_t>(lba)},
                 0});
    s.push_back({{0xDF, 0x98, 0x01}, 0});
    s.push_back({{0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10}, 8, 1.5});
    s.push_back({{0xDF, 0x82, 0x05}, 128});
  }
  s.push_back({{0xDF, 0x01, 0x01}, 0});
  return s;
}

uint64_t Fnv(const uint8_t* data, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X", v);
    out += b;
  }
  return out;
}

// One line per command: drive:disc, CDB, status and sense, bytes transferred, their digest,
// and the drive time it took.
std::string Answers() {
  std::ostringstream out;
  for (const ProfileInfo& p : BuiltinDriveModels())
    out << "model " << p.name << ": " << p.description << "\n";
  for (const ProfileInfo& p : BuiltinDiscProfiles())
    out << "disc " << p.name << ": " << p.description << "\n";
  const std::vector<Step> steps = Steps();
  for (const ProfileInfo& model : BuiltinDriveModels()) {
    for (const ProfileInfo& disc : BuiltinDiscProfiles()) {
      TestDrive d(model.name + ":" + disc.name);
      for (const Step& step : steps) {
        if (step.waitFirst > 0) d.Wait(step.waitFirst);
        d.data.assign(step.length, 0xEE);
        std::vector<uint8_t> cdb = step.cdb;
        cdb.resize(12, 0);
        const int64_t before = d.Drive().GetClock().NowNanos();
        d.last = d.Drive().Execute(
            cdb, step.length ? TransferDirection::In : TransferDirection::None, d.data);
        const int64_t took = d.Drive().GetClock().NowNanos() - before;
        const Sense sense = d.LastSense();
        char line[160];
        std::snprintf(
            line, sizeof line, " %02X %02X/%02X/%02X %u %016" PRIx64 " %" PRId64, d.last.status,
            sense.key, sense.asc, sense.ascq, static_cast<unsigned>(d.last.transferred),
            Fnv(d.data.data(), std::min<size_t>(d.last.transferred, d.data.size())), took);
        out << model.name << ":" << disc.name << " " << Hex(step.cdb) << line << "\n";
      }
    }
  }
  return out.str();
}

TEST(BuiltinProfiles, AnswerAsRecorded) {
  const char* root = std::getenv("DORVEX_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::string path = std::string(root) + "/tests/virtual/golden/builtin_answers.txt";
  const std::string answers = Answers();
  const char* update = std::getenv("DORVEX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << answers;
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good()) << path;
  std::stringstream golden;
  golden << file.rdbuf();
  // Line by line, so a difference names the drive, disc and command.
  std::istringstream want(golden.str()), got(answers);
  std::string a, b;
  size_t line = 0, differences = 0;
  while (true) {
    const bool moreWant = static_cast<bool>(std::getline(want, a));
    const bool moreGot = static_cast<bool>(std::getline(got, b));
    if (!moreWant && !moreGot) break;
    ++line;
    if (a != b && ++differences <= 20) {
      ADD_FAILURE() << "line " << line << "\n  recorded: " << a << "\n  now:      " << b;
    }
    if (!moreWant || !moreGot) break;
  }
  EXPECT_EQ(differences, 0u);
}

}  // namespace
}  // namespace dorvex::vdrive::test
