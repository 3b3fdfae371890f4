// Virtual descriptors are real ones: they survive dup, fork and exec, and threads share the
// drive safely.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "preload_env.h"

namespace dorvex::preload_test {
namespace {

constexpr char kDescriptorDrives[] = "/dev/sr0+/dev/sg0=cd-r";
constexpr char kDescriptorInquiryAnswer[] =
    "status=0 masked=0 host=0 driver=0 sb_len_wr=0 resid=0 info=0";

TEST(Descriptors, DupAndForkKeepTheNode) {
  const ChildResult r = Probe(kDescriptorDrives, {"fork", "/dev/sg0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The child's INQUIRY on a copy, its exit status, then the parent's on a dup2 target.
  const auto answers = LinesWith(r.out, kDescriptorInquiryAnswer);
  EXPECT_EQ(answers.size(), 2u) << r.out;
  EXPECT_NE(r.out.find("child_exit=0\n"), std::string::npos) << r.out;
}

TEST(Descriptors, ExecKeepsAnInheritedNode) {
  const ChildResult r = Probe(kDescriptorDrives, {"exec", "/dev/sr0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, std::string(kDescriptorInquiryAnswer).size()), kDescriptorInquiryAnswer)
      << r.out;
}

TEST(Descriptors, ThreadsShareTheDrive) {
  const ChildResult r = Probe(kDescriptorDrives, {"threads", "/dev/sg0", "8"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "good=400\n");
}

// A node's descriptor closed behind the library's back leaves no virtual entry behind: the
// plain file that takes the number next reads as itself.
TEST(Descriptors, ANumberClosedBehindTheLibraryIsAPlainFileAgain) {
  const std::string plain = ::testing::TempDir() + "dorvex-plain-" + std::to_string(getpid());
  { std::ofstream(plain) << "hello"; }
  for (const char* how : {"fclose", "close_range", "syscall"}) {
    SCOPED_TRACE(how);
    const ChildResult r = Probe(kDescriptorDrives, {"closed", "/dev/sr0", plain, how});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "reuse=1 read=5 text=hello regular=1\n");
  }
  std::remove(plain.c_str());
}

// What the kernel refuses on these nodes is refused: a mapping (ENODEV, where the empty memfd
// under the descriptor would map and then raise SIGBUS), and reads and SG_IO through an O_PATH
// descriptor (EBADF).
TEST(Descriptors, MappingsAndPathOnlyDescriptorsAreRefused) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"mmap", "/dev/sr0"}, "mmap=No such device\n"},
      {{"mmap", "/dev/sg0"}, "mmap=No such device\n"},
      {{"opath", "/dev/sr0"}, "read=Bad file descriptor ioctl=Bad file descriptor\n"},
      {{"opath", "/dev/sg0"}, "read=Bad file descriptor ioctl=Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ChildResult r = Probe(kDescriptorDrives, c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
}  // namespace dorvex::preload_test
