/*
 * Tests SgBackend against a FakeLinuxSys that scripts sysfs directories, device-type attributes,
 * device links and per-node open results. Enumerate is checked for which scsi_generic entries
 * become FoundDevices and in what order. Load is checked for the caption and text it returns when
 * the driver cannot be used, and Probe must agree with that result. Open is checked for the flags
 * it passes and the errno it reports. The last test checks that LinuxBackends puts the SG backend
 * in the address-based slot and the SR backend in the handle-based slot.
 */
#include "drive/transports/sg_backend.h"

#include <gtest/gtest.h>

#include <array>

#include "backend_fixture.h"
#include "drive/atapi_device.h"
#include "fake_linux_sys.h"

namespace dorvex {
namespace {

using testing::FakeLinuxSys;

// The tests use the fixture's `sys` fake and the `backend` built on it; each TEST_F starts with a
// fresh pair.
class SgBackendTest : public testing::BackendFixture<SgBackend> {};

TEST_F(SgBackendTest, EnumeratesOpticalNodesThatOpenInNodeOrder) {
  // sg10 is added before sg0, so the expected order shows results are sorted by node number (sg0,
  // sg2, sg10), not by insertion and not as strings, where sg10 would come before sg2.
  sys.AddSg("sg10", "5\n", "../../../17:0:0:0");
  sys.AddSg("sg0", "5\n", "../../../0:0:0:0");
  sys.AddSg("sg1", "0\n", "../../../1:0:0:0");  // a disk
  sys.AddSg("sg2", "5\n", "../../../16:0:1:0");
  sys.AddSg("sg3", "5\n", "../../../3:0:0:0", {EACCES});  // cannot be opened
  sys.AddSg("sg4", "5\n", "");                            // no readable address
  sys.AddSg("sg5", "5\n", "../../../host5");              // an address that does not parse
  sys.dirs["/sys/class/scsi_generic"].push_back("sg6");   // no type attribute

  const std::vector<FoundDevice> found = backend.Enumerate();

  struct Expected {
    const char* root;
    bool addressKnown;
    int16_t host;
    int16_t target;
  };
  // sg1 (type 0), sg3 (open refused) and sg6 (no type attribute) are dropped. sg4 and sg5 stay
  // with addressKnown false and host and target at -1, so a missing or unparsable address does not
  // exclude a node that opens.
  const Expected expected[] = {
      {"sg0", true, 0, 0},    {"sg2", true, 16, 1},  {"sg4", false, -1, -1},
      {"sg5", false, -1, -1}, {"sg10", true, 17, 0},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].root);
    EXPECT_EQ(found[i].root, expected[i].root);
    EXPECT_EQ(found[i].path, std::string("/dev/") + expected[i].root);
    EXPECT_EQ(found[i].addressKnown, expected[i].addressKnown);
    EXPECT_EQ(found[i].address.host, expected[i].host);
    EXPECT_EQ(found[i].address.target, expected[i].target);
    // The SG backend leaves the 40-byte storage descriptor zero-filled for every node, whatever
    // its address.
    EXPECT_EQ(found[i].storageDescriptor, (std::array<uint8_t, 40>{}));
  }
  // Every open made while enumerating, including sg3's failed one, uses read-write, non-blocking
  // and close-on-exec.
  for (const auto& call : sys.opens) EXPECT_EQ(call.flags, O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

// With no scsi_generic directory in the fake, nothing is found and Probe fails, but Name still
// answers "SG".
TEST_F(SgBackendTest, NothingWithoutTheDriver) {
  EXPECT_TRUE(backend.Enumerate().empty());
  EXPECT_FALSE(backend.Probe());
  EXPECT_EQ(backend.Name(), "SG");
}

TEST_F(SgBackendTest, LoadTellsWhyTheDriverCannotBeUsed) {
  struct Case {
    const char* name;
    std::function<void(FakeLinuxSys&)> setUp;
    const char* caption;  // empty: loads
    const char* textStart;
  };
  // Each case sets up a fresh fake. EACCES on one node and ENXIO on the other still gives the
  // permission error. A listed node whose /dev entry is gone gives an error naming the path and
  // the system's message. A single node that opens is enough for Load to succeed.
  const Case cases[] = {
      {"driver not loaded", [](FakeLinuxSys&) {}, "Error FS 002",
       "SCSI generic driver (sg) not loaded."},
      {"disks only", [](FakeLinuxSys& s) { s.AddSg("sg0", "0\n", "../../../0:0:0:0"); },
       "Error FS 003", "The SCSI generic driver (sg) has no CD/DVD drive."},
      {"no permission",
       [](FakeLinuxSys& s) {
         s.AddSg("sg0", "5\n", "../../../0:0:0:0", {EACCES});
         s.AddSg("sg1", "5\n", "../../../1:0:0:0", {ENXIO});
       },
       "Error FS 004", "No permission to open the SCSI generic nodes (/dev/sg*)."},
      {"node missing",
       [](FakeLinuxSys& s) {
         s.AddSg("sg1", "5\n", "../../../0:0:0:0");
         s.nodes.erase("/dev/sg1");
       },
       "Error FS 005", "Cannot open /dev/sg1: No such file or directory."},
      {"one of two opens",
       [](FakeLinuxSys& s) {
         s.AddSg("sg0", "5\n", "../../../0:0:0:0", {EACCES});
         s.AddSg("sg1", "5\n", "../../../1:0:0:0");
       },
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLinuxSys s;
    c.setUp(s);
    SgBackend sg(s);
    const auto error = sg.Load();
    // Probe after Load is true exactly when Load returned no error.
    EXPECT_EQ(sg.Probe(), !error.has_value());
    // An empty caption marks the case that is expected to load.
    if (*c.caption == '\0') {
      EXPECT_FALSE(error.has_value());
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->caption, c.caption);
      // rfind with position 0 is a starts-with check, so the text may carry more after its first
      // sentence.
      EXPECT_EQ(error->text.rfind(c.textStart, 0), 0u) << error->text;
    }
    // Whatever the outcome, Load leaves no descriptor open in the fake.
    EXPECT_TRUE(s.openFds.empty());
  }
}

TEST_F(SgBackendTest, PermissionTextSaysWhatToDo) {
  sys.AddSg("sg0", "5\n", "../../../0:0:0:0", {EPERM});
  const auto error = backend.Load();
  ASSERT_TRUE(error.has_value());
  // EPERM also gives the permission error, and its text must mention both the cdrom group and
  // udev.
  EXPECT_NE(error->text.find("cdrom"), std::string::npos);
  EXPECT_NE(error->text.find("udev"), std::string::npos);
}

// sg1's EBUSY at enumeration leaves only sg0 in the list.
TEST_F(SgBackendTest, OpenGivesAChannelOrTheErrno) {
  sys.AddSg("sg0", "5\n", "../../../0:0:0:0");
  sys.AddSg("sg1", "5\n", "../../../1:0:0:0", {EBUSY});
  const std::vector<FoundDevice> found = backend.Enumerate();
  ASSERT_EQ(found.size(), 1u);

  int error = -1;
  // error starts at -1 so the check below shows that Open writes 0 on success.
  auto channel = backend.Open(found[0], error);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(sys.opens.back().flags, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  EXPECT_EQ(&channel->GetClock(), &RealClock::Instance());
  channel.reset();

  // Only the path is set, so Open depends on FoundDevice::path alone.
  FoundDevice busy;
  busy.path = "/dev/sg1";
  EXPECT_EQ(backend.Open(busy, error), nullptr);
  EXPECT_EQ(error, EBUSY);
  EXPECT_EQ(sys.opens.back().flags, O_RDWR | O_NONBLOCK | O_CLOEXEC);  // no read-only retry
}

// No fake is needed, because only the backends' names and slots are checked.
TEST(LinuxBackendsTest, GenericDriverFirstThenBlockDevices) {
  const Backends backends = LinuxBackends();
  ASSERT_NE(backends.addressBased, nullptr);
  ASSERT_NE(backends.handleBased, nullptr);
  EXPECT_EQ(backends.addressBased->Name(), "SG");
  EXPECT_EQ(backends.handleBased->Name(), "SR");
  EXPECT_TRUE(backends.extra.empty());
}

}  // namespace
}  // namespace dorvex
