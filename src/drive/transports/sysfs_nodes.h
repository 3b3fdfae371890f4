#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drive/transport.h"

namespace dorvex {

// Storage bus types as the drive information shows them.
namespace bustype {
inline constexpr uint32_t kUnknown = 0;
inline constexpr uint32_t kScsi = 1;
inline constexpr uint32_t kAtapi = 2;
inline constexpr uint32_t kIeee1394 = 4;
inline constexpr uint32_t kUsb = 7;
}  // namespace bustype

// The names "<prefix><digits>" among `names` ("sg0", "sg12"), in numeric order, so the drive
// order does not depend on the order the directory lists them in.
std::vector<std::string> NumberedNodes(const std::vector<std::string>& names,
                                       std::string_view prefix);

// The SCSI address from the last path component of a sysfs `device` link
// ("../../../17:0:3:0"): host:channel:target:LUN, each fitting the drive list's 16 bits.
std::optional<BusAddress> ParseBusAddress(std::string_view linkTarget);

// The bus a block device hangs on, from its resolved sysfs path
// ("/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/.../block/sr1" is USB).
uint32_t BusTypeFromSysfsPath(std::string_view path);

// A storage descriptor for a CD/DVD device on the given bus: version and size 40, device
// type 5, removable, bus type as a little-endian 32-bit value at bytes 28..31.
std::array<uint8_t, 40> MakeStorageDescriptor(uint32_t busType);

// The SCSI peripheral device type from the contents of a sysfs `type` attribute ("5\n").
std::optional<int> ParseDeviceType(std::string_view text);

}  // namespace dorvex
