/*
 * Frames the JSON documents the commands print: each opens with a schema member built from its
 * kind and the layout version, and is written out as one line.
 */
#include "cli/json/json_document.h"

#include <iostream>

#include "cli/row_output.h"

namespace dorvex::cli {

std::string SchemaName(std::string_view kind) {
  // Example: kind "compare" with version 1 gives "dorvex/compare/1".
  return "dorvex/" + std::string(kind) + "/" + std::to_string(kJsonSchemaVersion);
}

JsonWriter StartDocument(std::string_view kind) {
  JsonWriter json;
  json.BeginObject().Member("schema", SchemaName(kind));
  return json;
}

void PrintDocument(JsonWriter& json) {
  // Closes only the outer object; every member opened inside must already be closed.
  json.EndObject();
  std::cout << json.Text() << std::endl;
}

void WriteRows(JsonWriter& json, std::span<const InfoRow> rows) {
  json.Key("rows").BeginArray();
  for (const InfoRow& row : rows) {
    json.BeginObject().Member("caption", row.caption).Member("value", Unpadded(row.value));
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace dorvex::cli
