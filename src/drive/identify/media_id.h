#pragma once

#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "drive/kinds.h"

// The identifier a DVD's maker recorded on it, and the maker of a disc. Texts end at the
// first zero byte and at the end of what the drive transferred; empty when the commands fail.
namespace dorvex {

// The DVD+R/+RW manufacturer id (8 characters at most): from the vendor media id query on
// DVD writers, else bytes 23-30 of the physical format information.
std::string ReadDvdPlusMediaId(AtapiDevice& dev);
// The DVD+R/+RW media type id and revision: bytes 31-34 of the physical format information.
std::string ReadDvdPlusMediaType(AtapiDevice& dev);
// The DVD-R/-RW pre-recorded manufacturer id (12 characters at most): READ DVD STRUCTURE
// format 0Eh, bytes 21-26 and 29-34.
std::string ReadDvdMinusMediaId(AtapiDevice& dev);

// The disc's media identifier as shown: id and type of a DVD+ kind, else the DVD- id.
std::string MediaIdText(AtapiDevice& dev, DiscKind kind);
// The maker of the disc: by ATIP lead-in for CDs, by media identifier for DVDs; empty for no
// or an unknown disc.
std::string DiscManufacturer(AtapiDevice& dev, DiscKind kind);

}  // namespace dorvex
