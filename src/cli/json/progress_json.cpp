/*
 * Builds the one-line JSON objects of the progress stream. StartLine opens a "progress" document
 * through StartDocument and adds its "type"; each builder adds its members, and EndLine closes the
 * outer object and returns the text. ProgressJson names each display from kDisplayNames by its
 * index in Display order, so that table must list the names in the same order as Display.
 */
#include "cli/json/progress_json.h"

#include "cli/json/json_document.h"

namespace dorvex::cli {

namespace {

// The displays' names in the documents, in the order of Display.
constexpr const char* kDisplayNames[kDisplayCount] = {
    "current1",      "current2", "average1",    "average2",  "total1",       "total2",
    "position",      "speed",    "progress",    "startRate", "currentRate",  "endRate",
    "averageRate",   "fullMax",  "fullAverage", "thirdMax",  "thirdAverage", "randomMax",
    "randomAverage", "ltlMax",   "ltlAverage",
};

// Position formats keep their number in the lba field instead of value, so ProgressJson writes
// that field for them.
bool IsPosition(FigureFormat format) {
  return format == FigureFormat::kCdPosition || format == FigureFormat::kDecimalPosition ||
         format == FigureFormat::kHexPosition;
}

JsonWriter StartLine(const char* type) {
  JsonWriter json = StartDocument("progress");
  json.Member("type", type);
  return json;
}

// Closes only the outer object, so every nested object must already be closed when this is called.
std::string EndLine(JsonWriter& json) {
  json.EndObject();
  return json.Text();
}

}  // namespace

std::string StatusJson(const std::string& text) {
  JsonWriter json = StartLine("status");
  json.Member("text", text);
  return EndLine(json);
}

std::string ProgressJson(const Figures& figures) {
  JsonWriter json = StartLine("progress");
  json.Key("figures").BeginObject();
  for (size_t i = 0; i < kDisplayCount; ++i) {
    const Figure& f = figures.displays[i];
    // A display never written, or with no format, is left out, so "figures" may be an empty
    // object.
    if (f.writes == 0 || f.format == FigureFormat::kNone) continue;
    json.Key(kDisplayNames[i]).BeginObject();
    if (IsPosition(f.format)) {
      json.Member("value", f.lba);
    } else {
      json.Member("value", f.value);
    }
    // The number goes next to the text FigureText shows, and EndObject closes this display's
    // object.
    json.Member("text", FigureText(f)).EndObject();
  }
  json.EndObject();
  return EndLine(json);
}

std::string RatePointJson(const RatePoint& point) {
  JsonWriter json = StartLine("point");
  json.Member("label", point.label).Member("rate", point.rate);
  return EndLine(json);
}

}  // namespace dorvex::cli
