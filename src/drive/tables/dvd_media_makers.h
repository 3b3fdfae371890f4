#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dorvex {

// A DVD±R/RW media maker by the media identifier recorded on the disc.
struct DvdMediaMakerRow {
  std::string_view id;    // up to 8 characters
  std::string_view type;  // up to 3 characters; empty in every row
  std::string_view name;  // up to 47 characters
};

// The rows in table order.
std::span<const DvdMediaMakerRow> DvdMediaMakers();

// The maker of the first row whose identifier equals `id` exactly (case and length count).
// `id` ends at its first NUL, as the identifier read from a disc is a terminated text.
std::optional<std::string_view> FindDvdMediaMaker(std::string_view id);

// The maker for `id`, or when no row names it, `id` itself in upper case.
std::string DvdMediaManufacturer(std::string_view id);

}  // namespace dorvex
