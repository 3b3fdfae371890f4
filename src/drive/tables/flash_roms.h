#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dorvex {

// A flash ROM chip by the manufacturer and device ids its drive reports.
struct FlashRomRow {
  uint8_t manufacturer;
  uint8_t device;
  std::string_view name;  // up to 39 characters
};

// The rows in table order. The last (FF FF) names ids that read as all ones.
std::span<const FlashRomRow> FlashRoms();

// The name of the first row with both ids, or an empty text when none has them.
std::string_view FindFlashRom(uint8_t manufacturer, uint8_t device);

}  // namespace dorvex
