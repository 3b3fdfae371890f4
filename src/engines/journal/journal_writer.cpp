/*
 * Writes a journal from a background thread. The constructor creates the file, writes the header
 * and starts Loop. Every 250 ms Loop encodes the samples and rate points published since its last
 * pass into a reused buffer and writes them, syncing about once a second. written_ keeps a count
 * per list, so each record is written once. Finish joins the thread before writing the last
 * records and the end record itself, so buffer_ and fd_ are never used by two threads at once. The
 * destructor closes without an end record.
 */
#include "engines/journal/journal_writer.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "system/calendar.h"
#include "system/durable_file.h"
#include "system/file_flags.h"

namespace dorvex {

namespace {

constexpr auto kWriteEvery = std::chrono::milliseconds(250);
constexpr auto kSyncEvery = std::chrono::milliseconds(1000);

}  // namespace

JournalWriter::JournalWriter(std::filesystem::path file, const JournalHeader& header,
                             std::shared_ptr<const TestResults> results)
    : file_(std::move(file)),
      results_(std::move(results)),
      buffer_(std::make_unique<char[]>(kBufferBytes)) {
  // Mode 0600 leaves the journal readable by its owner only; O_TRUNC empties a file already there.
  fd_ = ::open(file_.string().c_str(),
               O_WRONLY | O_CREAT | O_TRUNC | kOpenCloseOnExec | kOpenBinary, 0600);
  // Without a file no header is written and no thread starts, so Finish and the destructor only
  // close.
  if (fd_ < 0) return;
  Append(JournalHeaderText(header));
  thread_ = std::thread([this] { Loop(); });
}

JournalWriter::~JournalWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // After Finish the thread is joined already and fd_ is -1, so this and Close do nothing.
  if (thread_.joinable()) thread_.join();
  Close();
}

void JournalWriter::Finish(JournalEnd end) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (fd_ < 0) return;
  Drain();
  std::string record;
  AppendEndRecord(record, end);
  Append(record);
  Close();
}

void JournalWriter::Loop() {
  auto lastSync = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    // The predicate ends the wait as soon as stopping_ is set. The lock is released around the
    // drain, so a stop request never waits on a disk write.
    wake_.wait_for(lock, kWriteEvery, [this] { return stopping_; });
    if (stopping_) break;
    lock.unlock();
    Drain();
    const auto now = std::chrono::steady_clock::now();
    // Passes come about 250 ms apart, so the threshold is 1000 - 250 = 750 ms. With passes at 250,
    // 500 and 750 ms, the sync falls at 750.
    if (now - lastSync >= kSyncEvery - kWriteEvery) {
      SyncFileData(fd_);
      lastSync = now;
    }
    lock.lock();
  }
}

// Each list's size is read once per pass; anything published meanwhile waits for the next pass.
bool JournalWriter::Drain() {
  const TestResults& r = *results_;
  DrainList(r.cdSamples, written_[0], 'C');
  DrainList(r.dvdSamples, written_[1], 'D');
  DrainList(r.piSamples, written_[2], 'I');
  DrainList(r.pifSamples, written_[3], 'F');
  DrainList(r.atipSamples, written_[4], 'A');
  // Rate points come a few a second at most: built as text, then copied in.
  std::string record;
  for (const size_t n = r.ratePoints.size(); written_[5] < n; ++written_[5]) {
    record.clear();
    AppendRateRecord(record, r.ratePoints[written_[5]]);
    Reserve(record.size());
    std::memcpy(buffer_.get() + used_, record.data(), record.size());
    used_ += record.size();
  }
  // Writes whatever is left; an empty buffer makes Append loop zero times.
  WriteBuffer();
  return !writeFailed_;
}

void JournalWriter::DrainList(const SampleStore<ScanSample>& store, size_t& from, char list) {
  for (const size_t n = store.size(); from < n; ++from) {
    Reserve(kSampleRecordBytes);
    EncodeSampleRecord(buffer_.get() + used_, list, store[from]);
    used_ += kSampleRecordBytes;
  }
}

// Flushes before the buffer would overflow, so records are encoded straight into buffer_.
void JournalWriter::Reserve(size_t bytes) {
  if (used_ + bytes > kBufferBytes) WriteBuffer();
}

void JournalWriter::WriteBuffer() {
  Append(buffer_.get(), used_);
  used_ = 0;
}

// Partial writes resume from done, and EINTR is retried. Once writeFailed_ is set, every later
// Append does nothing.
void JournalWriter::Append(const char* data, size_t size) {
  size_t done = 0;
  while (!writeFailed_ && done < size) {
    // At most 1 GiB a call: Windows takes the count as an unsigned int.
    const auto chunk = static_cast<unsigned>(std::min<size_t>(size - done, 1u << 30));
    const auto n = ::write(fd_, data + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    // A full disc or a lost folder: the journal stops, the test goes on.
    if (n <= 0) {
      writeFailed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
}

// Data is forced to the disk before the descriptor is closed.
void JournalWriter::Close() {
  if (fd_ < 0) return;
  SyncFileData(fd_);
  ::close(fd_);
  fd_ = -1;
}

std::string JournalTimeNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm utc = UtcTime(now);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Errors from create_directories and exists are taken into ec and ignored. If exists fails, the
// name is used as it stands.
std::filesystem::path NewJournalFile(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::time_t now = std::time(nullptr);
  const std::tm utc = UtcTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::filesystem::path file =
      folder / (std::string(stamp) + "-" + std::to_string(::getpid()) + kJournalSuffix);
  // Two tests of one process within a second get a counter.
  for (int i = 2; std::filesystem::exists(file, ec); ++i) {
    file = folder / (std::string(stamp) + "-" + std::to_string(::getpid()) + "-" +
                     std::to_string(i) + kJournalSuffix);
  }
  return file;
}

}  // namespace dorvex
