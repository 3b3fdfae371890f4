// dorvex-cli laser: the laser decay ("IOP") test of an empty drive.
#include <atomic>
#include <iostream>

#include "cli/cli_context.h"
#include "cli/commands/setting_change.h"
#include "cli/row_output.h"
#include "drive/info/laser_test.h"
#include "system/console.h"
#include "system/interrupts.h"

namespace dorvex::cli {
namespace {

// The stop flag is shared by the interrupt watch and the laser test. The static_assert stops the
// build on a platform where this atomic would need a lock.
std::atomic<bool> laserStop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The empty string after the switch answers values outside the enum.
const char* StageText(LaserTestStage stage) {
  switch (stage) {
    case LaserTestStage::WaitingForDrive:
      return "Waiting for the drive ...";
    case LaserTestStage::CheckingTray:
      return "Checking the tray ...";
    case LaserTestStage::ClosingTray:
      return "Closing the tray ...";
    case LaserTestStage::Measuring:
      return "Reading the laser power ...";
  }
  return "";
}

// The tray is open with the disc on it: true once the user says it is out.
bool DiscTakenOut(const std::string& drive) {
  // The tray is already open at this point. Without a terminal on standard input the user cannot
  // be asked, so the answer is false.
  std::cerr << kLaserRemoveDiscText << " The tray of " << drive << " is open.\n";
  if (!StdinIsTerminal()) {
    std::cerr << "Take the disc out and run the test again.\n";
    return false;
  }
  std::cerr << "Take the disc out, then press Enter (n and Enter to cancel): " << std::flush;
  std::string answer;
  // Any line except n or N counts as yes, including an empty one. End of input or a read error
  // gives false.
  return std::getline(std::cin, answer) && answer != "n" && answer != "N";
}

int RunLaser(Context& context) {
  AtapiDevice* dev = context.SelectedDevice();
  if (dev == nullptr) return 1;
  // Ctrl-C asks the test to stop; a second one ends the program.
  const InterruptWatch interrupts(laserStop, InterruptKinds::kCtrlC,
                                  RepeatedInterrupt::kEndsProgram);
  LaserTestOptions options;
  options.onStage = [](LaserTestStage stage) { std::cerr << StageText(stage) << '\n'; };
  // A disc left in the drive is the only end that loops: once the user confirms its removal, the
  // test runs again with loadTrayFirst set so the open tray is closed first. Every other end
  // returns: 0 when measured, 130 when stopped, 1 otherwise.
  for (;;) {
    const LaserTestResult result = RunLaserTest(*dev, laserStop, options);
    switch (result.end) {
      case LaserTestEnd::Measured:
        PrintRows(std::cout, result.rows);
        return 0;
      case LaserTestEnd::DiscInDrive:
        if (!DiscTakenOut(DriveLabel(*dev))) return 1;
        options.loadTrayFirst = true;
        continue;
      case LaserTestEnd::Unsupported:
        std::cerr << kLaserUnsupportedText << '\n';
        return 1;
      case LaserTestEnd::TrayStuck:
        std::cerr << DriveLabel(*dev) << ": " << kLaserTrayStuckText << '\n';
        return 1;
      case LaserTestEnd::DriveFailed:
        std::cerr << DriveLabel(*dev) << " did not answer: " << result.reason << '\n';
        return 1;
      case LaserTestEnd::Stopped:
        std::cout << "Cancelled.\n";
        // 130 is the usual exit status of a program ended by Ctrl-C (128 plus signal 2).
        return 130;
    }
  }
}

const RegisterCommand kLaser{
    {"laser", "Measure how far the drive's CD and DVD laser power has decayed (empty drive)",
     [](CLI::App&) { return RunLaser; }}};

}  // namespace
}  // namespace dorvex::cli
