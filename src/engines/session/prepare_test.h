#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "drive/atapi_device.h"
#include "drive/kinds.h"
#include "engines/frame/status_function.h"
#include "engines/results/result_files.h"
#include "engines/session/test_request.h"

namespace dorvex {

// A request checked against the drive and its disc, ready to run.
struct PreparedTest {
  TestRequest request;
  // The range the test runs over (a performance range already lowered to its end).
  ScanRange range;
  DiscKind discKind = DiscKind::kNoMedia;
  bool dvd = false;
  // Performance tests: the disc is blank, so the transfer rate is written.
  bool blank = false;
  bool writeTest = false;
  // The test writes the disc for real: worth a user's confirmation first.
  bool writesDisc = false;
  // Error-rate scans: which lists the samples go to, and the settings for the raw file.
  ErrorRateLayout layout;
  RawSettings rawSettings;
};

// What the checks before a test came to: the test, or the text that says why it cannot run.
struct Preparation {
  std::optional<PreparedTest> test;
  std::string refusal;
};

// The steps before a test, as the window's start button takes them: the sums of a DVD scan,
// the range (measuring the disc when none is given, which may wait up to a minute for the
// drive; a set `stop` ends that wait), a disc in the drive, a blank disc for the performance
// tests. Status texts of the measurement go to `status`.
Preparation PrepareTest(AtapiDevice& dev, const TestRequest& request, const StatusFunction& status,
                        const std::atomic<bool>* stop = nullptr);

// Texts of the refusals.
inline constexpr const char* kRangeRefused = "Test range error !";
inline constexpr const char* kNoDiscRefused = "No disc in the drive.";
// What follows kRangeRefused when the disc itself gave no range to test.
inline constexpr const char* kTrayOpenReason = "The tray is open: put a disc in and close it.";
inline constexpr const char* kNoDiscReason = "There is no disc in the drive.";
inline constexpr const char* kBlankDiscReason = "The disc is blank: nothing is recorded on it.";
inline constexpr const char* kNoSizeReason =
    "The drive gave no size for the disc: give the range by hand.";

}  // namespace dorvex
