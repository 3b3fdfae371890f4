/*
 * Writes the members that the JSON documents of the test commands share, into a JsonWriter the
 * caller owns. A command calls PrepareOrRefuse first. When it gets a prepared test, it later opens
 * its document with StartTestDocument, which leaves the top-level object open. It then adds
 * WriteTestedDisc, WriteCount, WriteVerdict and WriteFiles members inside that object. On a
 * refusal with json set, PrepareOrRefuse prints a whole document itself.
 */
#include "cli/json/test_document.h"

#include "cli/commands/test_run.h"
#include "cli/json/json_document.h"
#include "cli/row_output.h"
#include "drive/identify/disc_kind.h"
#include "engines/results/chart_points.h"

namespace dorvex::cli {

// Each enumerator has its own case; a value outside them falls out of the switch and is named
// "failed".
const char* TestEndName(TestEnd end) {
  switch (end) {
    case TestEnd::kRefused:
      return "refused";
    case TestEnd::kFailed:
      return "failed";
    case TestEnd::kDone:
      return "done";
    case TestEnd::kCancelled:
      return "cancelled";
  }
  return "failed";
}

const char* ScanEndName(ScanEnd end) {
  switch (end) {
    case ScanEnd::kNotRun:
      return "not run";
    case ScanEnd::kFailed:
      return "failed";
    case ScanEnd::kDone:
      return "done";
    case ScanEnd::kCancelled:
      return "cancelled";
  }
  return "failed";
}

JsonWriter StartTestDocument(std::string_view kind, AtapiDevice& dev, TestEnd end,
                             const std::string& reason) {
  JsonWriter json = StartDocument(kind);
  // The drive name loses its trailing blanks; "reason" is written only when it is non-empty.
  json.Member("drive", Unpadded(DriveName(dev))).Member("status", TestEndName(end));
  if (!reason.empty()) json.Member("reason", reason);
  return json;
}

std::optional<PreparedTest> PrepareOrRefuse(std::string_view kind, AtapiDevice& dev,
                                            const TestRequest& request, StatusOutput& status,
                                            bool json) {
  std::string refusal;
  std::optional<PreparedTest> test = PrepareOnConsole(dev, request, status, &refusal);
  // Only a refusal is printed here. A prepared test returns with no output, and its command writes
  // the document later with its results. With json false, the caller gets the empty optional and
  // nothing is written.
  if (!test && json) {
    JsonWriter document = StartTestDocument(kind, dev, TestEnd::kRefused, refusal);
    PrintDocument(document);
  }
  return test;
}

void WriteCount(JsonWriter& json, std::string_view name, double max, double average, int64_t total,
                size_t samples) {
  // The object has no key of its own, so the caller must place it in an array or after a Key.
  json.BeginObject()
      .Member("name", name)
      .Member("max", max)
      .Member("average", average)
      .Member("total", total)
      .Member("samples", samples)
      .EndObject();
}

void WriteTestedDisc(JsonWriter& json, const PreparedTest& test) {
  json.Member("disc", Unpadded(DiscKindName(test.discKind)));
  json.Key("range")
      .BeginObject()
      .Member("start", test.range.start)
      .Member("end", test.range.end)
      .EndObject();
}

namespace {

// dvd selects how ChartPositionLabel labels the LBA.
void WritePosition(JsonWriter& json, std::string_view key, int32_t position, bool dvd) {
  json.Key(key)
      .BeginObject()
      .Member("lba", position)
      .Member("label", ChartPositionLabel(position, dvd))
      .EndObject();
}

}  // namespace

void WriteVerdict(JsonWriter& json, const Verdict& verdict) {
  json.Key("verdict").BeginObject().Member("result", VerdictName(verdict.kind));
  if (!verdict.reason.empty()) json.Member("reason", verdict.reason);
  json.Key("limits").BeginArray();
  for (const LimitCheck& c : verdict.checks) {
    // The limit check's reason appears only when it is not comparable. The first and worst
    // positions and worstCount appear only when at least one sample exceeded the limit.
    json.BeginObject().Member("count", c.count).Member("limit", c.limit);
    json.Member("comparable", c.comparable);
    if (!c.comparable) json.Member("reason", c.reason);
    json.Member("exceeded", c.exceeded);
    if (c.exceeded > 0) {
      WritePosition(json, "first", c.firstPosition, verdict.dvd);
      WritePosition(json, "worst", c.worstPosition, verdict.dvd);
      json.Member("worstCount", c.worstCount);
    }
    json.EndObject();
  }
  json.EndArray();
  // The unreadable count is always written; its first position only when the count is above zero.
  json.Member("unreadable", verdict.unreadable);
  if (verdict.unreadable > 0)
    WritePosition(json, "firstUnreadable", verdict.firstUnreadable, verdict.dvd);
  json.EndObject();
}

void WriteFiles(JsonWriter& json, const std::vector<std::filesystem::path>& written, bool saved) {
  json.Key("files").BeginArray();
  // Paths are written as path::string() in the order given; "saved" follows as a sibling of the
  // "files" array.
  for (const auto& file : written) json.String(file.string());
  json.EndArray();
  json.Member("saved", saved);
}

}  // namespace dorvex::cli
