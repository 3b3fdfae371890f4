#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dorvex {

// A CD-R/RW media maker by its ATIP lead-in start time (minute * 10000 + second * 100 +
// frame). A row covers the times from its start up to the next row's start.
struct CdMediaMakerRow {
  uint32_t start;
  std::string_view name;  // up to 47 characters
};

// The start that closes the last row.
inline constexpr uint32_t kCdMediaMakersEnd = 995974;

// The rows in table order, ascending by start.
std::span<const CdMediaMakerRow> CdMediaMakers();

// The maker whose range holds `time`, or "Unknown Manufacturer".
std::string_view AtipManufacturer(uint32_t time);

}  // namespace dorvex
