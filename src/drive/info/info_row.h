#pragma once

#include <cstdint>
#include <span>
#include <string>

// One line of an information list: what it is and its value.
namespace dorvex {

struct InfoRow {
  std::string caption, value;
  bool operator==(const InfoRow&) const = default;
};

// The rows as text for the clipboard: each caption padded with blanks to 36 characters (a
// longer one is kept whole), a tab, the value and CR LF.
std::string InfoRowsCopyText(std::span<const InfoRow> rows);

// The region numbers (1-8) whose bit is clear in a DVD region mask, ascending and joined by
// "," ("2" for FDh, "1,2,3,4,5,6,7,8" for 00h, empty for FFh).
std::string RegionList(uint8_t mask);

}  // namespace dorvex
