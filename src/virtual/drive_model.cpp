/*
 * Supports the drive model with a linear search of its profile list and with builders of 16-byte
 * media table records: BCD times for CDs, a text identifier for DVDs.
 */
#include "virtual/drive_model.h"

#include <algorithm>

#include "virtual/msf.h"

namespace dorvex::vdrive {

bool DriveModel::ListsProfile(uint16_t profile) const {
  return std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
}

MediaListEntry CdMediaEntry(uint8_t mediaClass, uint8_t speed, uint8_t leadInM, uint8_t leadInS,
                            uint8_t leadInF, uint8_t leadOutM, uint8_t leadOutS, uint8_t leadOutF) {
  // Bytes 8-15 stay zero.
  MediaListEntry e;
  e.bytes = {mediaClass,     speed,           ToBcd(leadInM),  ToBcd(leadInS),
             ToBcd(leadInF), ToBcd(leadOutM), ToBcd(leadOutS), ToBcd(leadOutF)};
  return e;
}

MediaListEntry DvdMediaEntry(uint8_t mediaClass, uint8_t speed, const std::string& id) {
  MediaListEntry e;
  e.bytes[0] = mediaClass;
  e.bytes[1] = speed;
  // Only the first 11 characters are copied and shorter ids leave the rest zero, so bytes 13-15
  // are always zero.
  for (size_t i = 0; i < 11 && i < id.size(); ++i) e.bytes[2 + i] = static_cast<uint8_t>(id[i]);
  return e;
}

}  // namespace dorvex::vdrive
