#include "engines/journal/journal_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace dorvex {

namespace {

constexpr const char* kMagic = "DORVEX-JOURNAL 2";

const struct {
  TestKind kind;
  const char* name;
} kKinds[] = {
    {TestKind::kErrorRate, "BLER"},
    {TestKind::kGroove, "ATIP"},
    {TestKind::kPerformance, "PERF"},
};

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

void AppendU32(std::string& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                         static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  out.append(bytes, 4);
}

uint32_t ReadU32(const char* p) {
  const auto b = [p](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(p[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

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

void ReadHeaderLine(JournalHeader& h, const std::string& key, const std::string& value) {
  const auto number = [&value] { return std::strtoll(value.c_str(), nullptr, 10); };
  if (key == "KIND") {
    for (const auto& k : kKinds) {
      if (value == k.name) h.kind = k.kind;
    }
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
}

// Reads the records from `at` on; a record cut short ends the reading.
void ReadRecords(Journal& journal, const std::string& all, size_t at) {
  while (at < all.size()) {
    const char tag = all[at];
    const size_t left = all.size() - at - 1;
    const char* p = all.data() + at + 1;
    if (tag == 'E') {
      if (left < 1) return;
      for (const auto& e : kEnds) {
        if (e.code == p[0]) journal.end = e.end;
      }
      at += 2;
    } else if (tag == 'R') {
      if (left < 9) return;
      const uint64_t bits = ReadU32(p) | static_cast<uint64_t>(ReadU32(p + 4)) << 32;
      const size_t length = static_cast<unsigned char>(p[8]);
      if (left < 9 + length) return;
      journal.results->ratePoints.push_back(
          {std::bit_cast<double>(bits), std::string(p + 9, length)});
      at += 10 + length;
    } else {
      SampleStore<ScanSample>* list = ListOf(*journal.results, tag);
      if (list == nullptr || left < 16) return;
      const auto n = [p](int i) { return static_cast<int32_t>(ReadU32(p + 4 * i)); };
      list->push_back({n(0), n(1), n(2), n(3)});
      at += 17;
    }
  }
}

}  // namespace

std::string JournalHeaderText(const JournalHeader& h) {
  std::string kind;
  for (const auto& k : kKinds) {
    if (k.kind == h.kind) kind = k.name;
  }
  std::ostringstream out;
  out << kMagic << "\nKIND=" << kind << "\nDVD=" << (h.layout.isDvd ? 1 : 0)
      << "\nSAME_SUM=" << (h.layout.sameSumInterval ? 1 : 0) << "\nPISUM=" << h.piSum
      << "\nPIFSUM=" << h.pifSum << "\nSPEED=" << h.rawSettings.speed
      << "\nSUM=" << h.rawSettings.sum << "\nPOSUM=" << h.rawSettings.poSum
      << "\nLBAS=" << h.rawSettings.lbaStart << "\nLBAE=" << h.rawSettings.lbaEnd
      << "\nSTARTED=" << h.started << "\nDRIVE=" << h.drive << "\nSAMPLES\n";
  return out.str();
}

void AppendSampleRecord(std::string& out, char list, const ScanSample& s) {
  char record[kSampleRecordBytes];
  EncodeSampleRecord(record, list, s);
  out.append(record, sizeof record);
}

void AppendRateRecord(std::string& out, const RatePoint& point) {
  const auto bits = std::bit_cast<uint64_t>(point.rate);
  out += 'R';
  AppendU32(out, static_cast<uint32_t>(bits));
  AppendU32(out, static_cast<uint32_t>(bits >> 32));
  const size_t length = std::min<size_t>(point.label.size(), 255);
  out += static_cast<char>(length);
  out.append(point.label, 0, length);
}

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

std::optional<Journal> ReadJournal(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  Journal journal;
  journal.id = file.stem().string();
  size_t at = 0;
  bool first = true;
  while (at < all.size()) {
    const size_t eol = all.find('\n', at);
    if (eol == std::string::npos) break;  // cut short by a kill
    const std::string line = all.substr(at, eol - at);
    at = eol + 1;
    if (first) {
      if (line != kMagic) return std::nullopt;
      first = false;
    } else if (line == "SAMPLES") {
      ReadRecords(journal, all, at);
      break;
    } else if (const size_t eq = line.find('='); eq != std::string::npos) {
      ReadHeaderLine(journal.header, line.substr(0, eq), line.substr(eq + 1));
    }
  }
  if (first) return std::nullopt;
  return journal;
}

std::filesystem::path JournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "dorvex";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "state" / "dorvex";
}

std::vector<std::filesystem::path> JournalFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == kJournalSuffix) files.push_back(entry.path());
  }
  // The names begin with the start time, so they sort oldest first.
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// A finished journal ends with its end record. A sample record may end in the same two bytes,
// so a journal is read whole when its tail looks finished.
bool Finished(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 2) return false;
  char tail[2] = {};
  in.seekg(size - 2);
  in.read(tail, 2);
  if (tail[0] != 'E' || tail[1] < 1 || tail[1] > 3) return false;
  const std::optional<Journal> j = ReadJournal(file);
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
  for (size_t i = 0; i + keep < finished.size(); ++i) std::filesystem::remove(finished[i], ec);
}

}  // namespace dorvex
