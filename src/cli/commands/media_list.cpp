// dorvex-cli media-list: the recordable media the drive's firmware knows.
#include "drive/info/media_list.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"
#include "cli/row_output.h"

namespace dorvex::cli {
namespace {

int RunMediaList(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  const MediaList list = QueryMediaList(*dev);
  if (list.refused) {
    std::cerr << kMediaListRefusal;
    return 1;
  }
  // As the dialog's three columns: the CD records add the maker of their lead-in time.
  for (const MediaListRow& row : list.rows) {
    std::cout << row.caption << '\t' << Unpadded(row.value);
    if (!row.manufacturer.empty()) std::cout << '\t' << Unpadded(row.manufacturer);
    std::cout << '\n';
  }
  return 0;
}

const RegisterCommand kMediaList{
    {"media-list", "List the recordable media the drive's firmware knows (not on DVD writers)",
     [](CLI::App&) { return RunMediaList; }}};

}  // namespace
}  // namespace dorvex::cli
