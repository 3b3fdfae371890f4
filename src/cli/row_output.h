#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "drive/info/info_row.h"

namespace dorvex::cli {

// The name tables pad their texts with blanks for the dialogs' columns; a line keeps none at
// its end.
inline std::string Unpadded(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Information rows as "caption<TAB>value" lines.
inline void PrintRows(std::ostream& out, const std::vector<InfoRow>& rows) {
  for (const InfoRow& row : rows) out << row.caption << '\t' << Unpadded(row.value) << '\n';
}

}  // namespace dorvex::cli
