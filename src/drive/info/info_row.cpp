/*
 * Formats info rows as clipboard text and turns a DVD region mask into the list of region numbers
 * it leaves playable.
 */
#include "drive/info/info_row.h"

#include "system/text.h"

namespace dorvex {

std::string InfoRowsCopyText(std::span<const InfoRow> rows) {
  std::string text;
  for (const InfoRow& row : rows) {
    text += PadString(row.caption, 36, ' ', false);
    text += '\t';
    text += row.value;
    text += "\r\n";
  }
  return text;
}

std::string RegionList(uint8_t mask) {
  std::string list;
  for (int bit = 0; bit < 8; ++bit) {
    // A set bit means the region is not playable; bit 0 is region 1, so FEh gives "1".
    if ((mask & (1 << bit)) != 0) continue;
    if (!list.empty()) list += ',';
    list += std::to_string(bit + 1);
  }
  return list;
}

}  // namespace dorvex
