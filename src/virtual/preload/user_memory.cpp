#include "virtual/preload/user_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iterator>

#if defined(__SANITIZE_ADDRESS__)
#define DORVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVEX_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef DORVEX_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
#if defined(__SANITIZE_THREAD__)
#define DORVEX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DORVEX_THREAD_SANITIZER 1
#endif
#endif

namespace dorvex::vdrive::preload {

namespace {

constexpr size_t kPage = 4096;

// One byte of every page of [address, address + size), checked in batches of IOV_MAX:
// a kernel copy stops at the first page it cannot reach.
template <typename Probe>
int ForEachPageBatch(const void* address, size_t size, Probe probe) {
  if (size == 0) return 0;
  if (address == nullptr) return -EFAULT;
  const auto start = reinterpret_cast<uintptr_t>(address);
  if (start + size < start) return -EFAULT;
  const uintptr_t last = start + size - 1;
  constexpr size_t kBatch = 256;
  std::array<iovec, kBatch> remote{};
  std::array<uint8_t, kBatch> bytes{};
  uintptr_t at = start;
  bool done = false;
  while (!done) {
    size_t n = 0;
    while (n < kBatch && !done) {
      remote[n++] = {reinterpret_cast<void*>(at), 1};
      const uintptr_t next = (at & ~uintptr_t{kPage - 1}) + kPage;
      if (next <= at || next > last) {
        done = true;
      } else {
        at = next;
      }
    }
    if (const int error = probe(std::span(remote.data(), n), std::span(bytes.data(), n))) {
      return error;
    }
  }
  return 0;
}

// Where the system forbids process_vm_readv/writev (some sandboxes), a pipe copies instead:
// write() from the program's memory and read() into it fail with EFAULT alike. Chunks of a
// page never fill the pipe.
int CopyThroughPipe(std::span<const iovec> pieces, uint8_t* local, bool toUser) {
  int pipes[2];
  if (pipe2(pipes, O_CLOEXEC) != 0) return -errno;
  int error = 0;
  for (const iovec& piece : pieces) {
    auto* user = static_cast<uint8_t*>(piece.iov_base);
    for (size_t done = 0; done < piece.iov_len && error == 0;) {
      const size_t n = std::min(piece.iov_len - done, kPage);
      const auto want = static_cast<ssize_t>(n);
      if (write(pipes[1], toUser ? local : user + done, n) != want ||
          read(pipes[0], toUser ? user + done : local, n) != want) {
        error = -EFAULT;
      }
      local += n;
      done += n;
    }
    if (error != 0) break;
  }
  close(pipes[0]);
  close(pipes[1]);
  return error;
}

// Under AddressSanitizer or ThreadSanitizer their shadow memory is mapped, and the kernel would
// copy from and into it; in the program as built for use those addresses are nothing, and so
// they are here.
bool InSanitizerShadow([[maybe_unused]] std::span<const iovec> pieces) {
#if defined(DORVEX_THREAD_SANITIZER) && defined(__x86_64__)
  // ThreadSanitizer's x86-64 layout keeps the program's memory in these ranges (the low
  // mappings, position-independent programs, its heap, libraries and stacks) and its own tables
  // between them.
  constexpr uintptr_t kProgram[][2] = {{0x000000001000, 0x008000000000},
                                       {0x550000000000, 0x568000000000},
                                       {0x7b0000000000, 0x7c0000000000},
                                       {0x7e8000000000, 0x800000000000}};
  for (const iovec& piece : pieces) {
    if (piece.iov_len == 0) continue;
    const auto start = reinterpret_cast<uintptr_t>(piece.iov_base);
    const uintptr_t last = start + piece.iov_len - 1;
    if (last < start) return true;
    const bool inside = std::any_of(std::begin(kProgram), std::end(kProgram),
                                    [&](const auto& r) { return start >= r[0] && last < r[1]; });
    if (!inside) return true;
  }
#endif
#ifdef DORVEX_ADDRESS_SANITIZER
  size_t scale = 0;
  size_t offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  // The shadow of the whole user address space (47 bits), with the gap inside it.
  const uintptr_t end = offset + (uintptr_t{1} << 47 >> scale);
  for (const iovec& piece : pieces) {
    const auto start = reinterpret_cast<uintptr_t>(piece.iov_base);
    const bool reachesShadow = start >= offset || piece.iov_len > offset - start;
    if (piece.iov_len > 0 && start < end && reachesShadow) return true;
  }
#endif
  return false;
}

int CopyThroughKernel(std::span<const iovec> pieces, uint8_t* local, size_t size, bool toUser) {
  if (InSanitizerShadow(pieces)) return -EFAULT;
  const pid_t self = getpid();
  const iovec ours{local, size};
  const ssize_t done = toUser ? process_vm_writev(self, &ours, 1, pieces.data(), pieces.size(), 0)
                              : process_vm_readv(self, &ours, 1, pieces.data(), pieces.size(), 0);
  if (done >= 0) return static_cast<size_t>(done) == size ? 0 : -EFAULT;
  if (errno == EFAULT) return -EFAULT;
  return CopyThroughPipe(pieces, local, toUser);
}

// A probe that cannot copy at all cannot tell: the command is let through.
int ProbeResult(int error) {
  return error == -EFAULT ? -EFAULT : 0;
}

}  // namespace

int UserReadable(const void* address, size_t size) {
  return ForEachPageBatch(address, size, [](std::span<iovec> remote, std::span<uint8_t> bytes) {
    return ProbeResult(GatherFromUser(remote, bytes));
  });
}

int UserWritable(void* address, size_t size) {
  return ForEachPageBatch(address, size, [](std::span<iovec> remote, std::span<uint8_t> bytes) {
    int error = GatherFromUser(remote, bytes);
    if (error == 0) error = ScatterToUser(remote, bytes);
    return ProbeResult(error);
  });
}

int GatherFromUser(std::span<const iovec> pieces, std::span<uint8_t> local) {
  return CopyThroughKernel(pieces, local.data(), local.size(), false);
}

int ScatterToUser(std::span<const iovec> pieces, std::span<const uint8_t> local) {
  // Only read from: the kernel takes a non-const iovec for either direction.
  return CopyThroughKernel(pieces, const_cast<uint8_t*>(local.data()), local.size(), true);
}

int CopyFromUser(void* to, const void* from, size_t size) {
  const iovec piece{const_cast<void*>(from), size};
  return GatherFromUser(std::span(&piece, 1), std::span(static_cast<uint8_t*>(to), size));
}

int CopyToUser(void* to, const void* from, size_t size) {
  const iovec piece{to, size};
  return ScatterToUser(std::span(&piece, 1), std::span(static_cast<const uint8_t*>(from), size));
}

}  // namespace dorvex::vdrive::preload
