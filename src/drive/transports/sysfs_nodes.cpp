/*
 * Text helpers for the sysfs scans: they pick and order numbered node names, read a
 * host:channel:target:LUN address from a device link, pick a bus from a resolved path, build a
 * 40-byte storage descriptor and parse a device type. None of them calls the system; each works
 * only on the strings it is given.
 */
#include "drive/transports/sysfs_nodes.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace dorvex {

namespace {

// The whole of `text` as a decimal number no larger than `max`.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text, T max) {
  // The leading-digit check refuses a minus sign, which from_chars accepts for signed types.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text or overflow fails: "12a", or "99999" as an int16_t, gives nothing.
  if (error != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

// Path components that tell the bus, tried in order: a USB bridge may sit in front of an
// ATA one, so USB wins.
struct BusMarker {
  std::string_view component;
  uint32_t busType;
};
constexpr BusMarker kBusMarkers[] = {
    {"/usb", bustype::kUsb},
    {"/ata", bustype::kAtapi},
    {"/firewire", bustype::kIeee1394},
    {"/fw", bustype::kIeee1394},
};

// Little-endian: 40 becomes the bytes 28 00 00 00.
void PutLE32(std::array<uint8_t, 40>& bytes, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::string> NumberedNodes(const std::vector<std::string>& names,
                                       std::string_view prefix) {
  std::vector<std::pair<unsigned, std::string>> numbered;
  for (const std::string& name : names) {
    // "sr" alone has no number and is left out, as is "sr2x", since its suffix does not parse.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const auto number = ParseDecimal<unsigned>(std::string_view(name).substr(prefix.size()),
                                               std::numeric_limits<unsigned>::max());
    if (number) numbered.emplace_back(*number, name);
  }
  // Pairs sort by number first, so sr10 follows sr2 rather than coming before it as plain names
  // would.
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> sorted;
  sorted.reserve(numbered.size());
  for (auto& entry : numbered) sorted.push_back(std::move(entry.second));
  return sorted;
}

std::optional<BusAddress> ParseBusAddress(std::string_view linkTarget) {
  while (!linkTarget.empty() && linkTarget.back() == '/') linkTarget.remove_suffix(1);
  const size_t slash = linkTarget.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? linkTarget : linkTarget.substr(slash + 1);

  int16_t parts[4];
  for (size_t i = 0; i < 4; ++i) {
    // The first three parts end at a colon and the last runs to the end. "1:0:0:0" gives 1, 0, 0,
    // 0; "1:0:0" fails on the third search; and "1:0:0:0:5" fails because "0:5" does not parse.
    const size_t colon = i < 3 ? name.find(':') : name.size();
    if (colon == std::string_view::npos) return std::nullopt;
    const auto value =
        ParseDecimal<int16_t>(name.substr(0, colon), std::numeric_limits<int16_t>::max());
    if (!value) return std::nullopt;
    parts[i] = *value;
    // The min keeps remove_prefix in range when the last part used up the whole name.
    name.remove_prefix(std::min(name.size(), colon + 1));
  }
  return BusAddress{parts[0], parts[1], parts[2], parts[3]};
}

uint32_t BusTypeFromSysfsPath(std::string_view path) {
  if (path.empty()) return bustype::kUnknown;
  // The first match in table order wins, so a path holding both /usb and /ata counts as USB, and a
  // non-empty path with no marker counts as plain SCSI.
  for (const BusMarker& marker : kBusMarkers) {
    if (path.find(marker.component) != std::string_view::npos) return marker.busType;
  }
  return bustype::kScsi;
}

std::array<uint8_t, 40> MakeStorageDescriptor(uint32_t busType) {
  std::array<uint8_t, 40> bytes{};
  // The offsets follow the layout of Windows' STORAGE_DEVICE_DESCRIPTOR, with the bus type at byte
  // 28, so this gives the same 40 bytes the SPTI transport reads from the system. Bytes not set
  // stay zero.
  PutLE32(bytes, 0, 40);  // version
  PutLE32(bytes, 4, 40);  // size
  bytes[8] = 5;           // device type: CD/DVD
  bytes[10] = 1;          // removable media
  PutLE32(bytes, 28, busType);
  return bytes;
}

std::optional<int> ParseDeviceType(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  // A trailing newline and spaces are trimmed first. 0x1f is the largest five-bit SCSI peripheral
  // device type, so larger values give nothing.
  return ParseDecimal<int>(text, 0x1f);
}

}  // namespace dorvex
