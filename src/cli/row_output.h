#pragma once

#include <ostream>
#include <vector>

#include "drive/info/info_row.h"

namespace dorvex::cli {

// Information rows as "caption<TAB>value" lines. The name tables pad their texts with blanks
// for the dialogs' columns; a line keeps none at its end.
inline void PrintRows(std::ostream& out, const std::vector<InfoRow>& rows) {
  for (const InfoRow& row : rows) {
    std::string value = row.value;
    while (!value.empty() && value.back() == ' ') value.pop_back();
    out << row.caption << '\t' << value << '\n';
  }
}

}  // namespace dorvex::cli
