#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/json/json_writer.h"
#include "drive/info/info_row.h"

namespace dorvex::cli {

// The version of every document's layout. It grows when a member is removed or changes its
// meaning; members added later leave it as it is (readers ignore members they do not know).
inline constexpr int kJsonSchemaVersion = 1;

// "dorvex/<kind>/<version>": the first member of every document, naming its schema file
// docs/schema/<kind>.schema.json.
std::string SchemaName(std::string_view kind);

// Opens a document of `kind`: its object with the "schema" member.
JsonWriter StartDocument(std::string_view kind);
// Closes the document and writes it on standard output as one line.
void PrintDocument(JsonWriter& json);

// "rows": [{"caption": ..., "value": ...}, ...], the value without the blanks that pad it.
void WriteRows(JsonWriter& json, std::span<const InfoRow> rows);

}  // namespace dorvex::cli
