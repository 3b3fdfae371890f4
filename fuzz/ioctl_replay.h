#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex::fuzz {

// Sends ioctl requests built from `data` to a virtual node of the preload library: SG_IO and
// CDROM_SEND_PACKET with their pointers chosen among good, short, read-only, unmapped and
// null memory, and the CD-ROM layer's requests with arbitrary structures.
void ReplayIoctls(const uint8_t* data, size_t size);

}  // namespace dorvex::fuzz
