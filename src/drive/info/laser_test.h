#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/info/info_row.h"

// The laser decay ("IOP") test: with the tray closed and no disc in it, the drive reports how
// far its CD and DVD laser power has moved from the factory value. The routine runs on any
// thread but the user interface's, polls a stop flag between commands and tells its stage as
// it goes; what to say to the user is left to the front end.
namespace dorvex {

enum class LaserTestStage {
  WaitingForDrive,  // waiting until the drive is ready (up to 120 s)
  CheckingTray,     // asking the drive whether its tray is open
  ClosingTray,      // loading the tray
  Measuring,        // reading the laser power
};

enum class LaserTestEnd {
  Measured,     // rows hold the readings the drive gave
  Unsupported,  // the drive gave neither reading
  DiscInDrive,  // a disc was found and the tray opened: the user takes it out, then the test
                // runs again with loadTrayFirst
  TrayStuck,    // the tray state could not be read, or the tray would not close
  DriveFailed,  // the drive did not answer at all (sense or transport failure in `reason`)
  Stopped,      // the stop flag was set
};

struct LaserTestResult {
  LaserTestEnd end = LaserTestEnd::Stopped;
  double cd = -1.0;  // per cent; negative when the drive gave no reading
  double dvd = -1.0;
  std::vector<InfoRow> rows;  // "CD Decayed" / "DVD Decayed" when measured
  std::string reason;         // the failing command's sense text for DriveFailed
};

struct LaserTestOptions {
  // After the user took the disc off the open tray: load it before anything else.
  bool loadTrayFirst = false;
  // Called on the running thread as each stage begins; may be empty.
  std::function<void(LaserTestStage)> onStage;
};

// How many times the test closes the tray (or reads its state) before it gives up.
inline constexpr int kLaserTrayAttempts = 5;

// The messages of the test, as the window and the command line show them.
extern const char* const kLaserUnsupportedText;  // "Your drive does not support this feature !"
extern const char* const kLaserRemoveDiscText;   // "Please remove disc !"
extern const char* const kLaserTrayStuckText;

// Runs the test on the selected drive. The drive's command time-out is 10 s while the power
// is read and is put back to what it was on every way out.
LaserTestResult RunLaserTest(AtapiDevice& dev, const std::atomic<bool>& stop,
                             const LaserTestOptions& options = {});

}  // namespace dorvex
