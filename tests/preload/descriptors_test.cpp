// Virtual descriptors are real ones: they survive dup, fork and exec, and threads share the
// drive safely.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dorvex::preload_test
