#include "drive/identify/media_id.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "drive/commands/mmc.h"
#include "drive/commands/vendor.h"
#include "drive/identify/atip.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/drive_kind.h"
#include "drive/tables/cd_media_makers.h"
#include "drive/tables/dvd_media_makers.h"

namespace dorvex {

namespace {

constexpr uint8_t kPreRecordedInfo = 0x0E;

// Appends the characters of answer[from, from + n) up to the first zero byte; false when
// that zero byte ended the text. Bytes the drive did not send end it too. Control bytes are
// left out: they are not part of a name.
bool AppendText(std::span<const uint8_t> answer, size_t from, size_t n, std::string& text) {
  for (size_t i = from; i < from + n; ++i) {
    if (i >= answer.size() || answer[i] == 0) return false;
    if (std::isprint(answer[i])) text.push_back(static_cast<char>(answer[i]));
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The vendor media id query, on drives of a family above `driveAbove` with a DVD+ disc.
bool VendorMediaId(AtapiDevice& dev, DriveKind driveAbove, size_t chars, std::string& id) {
  if (DetectDriveKind(dev) <= driveAbove || !IsDvdPlusKind(DetectDiscKind(dev))) {
    return false;
  }
  if (!ReadMediaIdVendor(dev)) return false;
  id = DecodeMediaIdVendor(dev.Received(), chars);
  return !id.empty();
}

bool ReadPreRecordedInfo(AtapiDevice& dev) {
  return ReadDvdStructure(dev, {.format = kPreRecordedInfo, .allocation = 48});
}

}  // namespace

std::string ReadDvdPlusMediaId(AtapiDevice& dev) {
  std::string id;
  if (VendorMediaId(dev, DriveKind::kCombo, kDvdPlusMediaIdVendorChars, id)) return id;
  id.clear();
  if (ReadDvdStructure(dev, {.format = kDvdFormatPhysical, .allocation = 34}))
    AppendText(dev.Received(), 23, 8, id);
  return id;
}

std::string ReadDvdPlusMediaType(AtapiDevice& dev) {
  std::string type;
  // Byte 34 (the revision) is the 35th byte: ask for all of it.
  if (ReadDvdStructure(dev, {.format = kDvdFormatPhysical, .allocation = 36}))
    AppendText(dev.Received(), 31, 4, type);
  return type;
}

std::string ReadDvdMinusMediaId(AtapiDevice& dev) {
  std::string id;
  if (VendorMediaId(dev, DriveKind::kDvdMinusRw, kDvdMinusMediaIdVendorChars, id)) return id;
  id.clear();
  if (ReadPreRecordedInfo(dev) && AppendText(dev.Received(), 21, 6, id)) {
    AppendText(dev.Received(), 29, 6, id);
  }
  return id;
}

std::string MediaIdText(AtapiDevice& dev, DiscKind kind) {
  if (IsDvdPlusKind(kind)) {
    return Trimmed(Trimmed(ReadDvdPlusMediaId(dev)) + ReadDvdPlusMediaType(dev));
  }
  return ReadDvdMinusMediaId(dev);
}

std::string DiscManufacturer(AtapiDevice& dev, DiscKind kind) {
  dev.WaitReady(60);
  if (kind == DiscKind::kNoMedia || kind == DiscKind::kUnknown) return std::string();
  if (IsCdKind(kind)) return std::string(AtipManufacturer(AtipTime(dev, kAtipLeadIn)));
  const bool minus = kind == DiscKind::kDvdRam || kind == DiscKind::kDvdMinusR ||
                     kind == DiscKind::kDvdMinusRw ||
                     (kind == DiscKind::kDvdRom && ReadPreRecordedInfo(dev));
  if (minus) return Upper(ReadDvdMinusMediaId(dev));
  return DvdMediaManufacturer(ReadDvdPlusMediaId(dev));
}

}  // namespace dorvex
