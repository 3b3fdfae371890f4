// The command line's output, byte for byte: standard output, standard error (off a terminal)
// and the result files of a table of commands on virtual discs, against files kept in
// tests/cli/golden/. Run with DORVEX_UPDATE_GOLDEN=1 to write the files anew after an intended
// change, and read the diff before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::RunChild;

namespace fs = std::filesystem;

// Plain C strings in the table: lists of std::string make the table's initializer build and
// clean up every string, a third of this file's compile time under the sanitizers.
struct GoldenCase {
  const char* name;
  std::vector<const char*> args;   // "{dir}" stands for the test's folder
  std::vector<const char*> files;  // written into {dir}, compared too
  int exitCode;
};

const GoldenCase kCases[] = {
    {"cd_vendor_scan",
     {"--virtual-drive", "cd-r", "scan", "bler", "--range", "0-4000", "--csv", "{dir}/s.csv",
      "--raw", "{dir}/s.raw"},
     {"s.csv", "s.raw"},
     0},
    {"cd_status_scan",
     {"--virtual-drive", "dvd-rom:cd-r", "scan", "bler", "--range", "0-4000", "--speed", "24",
      "--csv", "{dir}/s.csv", "--raw", "{dir}/s.raw"},
     {"s.csv", "s.raw"},
     0},
    {"cd_session_gap",
     {"--virtual-drive", "cd-multisession", "scan", "bler", "--range", "4D00-7C00", "--csv",
      "{dir}/s.csv"},
     {"s.csv"},
     0},
    {"cd_whole_disc", {"--virtual-drive", "cd-rw", "scan", "bler"}, {}, 0},
    {"dvd_separate_sums",
     {"--virtual-drive", "dvd+r", "scan", "bler", "--range", "0-40000", "--csv", "{dir}/s.csv",
      "--raw", "{dir}/s.raw"},
     {"PI_s.csv", "PO_s.csv", "s.raw"},
     0},
    {"dvd_combined_sums",
     {"--virtual-drive", "dvd-r", "scan", "bler", "--range", "0-30000", "--pi-sum", "8",
      "--pif-sum", "8", "--csv", "{dir}/s.csv", "--raw", "{dir}/s.raw"},
     {"s.csv", "s.raw"},
     0},
    {"dvd_layer_change",
     {"--virtual-drive", "dvd+r-dl", "scan", "bler", "--range", "1FC000-201000", "--pi-sum", "2",
      "--pif-sum", "1", "--csv", "{dir}/s.csv"},
     {"PI_s.csv", "PO_s.csv"},
     0},
    {"atip_scan",
     {"--virtual-drive", "cd-r-blank", "scan", "atip", "--range", "0-3000", "--csv", "{dir}/a.csv"},
     {"a.csv"},
     0},
    {"adip_scan",
     {"--virtual-drive", "dvd+r-blank", "scan", "atip", "--range", "0-8000", "--csv",
      "{dir}/a.csv"},
     {"a.csv"},
     0},
    {"adip_write_scan",
     {"--virtual-drive", "dvd-r-blank", "scan", "atip", "--write", "--yes", "--range", "0-6000"},
     {},
     0},
    {"perf_all_cd",
     {"--virtual-drive", "cd-r", "perf", "all", "--csv", "{dir}/r.csv"},
     {"r.csv"},
     0},
    {"perf_rate_dvd_dl",
     {"--virtual-drive", "dvd+r-dl", "perf", "rate", "--csv", "{dir}/r.csv"},
     {"r.csv"},
     0},
    {"perf_seeks", {"--virtual-drive", "dvd+r-dl", "perf", "seek"}, {}, 0},
    {"perf_write_simulated",
     {"--virtual-drive", "cd-r-blank", "perf", "rate", "--simulate"},
     {},
     0},
    {"perf_write_formats",
     {"--virtual-drive", "dvd+rw-blank", "perf", "rate", "--write", "--yes", "disc-info"},
     {},
     0},
    {"scan_refused_by_drive", {"--virtual-drive", "foreign:cd-r", "scan", "bler"}, {}, 1},
    {"scan_no_disc", {"--virtual-drive", "empty", "scan", "bler"}, {}, 1},
    {"perf_no_disc", {"--virtual-drive", "empty", "perf", "rate"}, {}, 1},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

fs::path GoldenDir() {
  const char* source = std::getenv("DORVEX_SOURCE_DIR");
  return fs::path(source != nullptr ? source : ".") / "tests" / "cli" / "golden";
}

bool Updating() {
  const char* update = std::getenv("DORVEX_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// Compares `actual` with the golden file, or writes it when updating.
void Check(const std::string& name, const std::string& actual) {
  const fs::path golden = GoldenDir() / name;
  if (Updating()) {
    fs::create_directories(golden.parent_path());
    WriteFile(golden, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (DORVEX_UPDATE_GOLDEN=1 makes it)";
  EXPECT_EQ(actual, ReadFile(golden)) << "differs from " << golden;
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dorvex-golden-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(GoldenTest, OutputAndFilesAsKept) {
  const GoldenCase& c = GetParam();
  std::vector<std::string> args;
  for (std::string arg : c.args) {
    if (const size_t at = arg.find("{dir}"); at != std::string::npos) {
      arg.replace(at, 5, dir_.string());
    }
    args.push_back(arg);
  }
  const ChildResult r = RunChild(DORVEX_CLI, args, {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  Check(std::string(c.name) + ".out", r.out);
  Check(std::string(c.name) + ".err", r.err);
  for (const char* file : c.files) {
    ASSERT_TRUE(fs::exists(dir_ / file)) << file;
    Check(std::string(c.name) + "." + file, ReadFile(dir_ / file));
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A cancelled scan cannot stop at the same sample twice: its texts are compared with each
// number masked, and its file must hold the samples up to the stop.
std::string MaskDigits(const std::string& text) {
  std::string masked;
  for (const char ch : text) {
    if (std::isdigit(static_cast<unsigned char>(ch)) == 0) {
      masked += ch;
    } else if (masked.empty() || masked.back() != '#') {
      masked += '#';
    }
  }
  return masked;
}

// The status texts of standard error, without the progress lines.
std::string StatusLines(const std::string& err) {
  std::istringstream in(err);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.find("(avg") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

TEST(GoldenCancel, CancelledScanEndsAsKept) {
  const fs::path dir =
      fs::temp_directory_path() / ("dorvex-golden-cancel-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const ChildResult r = RunChild(DORVEX_CLI,
                                 {"--pace", "8", "--virtual-drive", "dvd+r", "scan", "bler",
                                  "--csv", (dir / "s.csv").string()},
                                 {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120, 3000);
  EXPECT_EQ(r.exitCode, 130) << r.err;
  Check("cancelled_scan.out", MaskDigits(r.out));
  Check("cancelled_scan.err", StatusLines(r.err));
  EXPECT_TRUE(fs::exists(dir / "PI_s.csv"));
  EXPECT_TRUE(fs::exists(dir / "PO_s.csv"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dorvex
