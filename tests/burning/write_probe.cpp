// A small program run with the preload library: it writes to a node in the four ways the C
// library offers and prints what each call answered, so a test sees what a program is told.
//
//   write_probe PATH ro|rw|wo [nonblock]   one block by write, pwrite, writev and pwritev
//   write_probe PATH roundtrip             writes whole and partial blocks, reads them back
//                                          (prints "same" or "diff"), writes past the end
//   write_probe PATH ioctls                the CD-ROM control and block size ioctls
#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Outcome(ssize_t n) {
  if (n >= 0) return std::to_string(n);
  return strerrorname_np(errno);
}

int Calls(const char* path, int flags) {
  const int fd = ::open(path, flags);
  if (fd < 0) {
    std::printf("open=%s\n", strerrorname_np(errno));
    return 0;
  }
  std::vector<char> block(2048, 'x');
  iovec parts[2] = {{block.data(), 1024}, {block.data() + 1024, 1024}};
  std::printf("write=%s ", Outcome(::write(fd, block.data(), block.size())).c_str());
  std::printf("pwrite=%s ", Outcome(::pwrite(fd, block.data(), block.size(), 0)).c_str());
  std::printf("writev=%s ", Outcome(::writev(fd, parts, 2)).c_str());
  std::printf("pwritev=%s\n", Outcome(::pwritev(fd, parts, 2, 0)).c_str());
  ::close(fd);
  return 0;
}

int RoundTrip(const char* path) {
  const int fd = ::open(path, O_RDWR);
  if (fd < 0) {
    std::printf("open=%s\n", strerrorname_np(errno));
    return 0;
  }
  struct Piece {
    off_t at;
    size_t size;
  } pieces[] = {{0, 2048 * 16}, {1000000 * 2048L + 100, 300}, {500000 * 2048L, 2048 * 3 + 7}};
  bool same = true;
  for (const Piece& p : pieces) {
    // The blocks the piece touches, before and after: only the piece's bytes change.
    const off_t first = p.at / 2048 * 2048;
    const size_t span =
        static_cast<size_t>((p.at + static_cast<off_t>(p.size) + 2047) / 2048 * 2048 - first);
    std::vector<char> expected(span), after(span);
    if (::pread(fd, expected.data(), span, first) != static_cast<ssize_t>(span)) same = false;
    std::vector<char> data(p.size);
    for (size_t i = 0; i < p.size; ++i)
      data[i] = static_cast<char>(i * 7 + static_cast<size_t>(p.at));
    std::memcpy(expected.data() + (p.at - first), data.data(), data.size());
    if (::pwrite(fd, data.data(), data.size(), p.at) != static_cast<ssize_t>(p.size)) same = false;
    if (::pread(fd, after.data(), span, first) != static_cast<ssize_t>(span)) same = false;
    if (after != expected) same = false;
  }
  // Past the end of the disc nothing is written.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  std::vector<char> block(2048);
  const ssize_t past = ::pwrite(fd, block.data(), block.size(), end);
  std::printf("%s past-end=%s\n", same ? "same" : "diff", Outcome(past).c_str());
  ::close(fd);
  return 0;
}

// The CD-ROM layer's control ioctls and the block layer's size ioctls, one line each.
int Ioctls(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    std::printf("open=%s\n", strerrorname_np(errno));
    return 0;
  }
  const auto show = [](const char* name, int r, const std::string& value) {
    std::printf("%s=%s\n", name, r < 0 ? strerrorname_np(errno) : value.c_str());
  };
  int r = ::ioctl(fd, CDROM_GET_CAPABILITY, 0);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", r);
  show("capability", r, hex);
  r = ::ioctl(fd, CDROM_MEDIA_CHANGED, CDSL_CURRENT);
  show("media-changed", r, std::to_string(r));
  r = ::ioctl(fd, CDROM_MEDIA_CHANGED, CDSL_CURRENT);
  show("media-changed", r, std::to_string(r));
  r = ::ioctl(fd, CDROM_SELECT_SPEED, 8);
  show("select-speed", r, std::to_string(r));
  r = ::ioctl(fd, CDROM_LOCKDOOR, 1);
  show("lock", r, std::to_string(r));
  r = ::ioctl(fd, CDROMEJECT, 0);
  show("eject-locked", r, std::to_string(r));
  r = ::ioctl(fd, CDROM_LOCKDOOR, 0);
  show("unlock", r, std::to_string(r));
  cdrom_mcn mcn{};
  r = ::ioctl(fd, CDROM_GET_MCN, &mcn);
  show("mcn", r, "'" + std::string(reinterpret_cast<char*>(mcn.medium_catalog_number)) + "'");
  cdrom_subchnl sub{};
  sub.cdsc_format = CDROM_LBA;
  r = ::ioctl(fd, CDROMSUBCHNL, &sub);
  show("subchannel", r,
       "track " + std::to_string(sub.cdsc_trk) + " index " + std::to_string(sub.cdsc_ind) +
           " ctrl " + std::to_string(sub.cdsc_ctrl) + " abs " +
           std::to_string(sub.cdsc_absaddr.lba));
  long last = 0;
  r = ::ioctl(fd, CDROM_LAST_WRITTEN, &last);
  show("last-written", r, std::to_string(last));
  unsigned long long bytes = 0;
  r = ::ioctl(fd, BLKGETSIZE64, &bytes);
  show("size64", r, std::to_string(bytes));
  int sector = 0;
  r = ::ioctl(fd, BLKSSZGET, &sector);
  show("sector", r, std::to_string(sector));
  r = ::ioctl(fd, CDROMEJECT, 0);
  show("eject", r, std::to_string(r));
  r = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  show("status", r, std::to_string(r));
  r = ::ioctl(fd, CDROMCLOSETRAY, 0);
  show("close", r, std::to_string(r));
  ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[2];
  if (mode == "roundtrip") return RoundTrip(argv[1]);
  if (mode == "ioctls") return Ioctls(argv[1]);
  int flags = mode == "ro" ? O_RDONLY : mode == "wo" ? O_WRONLY : O_RDWR;
  if (argc > 3 && std::string(argv[3]) == "nonblock") flags |= O_NONBLOCK;
  return Calls(argv[1], flags);
}
