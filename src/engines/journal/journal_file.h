#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/frame/test_results.h"
#include "engines/results/result_files.h"
#include "engines/session/test_request.h"

// The scan journal: a file a running test's samples are appended to, so a crash, a kill or a
// power cut loses at most the last second of a scan. A text header, lines ending in LF:
//   DORVEX-JOURNAL 2
//   KIND=BLER|ATIP|PERF, DVD=0|1, SAME_SUM=0|1, PISUM, PIFSUM, SPEED, SUM, POSUM, LBAS, LBAE,
//   STARTED (UTC, ISO 8601), DRIVE
//   SAMPLES
// then binary records, numbers little-endian (writing them costs next to nothing, where text
// would cost as much CPU time as the scan itself):
//   a sample: the list's letter (C cd, D dvd, I pi, F pif, A atip), then position and the
//             three counts as 32-bit signed integers (17 bytes)
//   a rate point: 'R', the rate as a 64-bit IEEE double, the label's length in one byte and
//             the label
//   the end: 'E' and one byte, 1 done, 2 cancelled, 3 failed
// A record cut short by a kill is not read.
namespace dorvex {

inline constexpr const char* kJournalSuffix = ".journal";
inline constexpr const char* kJournalMagic = "DORVEX-JOURNAL 2";
// Far above the journal of the longest scan (a DVD+R DL sampled at every ECC block keeps
// ~10 MB); a larger file is not read.
inline constexpr uint64_t kLargestJournal = 64u * 1024 * 1024;

// What a journal says of its test before the samples.
struct JournalHeader {
  TestKind kind = TestKind::kErrorRate;
  ErrorRateLayout layout;
  int64_t piSum = 8;
  int64_t pifSum = 1;
  RawSettings rawSettings;
  std::string started;  // "2026-12-14T00:15:30Z"
  std::string drive;
};

enum class JournalEnd { kUnfinished, kDone, kCancelled, kFailed };

struct Journal {
  std::string id;  // the file name without its suffix
  JournalHeader header;
  JournalEnd end = JournalEnd::kUnfinished;
  size_t samples = 0;  // the sample records and rate points read
  std::unique_ptr<TestResults> results = std::make_unique<TestResults>();
};

// The header's lines, up to and including "SAMPLES".
std::string JournalHeaderText(const JournalHeader& header);
// Appends the record of one sample of a list ('C', 'D', 'I', 'F', 'A'), of one rate point, of
// the end.
void AppendSampleRecord(std::string& out, char list, const ScanSample& sample);
// The record of one sample written straight into `out` (kSampleRecordBytes long), for writers
// that fill a buffer of their own.
inline constexpr size_t kSampleRecordBytes = 17;
// Built in a local array first: stores through `out` could alias the sample and would make
// the compiler read its fields again after every byte.
inline void EncodeSampleRecord(char* out, char list, const ScanSample& s) {
  char record[kSampleRecordBytes];
  record[0] = list;
  const int32_t fields[4] = {s.position, s.count1, s.count2, s.count3};
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(record + 1, fields, sizeof fields);
  } else {
    for (int i = 0; i < 4; ++i) {
      const auto v = static_cast<uint32_t>(fields[i]);
      for (int b = 0; b < 4; ++b) record[1 + 4 * i + b] = static_cast<char>(v >> (8 * b));
    }
  }
  std::memcpy(out, record, sizeof record);
}
void AppendRateRecord(std::string& out, const RatePoint& point);
void AppendEndRecord(std::string& out, JournalEnd end);

// How much of a journal to keep: all its samples, or its header, end and count of samples.
enum class JournalPart { kWhole, kSummary };

// Reads a journal, streaming its records; nothing when the file is not a regular file, cannot
// be read, is larger than kLargestJournal or is not a journal (`error` says which).
std::optional<Journal> ReadJournal(const std::filesystem::path& file,
                                   JournalPart part = JournalPart::kWhole);
std::optional<Journal> ReadJournal(const std::filesystem::path& file, JournalPart part,
                                   std::string& error);
// One line of the header ("KEY=value" split at the first '='); unknown keys are left out.
// False for a KIND this version does not know.
bool ReadJournalHeaderLine(JournalHeader& header, const std::string& key, const std::string& value);
// The end a code of an end record stands for; kUnfinished for an unknown code.
JournalEnd JournalEndOfCode(char code);

// The folder of the journals: $XDG_STATE_HOME/dorvex, or ~/.local/state/dorvex of the user's
// home (OSInfo::HomeFolder); empty when the user has no home folder.
std::filesystem::path JournalFolder();
// The journals in `folder` (regular files only), oldest first.
std::vector<std::filesystem::path> JournalFiles(const std::filesystem::path& folder);
// Removes the finished journals of `folder` but the newest `keep`; unfinished ones stay.
void PruneFinishedJournals(const std::filesystem::path& folder, size_t keep);

// "done", "cancelled", "failed" or "unfinished".
const char* JournalEndName(JournalEnd end);

}  // namespace dorvex
