/*
 * Runs RealLinuxSys against a temporary directory laid out like a sysfs entry: a type file, a
 * device link and a link to the type file. One test reads each kind of entry. The other shows that
 * every call reports failure as a negative errno value.
 */
#include "drive/transports/linux_sys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace dorvex {
namespace {

// The real seam on an ordinary directory: the same calls read sysfs on a real machine.
class RealLinuxSysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the buffer must be writable; afterwards it names the
    // new directory.
    char pattern[] = "/tmp/dorvex-sys-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    std::ofstream(dir + "/type") << "5\n";
    // The link target need not exist, because ReadLink returns the target text exactly as stored.
    ASSERT_EQ(::symlink("../../../16:0:1:0", (dir + "/device").c_str()), 0);
    ASSERT_EQ(::symlink("type", (dir + "/alias").c_str()), 0);
  }
  void TearDown() override {
    // Removes the three entries before the directory, since rmdir fails on a directory that is not
    // empty.
    for (const char* name : {"/type", "/device", "/alias"}) ::unlink((dir + name).c_str());
    ::rmdir(dir.c_str());
  }

  RealLinuxSys& sys = RealLinuxSys::Instance();
  std::string dir;
};

TEST_F(RealLinuxSysTest, ReadsFilesLinksAndDirectories) {
  std::string text;
  EXPECT_EQ(sys.ReadSmallFile(dir + "/type", text), 0);
  EXPECT_EQ(text, "5\n");
  EXPECT_EQ(sys.ReadLink(dir + "/device", text), 0);
  EXPECT_EQ(text, "../../../16:0:1:0");
  EXPECT_EQ(sys.RealPath(dir + "/alias", text), 0);
  // RealPath gives an absolute path. Only the last component is compared, because the temporary
  // directory's name changes on each run.
  EXPECT_EQ(text.substr(text.rfind('/')), "/type");

  std::vector<std::string> names;
  EXPECT_EQ(sys.ListDirectory(dir, names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"alias", "device", "type"}));
}

TEST_F(RealLinuxSysTest, FailuresComeBackAsNegativeErrno) {
  std::string text;
  std::vector<std::string> names;
  EXPECT_EQ(sys.ReadSmallFile(dir + "/missing", text), -ENOENT);
  // readlink on a regular file fails with EINVAL.
  EXPECT_EQ(sys.ReadLink(dir + "/type", text), -EINVAL);  // not a link
  EXPECT_EQ(sys.RealPath(dir + "/missing", text), -ENOENT);
  EXPECT_EQ(sys.ListDirectory(dir + "/type", names), -ENOTDIR);
  EXPECT_EQ(sys.Open(dir + "/missing", O_RDONLY), -ENOENT);

  // SG_IO on something that is not a SCSI device.
  int error = 0;
  // The type file opens, but it is no SCSI device, so SG_IO on it fails with ENOTTY.
  FdHandle fd = OpenHandle(sys, dir + "/type", O_RDONLY | O_CLOEXEC, error);
  ASSERT_TRUE(fd);
  sg_io_hdr_t header{};
  // SG_IO expects 'S' in interface_id.
  header.interface_id = 'S';
  header.dxfer_direction = SG_DXFER_NONE;
  EXPECT_EQ(sys.SgIo(fd.Get(), header), -ENOTTY);
}

}  // namespace
}  // namespace dorvex
