#pragma once

// Reading back what a scan test recorded: the positions of its samples, the texts it showed.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engines/frame/scan_sample.h"

namespace dorvex::testing {

template <class List>
std::vector<int32_t> Positions(const List& list) {
  std::vector<int32_t> out;
  for (const ScanSample& s : list) out.push_back(s.position);
  return out;
}

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace dorvex::testing
