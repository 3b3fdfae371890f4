/*
 * Reads and writes the scan journal: the header text, the little-endian binary records and the end
 * record. Two tables map test kinds and end codes to their names in both directions. ReadJournal
 * checks the size, reads the header and then streams the records into a Journal, keeping the
 * samples only when asked for the whole file. JournalFolder, JournalFiles and
 * PruneFinishedJournals find, list and trim the journals. Pruning reads each file only as a
 * summary to learn whether it has ended.
 */
#include "engines/journal/journal_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "engines/journal/journal_stream.h"
#include "system/os_info.h"
#include "system/regular_file.h"

namespace dorvex {

namespace {

// Both directions of the KIND line go through this table. A kind missing here is written as an
// empty KIND, which ReadJournalHeaderLine then refuses.
const struct {
  TestKind kind;
  const char* name;
} kKinds[] = {
    {TestKind::kErrorRate, "BLER"},
    {TestKind::kGroove, "ATIP"},
    {TestKind::kPerformance, "PERF"},
};

// Code 0 is what an end record holds for kUnfinished. When it is read back, the journal's end is
// left as it was.
const struct {
  JournalEnd end;
  char code;
  const char* name;
} kEnds[] = {
    {JournalEnd::kUnfinished, 0, "unfinished"},
    {JournalEnd::kDone, 1, "done"},
    {JournalEnd::kCancelled, 2, "cancelled"},
    {JournalEnd::kFailed, 3, "failed"},
};

// Least significant byte first on any host: 0x01020304 is appended as 04 03 02 01.
void AppendU32(std::string& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                         static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  out.append(bytes, 4);
}

// Uses the same letters that the writers pass to AppendSampleRecord. An unknown letter gives
// nullptr.
SampleStore<ScanSample>* ListOf(TestResults& r, char letter) {
  switch (letter) {
    case 'C':
      return &r.cdSamples;
    case 'D':
      return &r.dvdSamples;
    case 'I':
      return &r.piSamples;
    case 'F':
      return &r.pifSamples;
    case 'A':
      return &r.atipSamples;
    default:
      return nullptr;
  }
}

}  // namespace

// Only KIND can refuse a line. Numbers go through strtoll, so "12x" reads as 12 and "abc" as 0.
// DVD and SAME_SUM are true only for exactly "1".
bool ReadJournalHeaderLine(JournalHeader& h, const std::string& key, const std::string& value) {
  const auto number = [&value] { return std::strtoll(value.c_str(), nullptr, 10); };
  if (key == "KIND") {
    for (const auto& k : kKinds) {
      if (value == k.name) {
        h.kind = k.kind;
        return true;
      }
    }
    return false;
  } else if (key == "DVD") {
    h.layout.isDvd = value == "1";
  } else if (key == "SAME_SUM") {
    h.layout.sameSumInterval = value == "1";
  } else if (key == "PISUM") {
    h.piSum = number();
  } else if (key == "PIFSUM") {
    h.pifSum = number();
  } else if (key == "SPEED") {
    h.rawSettings.speed = value;
  } else if (key == "SUM") {
    h.rawSettings.sum = value;
  } else if (key == "POSUM") {
    h.rawSettings.poSum = value;
  } else if (key == "LBAS") {
    h.rawSettings.lbaStart = value;
  } else if (key == "LBAE") {
    h.rawSettings.lbaEnd = value;
  } else if (key == "STARTED") {
    h.started = value;
  } else if (key == "DRIVE") {
    h.drive = value;
  }
  return true;
}

// A kind not found in kKinds leaves KIND empty. Each key is read on its own, so only SAMPLES has
// to come last, where the binary records begin.
std::string JournalHeaderText(const JournalHeader& h) {
  std::string kind;
  for (const auto& k : kKinds) {
    if (k.kind == h.kind) kind = k.name;
  }
  std::ostringstream out;
  out << kJournalMagic << "\nKIND=" << kind << "\nDVD=" << (h.layout.isDvd ? 1 : 0)
      << "\nSAME_SUM=" << (h.layout.sameSumInterval ? 1 : 0) << "\nPISUM=" << h.piSum
      << "\nPIFSUM=" << h.pifSum << "\nSPEED=" << h.rawSettings.speed
      << "\nSUM=" << h.rawSettings.sum << "\nPOSUM=" << h.rawSettings.poSum
      << "\nLBAS=" << h.rawSettings.lbaStart << "\nLBAE=" << h.rawSettings.lbaEnd
      << "\nSTARTED=" << h.started << "\nDRIVE=" << h.drive << "\nSAMPLES\n";
  return out.str();
}

// The record is built in a buffer of exactly kSampleRecordBytes and appended in one call.
void AppendSampleRecord(std::string& out, char list, const ScanSample& s) {
  char record[kSampleRecordBytes];
  EncodeSampleRecord(record, list, s);
  out.append(record, sizeof record);
}

// The double's bits are written as the low 32-bit half, then the high half, each little-endian. A
// label longer than 255 bytes is cut to 255 so its length fits one byte. For example, a label of
// "0.00G" gives 'R', 8 bytes, 0x05 and 5 bytes: 15 bytes in all.
void AppendRateRecord(std::string& out, const RatePoint& point) {
  const auto bits = std::bit_cast<uint64_t>(point.rate);
  out += 'R';
  AppendU32(out, static_cast<uint32_t>(bits));
  AppendU32(out, static_cast<uint32_t>(bits >> 32));
  const size_t length = std::min<size_t>(point.label.size(), 255);
  out += static_cast<char>(length);
  out.append(point.label, 0, length);
}

// Two bytes: 'E' and the code from kEnds. kUnfinished writes code 0.
void AppendEndRecord(std::string& out, JournalEnd end) {
  for (const auto& e : kEnds) {
    if (e.end == end) {
      out += 'E';
      out += e.code;
    }
  }
}

const char* JournalEndName(JournalEnd end) {
  for (const auto& e : kEnds) {
    if (e.end == end) return e.name;
  }
  return "unfinished";
}

// An unknown code maps to kUnfinished, which ReadJournal ignores, so any earlier end record
// stands.
JournalEnd JournalEndOfCode(char code) {
  for (const auto& e : kEnds) {
    if (e.code == code) return e.end;
  }
  return JournalEnd::kUnfinished;
}

std::optional<Journal> ReadJournal(const std::filesystem::path& file, JournalPart part,
                                   std::string& error) {
  // The size is checked before anything is read. Reads then draw on a budget `left`, so at most
  // kLargestJournal bytes are consumed even if the file grows in the meantime.
  RegularFileReader reader(file);
  if (!reader.Ok()) {
    error = reader.Error();
    return std::nullopt;
  }
  if (reader.Size() > kLargestJournal) {
    // Rounds up to whole MiB: a file of 64 MiB plus one byte is shown as 65 MiB.
    error = "too large for a Dorvex journal (" +
            std::to_string((reader.Size() + (1u << 20) - 1) >> 20) + " MiB, at most " +
            std::to_string(kLargestJournal >> 20) + " MiB)";
    return std::nullopt;
  }
  // A journal still being written may grow while it is read: no more than the limit is read.
  uint64_t left = kLargestJournal;
  // Each read is capped at what remains of the budget. Once the budget reaches 0, every read asks
  // for 0 bytes.
  JournalStream stream([&reader, &left](char* out, size_t size) -> long long {
    const long long n = reader.Read(out, static_cast<size_t>(std::min<uint64_t>(size, left)));
    if (n > 0) left -= static_cast<uint64_t>(n);
    return n;
  });
  Journal journal;
  // Recovery uses the id to rebuild the file's path and to find the writer's process id.
  journal.id = file.stem().string();
  if (!stream.ReadHeader(journal.header)) {
    // A read error of the file takes precedence over the stream's message, since it explains why
    // the header broke off.
    error = reader.Error().empty() ? stream.Error() : reader.Error();
    return std::nullopt;
  }
  JournalRecord record;
  // Records are counted for either part, so a summary still knows how many samples and rate points
  // the file held. The last end record that is not kUnfinished wins.
  while (stream.Next(record)) {
    switch (record.type) {
      case JournalRecord::Type::kEnd:
        if (record.end != JournalEnd::kUnfinished) journal.end = record.end;
        continue;
      case JournalRecord::Type::kRate:
        ++journal.samples;
        if (part == JournalPart::kWhole) journal.results->ratePoints.push_back(record.rate);
        continue;
      case JournalRecord::Type::kSample:
        ++journal.samples;
        if (part == JournalPart::kWhole) {
          ListOf(*journal.results, record.list)->push_back(record.sample);
        }
        continue;
    }
  }
  return journal;
}

std::optional<Journal> ReadJournal(const std::filesystem::path& file, JournalPart part) {
  std::string error;
  return ReadJournal(file, part, error);
}

// An XDG_STATE_HOME that is not an absolute path is ignored, as the XDG base directory rules
// require.
std::filesystem::path JournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "dorvex";
  // Never the current folder: a user without a home keeps no journal.
  const std::string home = OSInfo::HomeFolder();
  if (home.empty()) return {};
  return std::filesystem::path(home) / ".local" / "state" / "dorvex";
}

std::vector<std::filesystem::path> JournalFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // Only regular files: a FIFO or a device under a journal's name would hold up or flood
  // whoever reads it.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code kind;
    if (entry.path().extension() == kJournalSuffix && entry.is_regular_file(kind)) {
      files.push_back(entry.path());
    }
  }
  // The names begin with the start time, so they sort oldest first.
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// Reads only the summary. A file that cannot be read counts as not finished, so pruning never
// removes it.
bool Finished(const std::filesystem::path& file) {
  const std::optional<Journal> j = ReadJournal(file, JournalPart::kSummary);
  return j && j->end != JournalEnd::kUnfinished;
}

}  // namespace

void PruneFinishedJournals(const std::filesystem::path& folder, size_t keep) {
  std::vector<std::filesystem::path> finished;
  for (const auto& file : JournalFiles(folder)) {
    if (Finished(file)) finished.push_back(file);
  }
  if (finished.size() <= keep) return;
  std::error_code ec;
  // The list is oldest first, so the loop removes from the front. For example, with five finished
  // journals and keep 2, i runs from 0 to 2 and the three oldest go. A file that cannot be removed
  // is left without error.
  for (size_t i = 0; i + keep < finished.size(); ++i) std::filesystem::remove(finished[i], ec);
}

}  // namespace dorvex
