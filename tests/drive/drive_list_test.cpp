/*
 * Tests how AtapiDevice builds its drive list when it is constructed: ordering by bus address,
 * made-up addresses for drives whose address is unknown, the sixteen-drive limit, extra back ends
 * and the choice between the address-based and handle-based transports. Every scripted back end in
 * a Rig shares one script that answers only INQUIRY, so each listed drive gets the same vendor and
 * product. Rig keeps plain pointers to the back ends it hands over in Backends, so a test can
 * change their probe, load or node-count answers before constructing the device, which enumerates
 * at once.
 */
#include <gtest/gtest.h>

#include "support/scripted_backend.h"

namespace dorvex {
namespace {

using testing::Device;
using testing::ScriptedBackend;

struct Rig {
  std::shared_ptr<ScriptedBackend::Shared> shared = std::make_shared<ScriptedBackend::Shared>();
  // Non-owning pointers; the Backends returned by Make, and later the device, own these back ends.
  ScriptedBackend* sg = nullptr;
  ScriptedBackend* sr = nullptr;

  Backends Make(std::vector<FoundDevice> sgDevices, std::vector<FoundDevice> srDevices,
                std::vector<FoundDevice> extra = {}) {
    // The shared script is reset here, so any change to it must come after Make.
    shared->script = testing::InquiryOnly("VENDOR", "PRODUCT");
    Backends b;
    auto sgBackend = std::make_unique<ScriptedBackend>("SG", std::move(sgDevices), shared);
    auto srBackend = std::make_unique<ScriptedBackend>("SR", std::move(srDevices), shared);
    sg = sgBackend.get();
    sr = srBackend.get();
    b.addressBased = std::move(sgBackend);
    b.handleBased = std::move(srBackend);
    if (!extra.empty()) {
      // An extra back end is added only when extra devices are given.
      b.extra.push_back(std::make_unique<ScriptedBackend>("VIRTUAL", std::move(extra), shared));
    }
    return b;
  }
};

// Collects the drive roots in list order.
std::vector<std::string> Roots(const AtapiDevice& dev) {
  std::vector<std::string> roots;
  for (size_t i = 0; i < dev.DriveCount(); ++i) roots.push_back(dev.DriveAt(i)->root);
  return roots;
}

TEST(DriveList, SortsByBusAddressAsATuple) {
  Rig rig;
  AtapiDevice dev(TransportMode::Spti,
                  rig.Make({}, {Device("sr0", 1, 0, 0, 0), Device("sr1", 0, 0, 1, 0),
                                Device("sr2", 16, 0, 0, 0), Device("sr3", 3, 0, 0, 0),
                                Device("sr4", 0, 0, 1, 0)}));
  // 0-0-1-0 before 1-0-0-0; host 16 after host 3 (a packed key would drop it); equal keys
  // keep enumeration order.
  EXPECT_EQ(Roots(dev), (std::vector<std::string>{"sr1", "sr4", "sr0", "sr3", "sr2"}));
  EXPECT_FALSE(dev.UsesAddressBased());
  EXPECT_EQ(dev.DriverName(), "SR");
  EXPECT_EQ(dev.CurrentIndex(), -1);  // enumeration leaves nothing selected
}

// The drive with a readable address sorts first. The two unreadable ones follow in enumeration
// order and get hosts 2 and 3 with target 0.
TEST(DriveList, UnreadableAddressesAreMadeUpInOrder) {
  Rig rig;
  AtapiDevice dev(TransportMode::Spti,
                  rig.Make({}, {Device("sr0", 0, 0, 0, 0, false), Device("sr1", 0, 0, 0, 0),
                                Device("sr2", 0, 0, 0, 0, false)}));
  ASSERT_EQ(dev.DriveCount(), 3);
  EXPECT_EQ(FormatDriveEntry(*dev.DriveAt(0)).substr(0, 7), " 0-0-0-");
  EXPECT_EQ(dev.DriveAt(1)->root, "sr0");
  EXPECT_EQ(dev.DriveAt(1)->address.host, 2);
  EXPECT_EQ(dev.DriveAt(2)->root, "sr2");
  EXPECT_EQ(dev.DriveAt(2)->address.host, 3);
  EXPECT_EQ(dev.DriveAt(2)->address.target, 0);
}

// Twenty drives on hosts 0 to 19 are found, but only kMaxDrives are kept. DriveAt past the end
// gives nullptr.
TEST(DriveList, HoldsSixteenDrivesAtMost) {
  Rig rig;
  std::vector<FoundDevice> many;
  for (int16_t i = 0; i < 20; ++i) many.push_back(Device("sr" + std::to_string(i), i, 0, 0, 0));
  AtapiDevice dev(TransportMode::Spti, rig.Make({}, many));
  EXPECT_EQ(dev.DriveCount(), AtapiDevice::kMaxDrives);
  EXPECT_EQ(dev.DriveAt(AtapiDevice::kMaxDrives), nullptr);
  EXPECT_EQ(dev.DriveAt(15)->root, "sr15");
}

// Extra drives come after the real one whatever their own addresses. vd0 and vd1 are renumbered to
// hosts 13 and 14, one past the last real host 12.
TEST(DriveList, ExtraDrivesFollowTheRealOnes) {
  Rig rig;
  AtapiDevice dev(TransportMode::Spti,
                  rig.Make({}, {Device("sr0", 12, 0, 0, 0)},
                           {Device("vd0", 9, 0, 0, 0), Device("vd1", 10, 0, 0, 0)}));
  ASSERT_EQ(Roots(dev), (std::vector<std::string>{"sr0", "vd0", "vd1"}));
  EXPECT_EQ(dev.DriveAt(1)->address.host, 13);
  EXPECT_EQ(dev.DriveAt(2)->address.host, 14);

  Rig alone;
  // With no real drive, the extra drive keeps its own address 9-0-0-0.
  AtapiDevice only(TransportMode::Spti, alone.Make({}, {}, {Device("vd0", 9, 0, 0, 0)}));
  ASSERT_EQ(only.DriveCount(), 1);
  EXPECT_EQ(FormatDriveEntry(*only.DriveAt(0)), " 9-0-0-0 vd0 VENDOR  PRODUCT          1.00");
}

TEST(DriveList, TransportChoice) {
  struct Case {
    const char* name;
    TransportMode mode;
    bool sgProbes;
    bool sgLoadFails;
    int srNodes;
    bool expectSg;
  };
  // Automatic mode uses the address-based back end only when it probes, loads and finds no fewer
  // drives than SR reports nodes. AspiPreferred keeps it even with fewer, and Spti never uses it.
  const Case cases[] = {
      {"automatic, sg sees every drive", TransportMode::Automatic, true, false, 1, true},
      {"automatic, sg sees fewer drives", TransportMode::Automatic, true, false, 2, false},
      {"automatic, sg cannot load", TransportMode::Automatic, true, true, 1, false},
      {"automatic, no sg driver", TransportMode::Automatic, false, false, 1, false},
      {"sg preferred, fewer drives stays sg", TransportMode::AspiPreferred, true, false, 2, true},
      {"sr never touches sg", TransportMode::Spti, true, false, 0, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    Backends b = rig.Make({Device("sg0", 0, 0, 0, 0)}, {Device("sr0", 0, 0, 0, 0)});
    rig.sg->probe = c.sgProbes;
    if (c.sgLoadFails) rig.sg->loadError = LoadError{"Error FS 002", "not loaded"};
    rig.sr->cdromNodes = c.srNodes;
    AtapiDevice dev(c.mode, std::move(b));
    EXPECT_EQ(dev.UsesAddressBased(), c.expectSg) << c.name;
    ASSERT_EQ(dev.DriveCount(), 1) << c.name;
    EXPECT_EQ(dev.DriveAt(0)->root, c.expectSg ? "sg0" : "sr0") << c.name;
    EXPECT_EQ(dev.DriveAt(0)->addressBased, c.expectSg) << c.name;
  }
}

TEST(DriveList, IdentificationFillsTheRecordsAndSelectionClassifies) {
  Rig rig;
  AtapiDevice dev(TransportMode::Spti, rig.Make({}, {Device("sr0", 0, 0, 0, 0)}));
  const DriveRecord* r = dev.DriveAt(0);
  ASSERT_NE(r, nullptr);
  // Vendor and product come back space-padded to 8 and 16 characters, and the display name joins
  // them.
  EXPECT_EQ(r->vendor, "VENDOR  ");
  EXPECT_EQ(r->product, "PRODUCT         ");
  EXPECT_EQ(r->displayName, "VENDOR  PRODUCT         ");
  EXPECT_EQ(r->driveKind, DriveKind::kUnknown);  // MODE SENSE refused
  EXPECT_EQ(r->driveKindName, "UNKNOWN  ");

  ASSERT_TRUE(dev.SelectDrive(0));
  EXPECT_EQ(dev.CurrentIndex(), 0);
  EXPECT_EQ(dev.CurrentVendor(), "VENDOR  ");
  // Index 1 is past the one-drive list, so selection fails.
  EXPECT_FALSE(dev.SelectDrive(1));
}

TEST(DriveList, ADriveThatCannotBeOpenedIsNotSelected) {
  Rig rig;
  AtapiDevice dev(TransportMode::Spti,
                  rig.Make({}, {Device("sr0", 0, 0, 0, 0), Device("sr1", 0, 0, 1, 0)}));
  ASSERT_TRUE(dev.SelectDrive(0));
  // The drive becomes unopenable only after enumeration, so it is listed but cannot be selected.
  rig.shared->unopenable.insert("sr1");
  EXPECT_FALSE(dev.SelectDrive(1));
  // A failed selection clears the earlier one, leaving no index and an unknown drive kind. The
  // open's system error is kept in LastResult.
  EXPECT_EQ(dev.CurrentIndex(), -1);
  EXPECT_EQ(dev.CurrentDriveKind(), DriveKind::kUnknown);
  EXPECT_EQ(dev.LastResult().sysError, 13);
  // With nothing selected, a command fails with 242 and no stale sense.
  EXPECT_FALSE(dev.TestUnitReady());
  EXPECT_EQ(dev.LastResult().code, errcode::kTransport);
}

}  // namespace
}  // namespace dorvex
