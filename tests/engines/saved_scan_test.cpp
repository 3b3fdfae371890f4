// Saved scans read back: each damaged or hostile file is refused at its first fault with the
// place and the reason, and only regular files are read.
#include "engines/results/saved_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace dorvex {
namespace {

namespace fs = std::filesystem;

// Each case gives a file name, its text and the exact message expected. The message names the
// file, the line when there is one, and the fault, so it has to point at the first fault found.
TEST(SavedScan, DamagedTextsAreRefusedAtTheirFirstFault) {
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"a.csv", "", "a.csv: empty, no samples to compare"},
      {"a.csv", std::string("0\n") + std::string(100000, '0'),
       "a.csv: not a Dorvex result file (1 fields a line)"},
      {"a.csv", "0,5,1\r\n75,-7,0\r\n", "a.csv, line 2: \"-7\" is not a count"},
      {"a.csv", "0,1,2,3\n75,0,0,-1\n", "a.csv, line 2: \"-1\" is not a count"},
      {"PI_a.csv", "0,1\n16,-2\n", "PI_a.csv, line 2: \"-2\" is not a count"},
      {"a.csv", "0,5,1\n-75,1,0\n", "a.csv, line 2: \"-75\" is not a position"},
      {"a.csv", "0,5,1\n75,1,0", "a.csv, line 2: damaged, the last line is cut off"},
      // Out of order: a chart would draw nothing of it, and figures read as it goes need one
      // order. Equal positions are kept.
      {"a.csv", "0,5,1\n150,1,0\n75,1,0\n",
       "a.csv, line 3: position 75 after 150; the lines of a scan go up in position"},
      {"PO_a.csv", "32,1\n16,2\n",
       "PO_a.csv, line 2: position 16 after 32; the lines of a scan go up in position"},
      {"a.csv", "0,5,1\n" + std::string(5000, '1') + "\n",
       "a.csv, line 2: damaged, a line far longer than a result's"},
      {"a.csv", "0,5,1\n75,1\n", "a.csv, line 2: damaged, 2 fields where the lines before have 3"},
      {"a.csv", "0.00G,-1.00\n",
       "a.csv, line 1: not a point of a transfer-rate curve (a PI_ or "
       "PO_ file keeps the prefix of its name)"},
      {"a.csv", "0.00G,nan.\n",
       "a.csv, line 1: not a point of a transfer-rate curve (a PI_ or "
       "PO_ file keeps the prefix of its name)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    // The name takes part in reading: the same two-field layout is read as a separate-sums list
    // under a PI_ or PO_ prefix, and the message on a transfer-rate failure mentions that prefix.
    EXPECT_FALSE(ReadSavedScanText(c.text, c.name, error, kCompareReader));
    EXPECT_EQ(error, c.error);
  }
}

// Line endings may be mixed within one file. In these texts, positions 75 apart read as a CD
// error-rate scan, positions 128 apart read as a DVD one with PI sum 8, and a value with a G
// suffix reads as a transfer-rate curve point.
TEST(SavedScan, GoodTextsReadWithCrLfOrLf) {
  std::string error;
  const auto cd = ReadSavedScanText("0,5,1\r\n75,2,0\n150,0,0\r\n", "a.csv", error, kCompareReader);
  ASSERT_TRUE(cd) << error;
  EXPECT_EQ(cd->kind, SavedScanKind::kCdErrorRate);
  EXPECT_EQ(cd->samples.size(), 3u);
  const auto dvd = ReadSavedScanText("0,5,1\n128,2,0\n256,0,0\n", "a.csv", error, kCompareReader);
  ASSERT_TRUE(dvd) << error;
  EXPECT_EQ(dvd->kind, SavedScanKind::kDvdErrorRate);
  EXPECT_EQ(dvd->piSum, 8);
  // Each of the three DVD lines gives one PIF entry.
  EXPECT_EQ(dvd->pif.size(), 3u);
  const auto curve = ReadSavedScanText("0.00G,12.50\r\n", "a.csv", error, kCompareReader);
  ASSERT_TRUE(curve) << error;
  EXPECT_EQ(curve->points.size(), 1u);
}

// The outline and its replay hand on every sample ReadSavedScan keeps, in the same lists and
// order, for each layout; a file that changes between the readings is refused.
TEST(SavedScan, ReplayHandsOnWhatTheReaderKeeps) {
  // The pid keeps test processes running at the same time apart. The folder is removed first in
  // case an earlier run left it behind.
  const fs::path dir = fs::temp_directory_path() / ("dorvex-replay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Writes the text byte for byte in binary mode, so CR LF endings reach the reader unchanged, and
  // returns the path it wrote.
  const auto write = [&dir](const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return dir / name;
  };
  // There is one file per layout: a CD scan with an unreadable sample (2147483647) repeating
  // position 75, a DVD scan, a PI_/PO_ pair of different lengths, and a four-field scan.
  const fs::path files[] = {
      write("cd.csv", "0,5,1\r\n75,2,0\r\n75,2147483647,0\r\n150,0,0\r\n"),
      write("dvd.csv", "0,5,1\n128,2,0\n256,0,3\n"),
      write("PI_pair.csv", "0,5\n16,7\n"),
      write("PO_pair.csv", "0,1\n16,0\n32,2\n"),
      write("atip.csv", "0,1,0,10\n75,2,1,10\n"),
  };
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::string error;
    // ReadSavedScan loads whole lists at once. The outline carries the kind, files, sums and
    // per-list counts compared below, and ReplaySavedScan reads the files again and passes each
    // sample on together with the list it belongs to.
    const auto scan = ReadSavedScan(file, error, kCompareReader);
    ASSERT_TRUE(scan) << error;
    const auto outline = OutlineSavedScan(file, error, kCompareReader);
    ASSERT_TRUE(outline) << error;
    EXPECT_EQ(outline->kind, scan->kind);
    EXPECT_EQ(outline->files, scan->files);
    EXPECT_EQ(outline->piSum, scan->piSum);
    EXPECT_EQ(outline->pifSum, scan->pifSum);
    SampleList samples, pi, pif;
    ASSERT_TRUE(ReplaySavedScan(
        *outline,
        [&](SavedList list, const ScanSample& s) {
          (list == SavedList::kPi ? pi : list == SavedList::kPif ? pif : samples).push_back(s);
        },
        error, kCompareReader))
        << error;
    EXPECT_EQ(samples, scan->samples);
    EXPECT_EQ(pi, scan->pi);
    EXPECT_EQ(pif, scan->pif);
    // The outline's counts must add up to the number of samples the full read actually keeps,
    // across all three lists.
    EXPECT_EQ(outline->samples.samples + outline->pi.samples + outline->pif.samples,
              scan->samples.size() + scan->pi.size() + scan->pif.size());
  }

  std::string error;
  const auto outline = OutlineSavedScan(files[0], error, kCompareReader);
  ASSERT_TRUE(outline) << error;
  // Rewriting cd.csv shorter after it was outlined means the replay meets a different file than
  // the outline described. The replay must then fail with a message naming the file.
  write("cd.csv", "0,5,1\r\n75,2,0\r\n");
  EXPECT_FALSE(ReplaySavedScan(
      *outline, [](SavedList, const ScanSample&) {}, error, kCompareReader));
  EXPECT_EQ(error, files[0].string() + ": changed while it was read");
  fs::remove_all(dir);
}

// A FIFO or a device under a result file's name is refused at once, not waited on or read
// for ever.
TEST(SavedScan, OnlyRegularFilesAreRead) {
  const fs::path dir = fs::temp_directory_path() / ("dorvex-saved-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A FIFO opened for reading would wait for a writer, so it has to be refused by its type before
  // any read.
  ASSERT_EQ(mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
  const struct {
    fs::path file;
    std::string error;
  } cases[] = {
      {dir / "fifo.csv",
       (dir / "fifo.csv").string() + ": cannot be read (a FIFO, not a regular file)"},
      {"/dev/zero", "/dev/zero: cannot be read (a device, not a regular file)"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The message gives the path, then the kind of file found where a regular file was expected.
    EXPECT_FALSE(ReadSavedScan(c.file, error, kCompareReader));
    EXPECT_EQ(error, c.error);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dorvex
