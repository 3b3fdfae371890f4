// dorvex-cli compare on saved files: each layout read back, and files that are not ours or are
// damaged refused with the file, the line and what is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "child_process.h"

namespace dorvex {
namespace {

using preload_test::ChildResult;
using preload_test::RunChild;

namespace fs = std::filesystem;

// Runs the CLI binary with the given arguments and DORVEX_VIRTUAL_DRIVES set to an empty value in
// the child's environment, returning its exit code, standard output and standard error.
ChildResult CompareCli(const std::vector<std::string>& args) {
  return RunChild(DORVEX_CLI, args, {{"DORVEX_VIRTUAL_DRIVES", ""}}, 120);
}

fs::path GoldenFolder() {
  const char* source = std::getenv("DORVEX_SOURCE_DIR");
  // Without DORVEX_SOURCE_DIR the golden files are looked up relative to the current working
  // directory.
  return fs::path(source != nullptr ? source : ".") / "tests/cli/golden";
}

class CompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep concurrent runs and separate tests out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("dorvex-compare-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left under the same name, so each test starts from an empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const std::string& text) {
    // Binary mode keeps "\r\n" as written. The temporary stream is closed at the end of this
    // statement, so the text is on disk before the path is handed to the child.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  // A saved file of the golden scans under the name the scan gave it.
  fs::path Saved(const std::string& golden, const std::string& name) {
    // Names such as "sep/PI_s.csv" need their subfolder created before the copy.
    fs::create_directories((dir_ / name).parent_path());
    // Overwriting lets a test save the same name twice without the copy throwing.
    fs::copy_file(GoldenFolder() / golden, dir_ / name, fs::copy_options::overwrite_existing);
    return dir_ / name;
  }
  fs::path dir_;
};

// Every layout the scans write is recognised, and a pair of PI_/PO_ files is read as one scan.
TEST_F(CompareTest, ReadsEveryLayout) {
  const fs::path cd = Saved("cd_vendor_scan.s.csv", "cd.csv");
  const fs::path status = Saved("cd_status_scan.s.csv", "status.csv");
  const fs::path dvd = Saved("dvd_combined_sums.s.csv", "dvd.csv");
  const fs::path pi = Saved("dvd_separate_sums.PI_s.csv", "sep/PI_s.csv");
  // The PO_ file is never passed on the command line. It only sits beside PI_s.csv, which is why
  // "sep/PO_s.csv" is expected in the output of the dvd/pi case.
  Saved("dvd_separate_sums.PO_s.csv", "sep/PO_s.csv");
  // dl/ holds no PI_ file, so this case expects the verdict "the PO_ file alone".
  const fs::path po = Saved("dvd_layer_change.PO_s.csv", "dl/PO_s.csv");
  const fs::path atip = Saved("atip_scan.a.csv", "atip.csv");
  const fs::path adip = Saved("adip_scan.a.csv", "adip.csv");
  const fs::path rate = Saved("perf_all_cd.r.csv", "rate.csv");
  const struct {
    fs::path a, b;
    std::vector<std::string> lines;  // each somewhere on standard output
  } cases[] = {
      {cd,
       status,
       {"Scan              CD C1/C2", "C1 Samples", "Where they differ most:\n  C1 from "}},
      {dvd,
       pi,
       {"Sums (ECC blocks)  PI 8, PIF 8", "PI 8, PIF 1", "sep/PO_s.csv",
        "Verdict            not comparable (PIF summed over 8 ECC blocks", "  PIF from "}},
      {po, pi, {"PI 8, PIF 1", "not comparable (the PO_ file alone)", "PIF Samples"}},
      {atip, adip, {"CD ATIP", "DVD ADIP", "ATER Max       4.0 %", "only their summaries compare"}},
      {rate, rate, {"transfer rate", "Start", "20.6 X", "  rate at "}},
  };
  // Every case must exit with 0, and each expected text is searched for anywhere in standard
  // output, in no particular order.
  for (const auto& c : cases) {
    const ChildResult r = CompareCli({"compare", c.a.string(), c.b.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << c.a << " " << c.b << "\n" << r.out;
    }
  }
}

TEST_F(CompareTest, RefusesFilesThatAreNotOursOrDamaged) {
  const fs::path good = Saved("cd_vendor_scan.s.csv", "good.csv");
  const std::string cd = "74,0,0\r\n149,0,0\r\n224,1,0\r\n";
  const struct {
    std::string name, text;
    std::string message;  // after the file's name
  } cases[] = {
      {"empty.csv", "", ": empty, no samples to compare."},
      {"cut.csv", cd + "299,1", ", line 4: damaged, the last line is cut off."},
      {"short.csv", cd + "299,1\r\n", ", line 4: damaged, 2 fields where the lines before have 3."},
      {"words.csv", "74,zero,0\r\n", ", line 1: \"zero\" is not a count."},
      {"minus.csv", "-5,0,0\r\n", ", line 1: \"-5\" is not a position."},
      {"huge.csv", "74,99999999999,0\r\n", ", line 1: \"99999999999\" is not a count."},
      {"one.csv", "74,0,0\r\n", ": one sample only, too few to tell a CD scan from a DVD scan."},
      {"five.csv", "1,2,3,4,5\r\n", ": not a Dorvex result file (5 fields a line)."},
      {"s.raw", "[SETTINGS]\r\nDVD=0\r\n", ": a RAW file; compare reads the CSV files of a scan."},
      {"counts.csv", "16,0\r\n32,1\r\n",
       ", line 1: not a point of a transfer-rate curve (a PI_ or PO_ file keeps the prefix of "
       "its name)."},
      {"PI_x.csv", "16,0,0\r\n",
       ": not a PI_ or PO_ file of a Dorvex scan (3 fields a line, 2 "
       "expected)."},
  };
  for (const auto& c : cases) {
    const fs::path file = Write(c.name, c.text);
    // Each bad file is tried both as the first and as the second argument; the error must be
    // identical either way.
    for (const auto& args : {std::vector<std::string>{"compare", file.string(), good.string()},
                             std::vector<std::string>{"compare", good.string(), file.string()}}) {
      const ChildResult r = CompareCli(args);
      EXPECT_EQ(r.exitCode, 1) << c.name;
      EXPECT_EQ(r.out, "") << c.name;
      // The whole of standard error is checked: the file's path, then the message, then one
      // newline.
      EXPECT_EQ(r.err, file.string() + c.message + "\n") << c.name;
    }
  }
  // none.csv is never written; only the "cannot be read" part of the message is checked, not the
  // rest of the text.
  const ChildResult missing = CompareCli({"compare", (dir_ / "none.csv").string(), good.string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("none.csv: cannot be read"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace dorvex
