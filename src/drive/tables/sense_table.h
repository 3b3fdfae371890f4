#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dorvex {

class AtapiDevice;

// A sense description. The key is the sense key, ASC and ASCQ as two upper-case hex digits
// each; a few rows stand for a range and carry "NN" in place of a byte, so no code matches
// them.
struct SenseRow {
  std::string_view key;   // 6 characters
  std::string_view text;  // up to 70 characters
};

// The rows in table order.
std::span<const SenseRow> SenseTable();

// "KKAAQQ" followed by a blank and the text of the first row with that key (nothing after
// the blank when no row has it).
std::string DescribeSense(uint8_t key, uint8_t asc, uint8_t ascq);

// DescribeSense of the last command's sense; when the system refused to pass the command
// ("DFh refused by the system (Operation not permitted): ..."), what it said instead.
std::string SenseText(const AtapiDevice& dev);

}  // namespace dorvex
