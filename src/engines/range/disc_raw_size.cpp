#include "engines/range/disc_raw_size.h"

#include <algorithm>
#include <string>

#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "drive/tables/sense_table.h"

namespace dorvex {

namespace {

void Say(StatusBar* status, const std::string& text) {
  if (status != nullptr) status->SetStatusText(text);
}

}  // namespace

uint32_t DetectDiscRawSize(AtapiDevice& dev, StatusBar* status) {
  Say(status, "Detecting disc raw size ...");
  dev.WaitReady(60);
  if (!dev.TestUnitReady()) {
    Say(status, SenseText(dev));
    return 0;
  }
  Say(status, "");
  const uint8_t kind = DetectDiscKind(dev);
  const int64_t capacity = TotalCapacity(dev, kind);
  const uint32_t size = static_cast<uint32_t>(std::clamp<int64_t>(capacity, 0, 0x7FFFFFFF));
  std::string text = "Disc raw size : " + std::to_string(size) + " blocks";
  if (kind == disc::kDvdPlusRw && !Formatted(dev, kind)) text += " (Unformatted)";
  Say(status, text);
  return size;
}

}  // namespace dorvex
