/*
 * Builds the disc information rows. QueryDiscInfo detects the disc kind once and hands it to
 * DvdRows or CdRows, which append label and value pairs in display order. Each row comes from its
 * own identify query, and later queries replace what the device received. So any dev.GetByte read
 * here must directly follow its own command and check the received size. Write speed rows from the
 * capabilities page come last. Block counts are shown as 2048-byte sizes through GbText and
 * MbText.
 */
#include "drive/info/disc_info.h"

#include <array>

#include "drive/commands/mmc.h"
#include "drive/identify/identify.h"
#include "drive/info/capabilities_rows.h"
#include "system/text.h"

namespace dorvex {

namespace {

// Names the kind that the disc's book type declares. Every other kind shows as Unknown, including
// a book type that could not be read.
const char* BookTypeText(DiscKind kind) {
  switch (kind) {
    case DiscKind::kDvdRom:
      return "DVD-ROM";
    case DiscKind::kDvdRam:
      return "DVD-RAM";
    case DiscKind::kDvdMinusR:
      return "DVD-R";
    case DiscKind::kDvdMinusRw:
      return "DVD-RW";
    case DiscKind::kDvdPlusRw:
      return "DVD+RW";
    case DiscKind::kDvdPlusR:
      return "DVD+R";
    case DiscKind::kDvdPlusRDl:
      return "DVD+R DL";
    default:
      return "Unknown";
  }
}

// Copyright information (READ DVD STRUCTURE format 01h): byte 4 protection system.
const char* ProtectionText(uint8_t type) {
  switch (type) {
    case 0:
      return "None";
    case 1:
      return "CSS/CPPM";
    case 2:
      return "CPRM";
    default:
      return "Reserved";
  }
}

// Physical format byte 7: bits 7-4 linear density, bits 3-0 track density.
const char* LinearDensityText(uint8_t code) {
  switch (code) {
    case 0:
      return "0.267 um/bit";
    case 1:
      return "0.293 um/bit";
    case 2:
      return "0.409~0.435 um/bit";
    case 4:
      return "0.280~0.291 um/bit";
    case 8:
      return "0.353 um/bit";
    default:
      return "Reserved";
  }
}

// Codes other than 0 to 2 show as Reserved.
const char* TrackDensityText(uint8_t code) {
  switch (code) {
    case 0:
      return "0.74 um/track";
    case 1:
      return "0.80 um/track";
    case 2:
      return "0.615 um/track";
    default:
      return "Reserved";
  }
}

// Indexed by the result of DyeType. CdRows falls back to entry 0 for any value past the last
// entry.
constexpr std::array<const char*, 4> kMaterials = {"Unknown", "Cyanine", "Phthalocyanine",
                                                   "Phase Change"};

const char* YesNo(bool value) {
  return value ? "Yes" : "No";
}

void DvdRows(AtapiDevice& dev, DiscKind kind, std::vector<InfoRow>& rows) {
  rows.push_back({"Disc Type", DiscKindName(kind)});
  rows.push_back({"Book Type", BookTypeText(DvdBookType(dev))});
  rows.push_back({"Manufacturer", DiscManufacturer(dev, kind)});
  rows.push_back({"Media ID", MediaIdText(dev, kind)});

  if (ReadDvdStructure(dev, {.format = kDvdFormatCopyright, .allocation = 4096}) &&
      dev.Received().size() >= 6) {
    rows.push_back({"Protection System", ProtectionText(dev.GetByte(4))});
    rows.push_back({"Region", RegionList(dev.GetByte(5))});
  }
  // Only rewritable DVDs get the Format Capacity and Formatted rows.
  if (kind == DiscKind::kDvdMinusRw || kind == DiscKind::kDvdPlusRw) {
    rows.push_back({"Format Capacity", GbText(FormatCapacity(dev))});
    rows.push_back({"Formatted", YesNo(Formatted(dev, kind))});
  }
  rows.push_back({"Capacity", GbText(static_cast<double>(TotalCapacity(dev, kind)))});

  // The layer count is read once. It decides the Layer 0 Capacity row and whether Track Path is
  // shown, and it fills Number of Layers.
  const uint8_t layers = LayerCount(dev);
  if (layers == 2 && ReadDvdStructure(dev, {.format = kDvdFormatPhysical, .allocation = 256}) &&
      dev.Received().size() >= 20) {
    // End sector of layer 0 (bytes 16-19) less the start of the data area (bytes 8-11).
    const double sectors = static_cast<double>(dev.GetBE32(16)) - dev.GetBE32(8);
    rows.push_back({"Layer 0 Capacity", GbText(sectors)});
  }
  // Fetched once, so that Free Size and Free Blocks show the same count.
  const int64_t free = FreeBlocks(dev, kind);
  rows.push_back({"Free Size", GbText(static_cast<double>(free))});
  rows.push_back({"Free Blocks", std::to_string(free)});
  rows.push_back({"Number of Layers", std::to_string(layers)});

  if (ReadDvdStructure(dev, {.format = kDvdFormatPhysical, .allocation = 4096}) &&
      dev.Received().size() >= 8) {
    const uint8_t layout = dev.GetByte(6);
    const uint8_t densities = dev.GetByte(7);
    // Bit 4 of byte 6 set means OTP and clear means PTP. The row is shown only for more than one
    // layer.
    if (layers > 1) rows.push_back({"Track Path", (layout & 0x10) != 0 ? "OTP" : "PTP"});
    rows.push_back({"Linear Density", LinearDensityText(densities >> 4)});
    rows.push_back({"Track Density", TrackDensityText(densities & 0x0F)});
  }

  // DVD speeds come from GET PERFORMANCE, while the CD rows take theirs from the capabilities
  // page. A DVD-ROM disc stops after the read speed.
  rows.push_back({"Maximum Read Speed", DvdSpeedText(MaxReadSpeed(dev))});
  if (kind == DiscKind::kDvdRom) return;
  rows.push_back({"Maximum Write Speed", DvdSpeedText(MaxWriteSpeed(dev))});
  // Descriptor rows are added only when the page can be read. A failed read keeps the earlier
  // rows.
  CapabilitiesPage page;
  if (page.Read(dev)) page.AppendWriteSpeedRows(rows, true);
}

void CdRows(AtapiDevice& dev, DiscKind kind, std::vector<InfoRow>& rows) {
  rows.push_back({"Disc Type", DiscKindName(kind)});
  // With no medium, only the Disc Type row is produced.
  if (kind == DiscKind::kNoMedia) return;
  rows.push_back({"Manufacturer", DiscManufacturer(dev, kind)});
  const uint8_t dye = DyeType(dev, kind);
  rows.push_back({"Material", dye < kMaterials.size() ? kMaterials[dye] : kMaterials[0]});
  rows.push_back({"Media ID", LeadInText(dev)});
  rows.push_back({"Length", LeadOutText(dev)});
  rows.push_back({"Capacity", MbText(CdCapacity(dev))});
  const uint32_t free = CdFreeBlocks(dev, kind);
  rows.push_back({"Free Size", MbText(free)});
  rows.push_back({"Free Blocks", std::to_string(free)});
  rows.push_back({"Total Tracks", std::to_string(TrackCount(dev))});
  // CD-RW kinds add the format and MRW rows.
  if (IsCdRwKind(kind)) {
    rows.push_back({"Format Capacity", MbText(FormatCapacity(dev))});
    rows.push_back({"Formatted", YesNo(Formatted(dev, kind))});
    rows.push_back({"MRW Formatted", YesNo(MrwFormatted(dev))});
  }

  CapabilitiesPage page;
  // A failed capabilities read ends the CD rows without any speed rows.
  if (!page.Read(dev)) return;
  rows.push_back({"Maximum Read Speed", CdSpeedText(page.MaxReadSpeed())});
  // A CD-ROM disc stops after the read speed.
  if (kind == DiscKind::kCdRom) return;
  rows.push_back({"Maximum Write Speed", CdSpeedText(page.MaxWriteSpeed())});
  page.AppendWriteSpeedRows(rows, false);
}

}  // namespace

// Turns 2048-byte blocks into binary gigabytes with two decimals. For example, 2295104 blocks give
// 4.38 GB.
std::string GbText(double blocks) {
  return FormatFixed(blocks * 2048.0 / (1024.0 * 1024.0 * 1024.0), 4, 2) + " GB";
}

// Same conversion in binary megabytes. For example, 359847 blocks give 702.83 MB.
std::string MbText(double blocks) {
  return FormatFixed(blocks * 2048.0 / (1024.0 * 1024.0), 4, 2) + " MB";
}

// DVD kinds go to DvdRows. Every other kind, including no medium and unknown, goes to CdRows, so
// the result always starts with a Disc Type row.
DiscInfo QueryDiscInfo(AtapiDevice& dev) {
  DiscInfo info;
  info.discKind = DetectDiscKind(dev);
  if (IsDvdKind(info.discKind)) {
    DvdRows(dev, info.discKind, info.rows);
  } else {
    CdRows(dev, info.discKind, info.rows);
  }
  return info;
}

}  // namespace dorvex
