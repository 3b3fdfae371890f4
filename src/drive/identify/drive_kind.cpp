#include "drive/identify/drive_kind.h"

#include <algorithm>
#include <array>

#include "drive/commands/mmc.h"
#include "drive/commands/spc.h"

namespace dorvex {

namespace {

constexpr std::array<const char*, kDriveKindCount> kDriveKindNames = {
    "UNKNOWN  ", "CD-ROM   ", "DVD-ROM  ", "CD-RW    ", "COMBO    ", "DVD-R    ",
    "DVD+R    ", "DVD+RW   ", "DVD-RW   ", "DVD+R/+RW", "DVD-R/-RW", "DVD DUAL ",
};

// Bits of the DVD writing profiles a drive lists, and the kind each sum names.
struct ProfileBit {
  uint8_t profile;
  int bit;
};
constexpr std::array<ProfileBit, 4> kWriterProfiles = {{
    {0x11, 1},  // DVD-R
    {0x13, 2},  // DVD-RW
    {0x1B, 4},  // DVD+R
    {0x1A, 8},  // DVD+RW
}};
struct SumKind {
  int sum;
  DriveKind kind;
};
constexpr std::array<SumKind, 6> kWriterKinds = {{
    {1, DriveKind::kDvdMinusR},
    {2, DriveKind::kDvdMinusRw},
    {3, DriveKind::kDvdMinus},
    {4, DriveKind::kDvdPlusR},
    {12, DriveKind::kDvdPlus},
    {15, DriveKind::kDvdDual},
}};

// Capabilities page 2Ah through MODE SENSE(10): byte 10 read, byte 11 write capabilities.
bool ReadCapabilities(AtapiDevice& dev, uint8_t& read, uint8_t& write) {
  dev.WaitWhileUnitAttention();
  if (!ModeSense10(dev, {.page = 0x2A, .allocation = 42})) return false;
  read = dev.GetByte(10);
  write = dev.GetByte(11);
  return true;
}

}  // namespace

std::string DriveKindName(DriveKind kind) {
  return Code(kind) < kDriveKindNames.size() ? kDriveKindNames[Code(kind)] : kDriveKindNames[0];
}

DriveKind DetectDriveKind(AtapiDevice& dev) {
  uint8_t read = 0;
  uint8_t write = 0;
  if (!ReadCapabilities(dev, read, write)) return DriveKind::kUnknown;
  const bool dvdRead = (read & 0x08) != 0;
  const bool cdrWrite = (write & 0x01) != 0;
  const bool cdrwWrite = (write & 0x02) != 0;
  if (!cdrWrite && !dvdRead) return DriveKind::kCdRom;
  if (dvdRead && !cdrwWrite) return DriveKind::kDvdRom;
  if (!dvdRead && cdrwWrite) return DriveKind::kCdRw;

  if (!GetConfiguration(dev, {.rt = 2, .allocation = 248})) return DriveKind::kCombo;
  // Profile list feature at byte 8: descriptors of 4 bytes from byte 12, as many as both its
  // additional length (byte 11) and the bytes the drive sent hold.
  const size_t received = dev.Received().size();
  const size_t length = std::min<size_t>(dev.GetByte(11), received > 12 ? received - 12 : 0);
  int sum = 0;
  for (size_t offset = 0; offset + 1 < length; offset += 4) {
    const uint8_t profile = dev.GetByte(12 + offset + 1);
    for (const ProfileBit& p : kWriterProfiles) {
      if (p.profile == profile) sum += p.bit;
    }
  }
  for (const SumKind& k : kWriterKinds) {
    if (k.sum == sum) return k.kind;
  }
  return DriveKind::kCombo;
}

bool CanWriteCdr(AtapiDevice& dev) {
  uint8_t read = 0;
  uint8_t write = 0;
  return ReadCapabilities(dev, read, write) && (write & 0x01) != 0;
}

}  // namespace dorvex
