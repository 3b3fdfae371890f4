/*
 * Builds the drive information rows by running queries on one AtapiDevice in a fixed order:
 * identity from the drive record and INQUIRY, flash ROM ID, region state, then burst rate. Each
 * helper appends to one shared row vector and leaves out its own rows when its command fails, so a
 * partial list is still returned. The helpers read the device's last received answer, so each one
 * reads its bytes before the next command is sent.
 */
#include "drive/info/drive_info.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "drive/commands/mmc.h"
#include "drive/commands/spc.h"
#include "drive/commands/vendor.h"
#include "drive/identify/drive_kind.h"
#include "drive/tables/flash_roms.h"
#include "system/text.h"

namespace dorvex {

namespace {

// Indexed by the drive record's bus code; codes 9 and above fail the size check in IdentityRows
// and give no "Bus Type" row.
constexpr std::array<const char*, 9> kBusTypes = {"Unknown", "SCSI",  "ATAPI", "ATA", "1394",
                                                  "SSA",     "Fibre", "USB",   "RAID"};

constexpr uint16_t kSerialNumberFeature = 0x0108;
// 100 commands of 65280 bytes move 6,528,000 bytes; a total of 1.0 s gives 6528000 / 1048576 ≈
// 6.23 MiB/s.
constexpr int kBurstCommands = 100;
constexpr uint32_t kBurstBytes = 65280;

// INQUIRY text of answer[from, from + n) up to the first zero byte.
std::string InquiryText(const std::vector<uint8_t>& answer, size_t from, size_t n) {
  std::string text;
  // Stops at n bytes, at the end of the answer or at a zero byte; a start past the end gives an
  // empty string.
  for (size_t i = from; i < from + n && i < answer.size() && answer[i] != 0; ++i) {
    text.push_back(static_cast<char>(answer[i]));
  }
  return text;
}

// Without leading and trailing blanks and control characters.
std::string TrimmedText(const std::string& text) {
  // The unsigned cast keeps bytes of 80h and above, so only blanks and control characters are cut.
  auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  const auto first = std::find_if(text.begin(), text.end(), keep);
  // base() points one past the last kept character; on an all-blank text first is end() and last
  // is begin(), so the result is empty.
  const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string Hex2(uint8_t value) {
  // Two hex digits and the terminator fit in four bytes, e.g. 0xC2 gives "C2".
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// The serial number feature heads the answer (byte 8 on) with an additional length (its
// byte 3) that is not a whole number of 4-byte fields.
bool HasSerialNumberFeature(AtapiDevice& dev) {
  // Bytes 8 to 11 are read below, so a shorter answer counts as no feature.
  if (!GetConfiguration(dev, {.rt = 2, .startFeature = kSerialNumberFeature, .allocation = 256}) ||
      dev.Received().size() < 12) {
    return false;
  }
  // An additional length of 0Ah passes (10 % 4 = 2), while 08h does not.
  return dev.GetBE16(8) == kSerialNumberFeature && dev.GetByte(11) % 4 != 0;
}

void IdentityRows(AtapiDevice& dev, std::vector<InfoRow>& rows) {
  const DriveRecord* record = dev.CurrentDrive();
  // No bus row for address-based devices, for a missing record or for a code outside the table.
  if (!dev.UsesAddressBased() && record != nullptr && record->BusType() < kBusTypes.size()) {
    rows.push_back({"Bus Type", kBusTypes[record->BusType()]});
  }
  rows.push_back({"VID", dev.CurrentVendor()});
  rows.push_back({"PID", dev.CurrentProduct()});
  rows.push_back({"F/W Revision", dev.CurrentRevision()});

  // If INQUIRY fails, the VID, PID and revision rows already added stay, but there is no date code
  // or serial number row.
  if (!dev.InquireDrive()) return;
  const std::span<const uint8_t> received = dev.Received();
  // The answer is copied so the INQUIRY bytes are still at hand after HasSerialNumberFeature sends
  // its own command.
  const std::vector<uint8_t> inquiry(received.begin(), received.end());
  rows.push_back({"Date Code", TrimmedText(InquiryText(inquiry, 36, 20))});
  if (HasSerialNumberFeature(dev)) {
    // Bytes 46 to 55 lie inside the 20 bytes read for the date code, and they are taken without
    // trimming.
    rows.push_back({"Serial Number", InquiryText(inquiry, 46, 10)});
  }
}

void FlashRows(AtapiDevice& dev, std::vector<InfoRow>& rows) {
  if (!ReadFlashId(dev)) return;
  const std::optional<FlashId> id = DecodeFlashId(dev.Received());
  if (!id) return;
  rows.push_back({"FlashROM Manufacturer ID", Hex2(id->manufacturer)});
  rows.push_back({"FlashROM Device ID", Hex2(id->device)});
  rows.push_back({"FlashROM Type", std::string(FindFlashRom(id->manufacturer, id->device))});
}

// REPORT KEY format 08h (RPC state): byte 4 type code (bits 7-6), vendor resets (5-3), user
// changes (2-0); byte 5 region mask; byte 6 RPC scheme.
void RegionRows(AtapiDevice& dev, std::vector<InfoRow>& rows) {
  // At least 7 bytes are needed for bytes 4 to 6. Byte 4 = 4Bh gives type 1, 1 vendor reset and 3
  // user resets. A type code of 0, or a mask of FFh, shows "Unset".
  if (ReportKey(dev, {.allocation = 127, .keyFormat = 8}) && dev.Received().size() >= 7) {
    const uint8_t state = dev.GetByte(4);
    const std::string regions = (state >> 6) == 0 ? std::string() : RegionList(dev.GetByte(5));
    rows.push_back({"Region", regions.empty() ? "Unset" : regions});
    rows.push_back({"Vendor Resets Available", std::to_string((state >> 3) & 7)});
    rows.push_back({"User Resets Available", std::to_string(state & 7)});
    rows.push_back({"RPC Scheme", dev.GetByte(6) == 1 ? "RPC II" : "Unknown"});
    return;
  }
  // When REPORT KEY fails, only drives known to handle DVD get "Region free"; CD-only and unknown
  // drives get no region row.
  const DriveKind kind = DetectDriveKind(dev);
  if (kind != DriveKind::kUnknown && kind != DriveKind::kCdRom && kind != DriveKind::kCdRw) {
    rows.push_back({"Region", "Region free"});
  }
}

}  // namespace

std::optional<double> BurstRate(AtapiDevice& dev) {
  float seconds = 0.0f;
  for (int i = 0; i < kBurstCommands; ++i) {
    // One failed command drops the whole measurement instead of averaging fewer commands.
    if (!ReadBuffer(dev, 0, kBurstBytes)) return std::nullopt;
    seconds += static_cast<float>(dev.LastResult().elapsed);
  }
  // Written as !(x > 0) so a NaN total is rejected as well as zero.
  if (!(seconds > 0.0f)) return std::nullopt;
  return static_cast<double>(kBurstCommands) * kBurstBytes / (1048576.0 * seconds);
}

std::vector<InfoRow> QueryDriveInfo(AtapiDevice& dev) {
  std::vector<InfoRow> rows;
  IdentityRows(dev, rows);
  FlashRows(dev, rows);
  RegionRows(dev, rows);
  if (const std::optional<double> rate = BurstRate(dev)) {
    rows.push_back({"Burst Rate", FormatFixed(*rate, 4, 2) + " MB/S"});
  }
  return rows;
}

std::vector<InfoRow> LaserDecayRows(double cd, double dvd) {
  std::vector<InfoRow> rows;
  // A negative reading means none was given; a reading of exactly 0 still gets its row.
  if (cd >= 0) rows.push_back({"CD Decayed", FormatFixed(cd, 4, 2) + " %"});
  if (dvd >= 0) rows.push_back({"DVD Decayed", FormatFixed(dvd, 4, 2) + " %"});
  return rows;
}

}  // namespace dorvex
