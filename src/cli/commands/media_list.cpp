// dorvex-cli media-list: the recordable media the drive's firmware knows.
#include "drive/info/media_list.h"

#include <iostream>

#include "cli/cli_context.h"
#include "cli/commands/test_run.h"
#include "cli/json/json_document.h"
#include "cli/row_output.h"

namespace dorvex::cli {
namespace {

// A refusal by the drive prints kMediaListRefusal and exits 1 before any other output. Otherwise
// the rows go out as a JSON array or as tab-separated text, with exit 0.
int RunMediaList(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  const MediaList list = QueryMediaList(*dev);
  if (list.refused) {
    std::cerr << kMediaListRefusal;
    return 1;
  }
  if (context.Output().json) {
    JsonWriter json = StartDocument("media-list");
    json.Member("drive", Unpadded(DriveName(*dev)));
    json.Key("rows").BeginArray();
    for (const MediaListRow& row : list.rows) {
      json.BeginObject().Member("caption", row.caption).Member("value", Unpadded(row.value));
      // The manufacturer member is added only when it is non-empty, so JSON rows can differ in
      // their members.
      if (!row.manufacturer.empty()) json.Member("manufacturer", Unpadded(row.manufacturer));
      json.EndObject();
    }
    json.EndArray();
    PrintDocument(json);
    return 0;
  }
  // As the dialog's three columns: the CD records add the maker of their lead-in time.
  for (const MediaListRow& row : list.rows) {
    // Each text line holds the caption and the unpadded value, plus a third tab-separated column
    // only when a manufacturer is present.
    std::cout << row.caption << '\t' << Unpadded(row.value);
    if (!row.manufacturer.empty()) std::cout << '\t' << Unpadded(row.manufacturer);
    std::cout << '\n';
  }
  return 0;
}

// Registered with JSON output and no options of its own.
const RegisterCommand kMediaList{
    {"media-list", "List the recordable media the drive's firmware knows (not on DVD writers)",
     [](CLI::App&) { return RunMediaList; }, Outputs::kJson}};

}  // namespace
}  // namespace dorvex::cli
