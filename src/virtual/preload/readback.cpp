#include "virtual/preload/readback.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "virtual/preload/node_io.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

namespace dorvex::vdrive::preload {

namespace {

constexpr size_t kChunk = 1 << 20;

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = real::Write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The drive time another process of the same program left in the time file, or -1. A
// program may fork and burn in the child: the copy of the drive that went furthest wins.
double RecordedSeconds(const std::string& timeFile) {
  const int fd = real::Open(timeFile.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  char text[32] = {};
  const ssize_t n = real::Read(fd, text, sizeof text - 1);
  real::Close(fd);
  return n > 0 ? std::strtod(text, nullptr) : -1;
}

void ReadBack(DriveSlot& slot, const std::string& file, int64_t limit) {
  const double seconds = static_cast<double>(slot.Drive()->GetClock().NowNanos()) / 1e9;
  const std::string timeFile = file + ".time";
  if (RecordedSeconds(timeFile) > seconds) return;
  const int fd = real::Open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const int64_t size = BlockSize(slot);
  const int64_t end = limit >= 0 ? std::min(limit, size) : size;
  std::vector<char> buffer(kChunk);
  for (int64_t at = 0; at < end;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(end - at, kChunk));
    const ssize_t n = BlockRead(slot, buffer.data(), want, at);
    if (n <= 0 || !WriteAll(fd, buffer.data(), static_cast<size_t>(n))) break;
    at += n;
  }
  real::Close(fd);
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.3f\n", seconds);
  const int tfd = real::Open(timeFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (tfd < 0) return;
  WriteAll(tfd, text, static_cast<size_t>(length));
  real::Close(tfd);
}

}  // namespace

void ReadBackAtExit() {
  // Once per process; a child made by vfork shares this memory, so the mark is the pid.
  static std::atomic<int> done{0};
  if (done.exchange(::getpid()) == ::getpid()) return;
  ReadBackNow();
}

void ReadBackNow() {
  const char* file = std::getenv("DORVEX_VDRIVE_READBACK");
  Preload* p = Preload::Active();
  if (file == nullptr || *file == '\0' || p == nullptr) return;
  int64_t limit = -1;
  if (const char* size = std::getenv("DORVEX_VDRIVE_READBACK_SIZE"); size && *size) {
    limit = std::strtoll(size, nullptr, 10);
  }
  for (size_t i = 0; i < p->SlotCount(); ++i) {
    DriveSlot& slot = p->Slot(static_cast<int>(i));
    // Another thread may be stopped mid-command at exit: its drive is left as it is.
    std::unique_lock lock(slot.Mutex(), std::try_to_lock);
    if (!lock.owns_lock() || !slot.UsedHere()) continue;
    ReadBack(slot, i == 0 ? std::string(file) : std::string(file) + "." + std::to_string(i), limit);
  }
}

}  // namespace dorvex::vdrive::preload
