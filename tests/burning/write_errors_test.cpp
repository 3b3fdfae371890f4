// Writes the preload library cannot carry out fail with the errno the kernel gives, and a
// write that succeeds is on the disc: no program is told of a write that did not happen.
#include <gtest/gtest.h>

#include "burning_env.h"

namespace dorvex::burning_test {
namespace {

ChildResult Probe(const std::string& drives, const std::vector<std::string>& args) {
  return WithDrives(DORVEX_WRITE_PROBE, drives, args);
}

TEST(WriteErrors, EachWayOfWritingFailsAsTheKernelFailsIt) {
  const std::string both = "/dev/sr0+/dev/sg0=";
  const struct {
    const char* spec;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      // Opened for reading: not open for writing.
      {"cd-r", {"/dev/sr0", "ro"}, "write=EBADF pwrite=EBADF writev=EBADF pwritev=EBADF"},
      {"dvd+rw", {"/dev/sr0", "ro"}, "write=EBADF pwrite=EBADF writev=EBADF pwritev=EBADF"},
      // A disc that cannot be written at random: not opened for writing without O_NONBLOCK,
      // and with it every write is refused by the drive: an I/O error, nothing written.
      {"cd-r-blank", {"/dev/sr0", "rw"}, "open=EROFS"},
      {"dvd+r-blank", {"/dev/sr0", "wo"}, "open=EROFS"},
      {"cd-r-blank", {"/dev/sr0", "rw", "nonblock"}, "write=EIO pwrite=EIO writev=EIO pwritev=EIO"},
      {"dvd+rw-blank",
       {"/dev/sr0", "rw", "nonblock"},
       "write=EIO pwrite=EIO writev=EIO pwritev=EIO"},
      {"dvd-rom", {"/dev/sr0", "wo", "nonblock"}, "write=EIO pwrite=EIO writev=EIO pwritev=EIO"},
      // The generic node: no positioned writes, and its write() queueing is not offered.
      {"cd-r", {"/dev/sg0", "rw"}, "write=EINVAL pwrite=ESPIPE writev=EINVAL pwritev=ESPIPE"},
      {"cd-r", {"/dev/sg0", "ro"}, "write=EINVAL pwrite=ESPIPE writev=EINVAL pwritev=ESPIPE"},
      // A DVD-RAM in a drive that does not write it.
      {"dvd-ram", {"/dev/sr0", "wo"}, "open=EROFS"},
      // A formatted DVD+RW and a restricted overwrite DVD-RW take the writes.
      {"dvd+rw", {"/dev/sr0", "rw"}, "write=2048 pwrite=2048 writev=2048 pwritev=2048"},
      {"dvd-rw", {"/dev/sr0", "rw"}, "write=2048 pwrite=2048 writev=2048 pwritev=2048"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + " " + c.args[0] + " " + c.args[1]);
    const ChildResult r = Probe(both + c.spec, c.args);
    EXPECT_EQ(r.out, std::string(c.expected) + "\n") << r.err;
  }
}

TEST(WriteErrors, WritesToARandomWritableDiscReadBack) {
  for (const char* spec : {"dvd+rw", "dvd-rw"}) {
    SCOPED_TRACE(spec);
    const ChildResult r = Probe(std::string("/dev/sr0=") + spec, {"/dev/sr0", "roundtrip"});
    EXPECT_EQ(r.out, "same past-end=ENOSPC\n") << r.err;
  }
}

}  // namespace
}  // namespace dorvex::burning_test
