/*
 * Finds journals whose writing program is gone, closes them with a failed end and summarizes their
 * figures. UnfinishedJournals reads each unfinished journal whole, newest first, skipping those
 * whose writer is still running. CloseUnfinishedJournal rebuilds the complete file from what was
 * read. It writes the file under a temporary name first and only then renames it over the journal.
 */
#include "engines/journal/journal_recovery.h"

#include <fstream>
#include <string>
#include <system_error>

#include "system/process.h"

namespace dorvex {

namespace {

// Whether the program that wrote the journal is still running ("20261214-001530-4242").
bool WriterAlive(const std::string& id) {
  // The process id follows the last dash. An id without a dash, a part that is not a number, a pid
  // of 0 or less, or this process's own pid all count as not running.
  const size_t dash = id.rfind('-');
  if (dash == std::string::npos) return false;
  long pid = 0;
  try {
    pid = std::stol(id.substr(dash + 1));
  } catch (const std::exception&) {
    return false;
  }
  if (pid <= 0 || pid == CurrentProcessId()) return false;
  return ProcessIsRunning(pid);
}

std::filesystem::path FileOf(const std::filesystem::path& folder, const Journal& journal) {
  return folder / (journal.id + kJournalSuffix);
}

}  // namespace

std::vector<Journal> UnfinishedJournals(const std::filesystem::path& folder) {
  std::vector<Journal> found;
  const auto files = JournalFiles(folder);
  // Walks the sorted names backwards, so the newest journals come first in the result.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    std::optional<Journal> journal = ReadJournal(*it);
    if (!journal || journal->end != JournalEnd::kUnfinished || WriterAlive(journal->id)) continue;
    found.push_back(std::move(*journal));
  }
  return found;
}

bool CloseUnfinishedJournal(const std::filesystem::path& folder, const Journal& journal) {
  // The text is rebuilt from the samples that were read: list by list, then the rate points, then
  // a failed end. A record that was cut short in the original file is not carried over.
  std::string text = JournalHeaderText(journal.header);
  const TestResults& r = *journal.results;
  const std::pair<char, const SampleStore<ScanSample>*> lists[] = {{'C', &r.cdSamples},
                                                                   {'D', &r.dvdSamples},
                                                                   {'I', &r.piSamples},
                                                                   {'F', &r.pifSamples},
                                                                   {'A', &r.atipSamples}};
  for (const auto& [letter, samples] : lists) {
    for (const ScanSample& s : *samples) AppendSampleRecord(text, letter, s);
  }
  for (const RatePoint& point : r.ratePoints) AppendRateRecord(text, point);
  AppendEndRecord(text, JournalEnd::kFailed);

  const std::filesystem::path file = FileOf(folder, journal);
  std::filesystem::path temporary = file;
  temporary += ".closing";
  {
    // If the write or flush fails, the partial temporary is removed and the journal itself is left
    // untouched.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  // After a failed rename the temporary is removed, so no ".closing" file stays behind.
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

std::optional<ScanSummary> RecoveredFigures(const Journal& journal, SpikeRule spike) {
  if (journal.results == nullptr) return std::nullopt;
  // Only error-rate and groove journals are summarized, using the layout stored in the header. A
  // performance journal gives nothing.
  switch (journal.header.kind) {
    case TestKind::kErrorRate:
      return SummarizeErrorRate(*journal.results, journal.header.layout, spike);
    case TestKind::kGroove:
      return SummarizeGroove(*journal.results, journal.header.layout.isDvd);
    case TestKind::kPerformance:
      break;
  }
  return std::nullopt;
}

}  // namespace dorvex
