// What Wine needs of the library: its server opens a drive's device through the drive
// letter's link (dosdevices/d:: -> /dev/sr0) and hands the program the descriptor over a
// Unix socket.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "preload_env.h"

namespace dorvex::preload_test {
namespace {

constexpr char kPassingDrives[] = "/dev/sr0+/dev/sg0=cd-r";
constexpr char kInquiryAnswer[] = "status=0 masked=0 host=0 driver=0 sb_len_wr=0 resid=0 info=0";

// The passfd probe hands the opened node over a Unix socket. What arrives must stat as the node,
// keep the access mode and O_NONBLOCK it was opened with, and answer INQUIRY, and the child must
// exit 0.
TEST(PassedDescriptor, StaysTheNodeWithItsOpenFlags) {
  struct Case {
    const char* path;
    const char* mode;
    const char* stat;
    const char* flags;
  };
  const Case cases[] = {
      {"/dev/sr0", "rw", "type=blk rdev=11:0", "access=rw nonblock=1"},
      {"/dev/sr0", "ro-wait", "type=blk rdev=11:0", "access=ro nonblock=0"},
      {"/dev/sg0", "rw", "type=chr rdev=21:0", "access=rw nonblock=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    const ChildResult r = Probe(kPassingDrives, {"passfd", c.path, c.mode});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.stat), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.flags), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kInquiryAnswer), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("child_exit=0\n"), std::string::npos) << r.out << r.err;
  }
}

class LinkFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id and the test's name, so tests and runs side by side
    // never share one. TearDown removes it with its links.
    folder_ = std::filesystem::temp_directory_path() /
              ("dorvex-links-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // The target is stored as given, so "e::" below is relative and resolved from the folder.
  std::string Link(const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(target, folder_ / name);
    return (folder_ / name).string();
  }

  std::filesystem::path folder_;
};

TEST_F(LinkFolder, RealLinkToANodeLeadsToIt) {
  const std::string direct = Link("d::", "/dev/sr0");
  // A chain, and a relative hop on the way.
  Link("e::", "/dev/sg0");
  const std::string chained = Link("chain", "e::");
  for (const auto& [path, type] :
       {std::pair{direct, "type=blk rdev=11:0"}, std::pair{chained, "type=chr rdev=21:0"}}) {
    SCOPED_TRACE(path);
    // Each link is checked twice: stat must reach the node's type, and SG_IO through the path must
    // answer.
    const ChildResult st = Probe(kPassingDrives, {"stat", path});
    EXPECT_EQ(st.exitCode, 0) << st.err;
    EXPECT_EQ(st.out.substr(0, std::string(type).size()), type) << st.out;
    // The bytes are an INQUIRY CDB (opcode 12h) asking for 24h, that is 36, bytes, the same as
    // --len.
    const ChildResult io = Probe(
        kPassingDrives, {"sgio", path, "rw", "--len", "36", "12", "00", "00", "00", "24", "00"});
    EXPECT_EQ(io.exitCode, 0) << io.err;
    EXPECT_EQ(io.out.substr(0, std::string(kInquiryAnswer).size()), kInquiryAnswer) << io.out;
  }
  // lstat still sees the link itself, and a link elsewhere stays dangling.
  const ChildResult own = Probe(kPassingDrives, {"lstat", direct});
  EXPECT_EQ(own.out.substr(0, 9), "type=lnk ") << own.out;
  // /dev/sr7 is not among the configured nodes, so the link leads nowhere and stat fails.
  const ChildResult dangling = Probe(kPassingDrives, {"stat", Link("x::", "/dev/sr7")});
  EXPECT_NE(dangling.exitCode, 0) << dangling.out;
}

}  // namespace
}  // namespace dorvex::preload_test
