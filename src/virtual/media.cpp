/*
 * Converts between Media values and profile names through a table in Media order.
 */
#include "virtual/media.h"

#include <array>

namespace dorvex::vdrive {

namespace {
constexpr std::array<std::string_view, kMediaCount> kNames = {
    "cd-rom", "cd-r",  "cd-rw",  "dvd-rom",  "dvd-r",
    "dvd-rw", "dvd+r", "dvd+rw", "dvd+r-dl", "dvd-ram"};
}  // namespace

std::string_view MediaName(Media m) {
  return kNames[Index(m)];
}

std::optional<Media> MediaFromName(std::string_view name) {
  // Unknown names give nullopt.
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Media>(i);
  }
  return std::nullopt;
}

}  // namespace dorvex::vdrive
