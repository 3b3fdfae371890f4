#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console/status_output.h"
#include "cli/json/json_writer.h"
#include "drive/atapi_device.h"
#include "engines/results/verdict.h"
#include "engines/session/test_session.h"

// The members the documents of the test commands (scan bler, scan atip, perf) share.
namespace dorvex::cli {

// "done", "cancelled", "failed" or "refused".
const char* TestEndName(TestEnd end);
const char* ScanEndName(ScanEnd end);

// PrepareOnConsole for the test command whose document is `kind`; with --json (`json`) a
// refusal is also written as that document, with status "refused" and the reason.
std::optional<PreparedTest> PrepareOrRefuse(std::string_view kind, AtapiDevice& dev,
                                            const TestRequest& request, StatusOutput& status,
                                            bool json);

// Opens the document of a test: schema, drive, "status" and, when there is one, "reason".
JsonWriter StartTestDocument(std::string_view kind, AtapiDevice& dev, TestEnd end,
                             const std::string& reason);

// One count of a scan: {"name", "max", "average", "total", "samples"}.
void WriteCount(JsonWriter& json, std::string_view name, double max, double average, int64_t total,
                size_t samples);
// "disc": the kind of disc as the drive list names it, "range": the LBAs tested.
void WriteTestedDisc(JsonWriter& json, const PreparedTest& test);
// "verdict": the result, the reason when not comparable, each limit and the unreadable
// positions; positions as LBAs and as the charts label them.
void WriteVerdict(JsonWriter& json, const Verdict& verdict);
// "files": the result files written; "saved": whether every file asked for was written.
void WriteFiles(JsonWriter& json, const std::vector<std::filesystem::path>& written, bool saved);

}  // namespace dorvex::cli
