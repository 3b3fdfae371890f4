#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engines/frame/test_results.h"
#include "engines/journal/journal_file.h"

namespace dorvex {

// Appends a running test's samples to its journal from a thread of its own: it reads the
// test's sample stores as any front end does, so the test's worker never waits for the disk.
// New samples are written every quarter second and forced to the disk at least every second.
// Records are encoded into one buffer made at the start and reused, so following a test costs
// no allocation, lock or system call per sample: one write per buffer of records.
class JournalWriter {
 public:
  // Creates the journal `file` with the header and starts following `results`. A journal that
  // cannot be created leaves the writer idle (Ok() false): the test runs all the same.
  JournalWriter(std::filesystem::path file, const JournalHeader& header,
                std::shared_ptr<const TestResults> results);
  // Ends the journal as unfinished (Finish was not called).
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  bool Ok() const { return fd_ >= 0; }
  const std::filesystem::path& File() const { return file_; }
  // Writes the last samples and the end, and closes the journal.
  void Finish(JournalEnd end);

 private:
  void Loop();
  // Appends what the stores published since the last call; false when a write failed.
  bool Drain();
  void DrainList(const SampleStore<ScanSample>& store, size_t& from, char list);
  // Appends to the buffer, writing it out first when `bytes` would not fit.
  void Reserve(size_t bytes);
  void WriteBuffer();
  void Append(const char* data, size_t size);
  void Append(const std::string& text) { Append(text.data(), text.size()); }
  void Close();

  std::filesystem::path file_;
  std::shared_ptr<const TestResults> results_;
  int fd_ = -1;
  bool writeFailed_ = false;
  // Samples of each list written so far: cd, dvd, pi, pif, atip, rate points.
  size_t written_[6] = {};
  static constexpr size_t kBufferBytes = 64 * 1024;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;  // bytes of buffer_ not yet written

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
  std::thread thread_;
};

// The journal file of a test started now: "<folder>/<UTC time>-<process id>.journal"; the
// folder is made when missing.
std::filesystem::path NewJournalFile(const std::filesystem::path& folder);
// The current UTC time as "2026-12-14T00:15:30Z".
std::string JournalTimeNow();

}  // namespace dorvex
