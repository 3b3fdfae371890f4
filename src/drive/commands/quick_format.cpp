/*
 * Builds the quick-grow parameter list in DataOut and sends it with FORMAT UNIT.
 */
#include "drive/commands/quick_format.h"

#include <algorithm>

#include "drive/commands/mmc.h"

namespace dorvex {

bool QuickFormatDvdRw(AtapiDevice& dev) {
  constexpr uint32_t kListLength = sizeof kQuickGrowFormatList;
  if (dev.DataOutLength() < kListLength) dev.EnsureDataOut(kListLength);
  // Clearing the whole current length means no bytes from an earlier command are left after the
  // 12-byte list.
  std::fill_n(dev.DataOut(), dev.DataOutLength(), uint8_t{0});
  std::copy_n(kQuickGrowFormatList, kListLength, dev.DataOut());
  return FormatUnit(dev, 0, 0, kListLength);
}

}  // namespace dorvex
