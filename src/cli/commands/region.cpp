// dorvex-cli region: the drive's DVD region state; --set N changes the region.
#include "drive/commands/region.h"

#include <iostream>
#include <memory>

#include "cli/cli_context.h"
#include "cli/commands/setting_change.h"
#include "cli/options.h"
#include "drive/info/region_status.h"
#include "drive/tables/sense_table.h"

namespace dorvex::cli {
namespace {

// `set` stays 0 unless --set is given. SetUpRegion limits --set to 1-8, so 0 can only mean "show
// the state".
struct RegionOptions {
  int set = 0;  // 0: only show the state
  bool yes = false;
};

void PrintLines(std::ostream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out << line << '\n';
}

// Whether the state is readable depends on ReadRpcState alone. The status lines print either way:
// to standard output with exit 0 when it is readable, otherwise to standard error under a heading
// with exit 1.
int ShowRegion(AtapiDevice& dev) {
  const bool readable = ReadRpcState(dev).has_value();
  const std::vector<std::string> lines = RegionStatusLines(dev);
  if (readable) {
    PrintLines(std::cout, lines);
    return 0;
  }
  std::cerr << "Cannot read the DVD region state of " << DriveLabel(dev) << ":\n";
  PrintLines(std::cerr, lines);
  return 1;
}

int SetRegionTo(AtapiDevice& dev, int region, bool yes) {
  const std::optional<RpcState> state = ReadRpcState(dev);
  // An unreadable state falls back to ShowRegion. It reads the state again and, if that read also
  // fails, reports it and returns 1.
  if (!state) return ShowRegion(dev);
  const std::string drive = DriveLabel(dev);
  // Asking for the region the mask already holds changes nothing and uses up no change.
  if (state->mask == RegionMask(region)) {
    std::cout << "The DVD region of " << drive << " is already " << region
              << ". Nothing to change.\n";
    return 0;
  }
  // With no user changes left, nothing is sent to the drive and the command fails with 1.
  if (state->userChanges == 0) {
    std::cerr << "Set DVD Region failed.\n"
              << drive << " has no region changes left; only its maker can reset it.\n";
    return 1;
  }
  // The plan tells the user how many changes ChangesLeftAfter reports. When that is 0 it adds that
  // the region is then permanent, before the user is asked.
  const int left = ChangesLeftAfter(*state, region);
  std::string plan = "This sets the DVD region of " + drive + " to " + std::to_string(region) +
                     ". Region changes left after it: " + std::to_string(left) + ".";
  if (left == 0) plan += " The region then stays for good.";
  if (!ConfirmChange(plan, "Change the drive's region?", yes)) return 1;

  // Any pending unit attention is waited out here, just before the region command is sent.
  dev.WaitWhileUnitAttention();
  // On failure the drive's sense text comes first, then the failure line.
  if (!SetRegion(dev, region)) {
    std::cerr << SenseText(dev) << "\nSet DVD Region failed.\n";
    return 1;
  }
  // The status is read and printed again, so the new region and the changes left show after a
  // successful set.
  PrintLines(std::cout, RegionStatusLines(dev));
  std::cout << "Set DVD Region OK.\n";
  return 0;
}

std::function<int(Context&)> SetUpRegion(CLI::App& app) {
  OptionAdder add(app);
  // The options are held in a shared_ptr so the values CLI11 parses into them are still there when
  // the returned lambda runs.
  auto options = std::make_shared<RegionOptions>();
  add.Option("--set", options->set, "Set the drive's DVD region (uses up one change)")
      .Range(1, 8)
      .TypeName("1-8");
  add.Flag("--yes", options->yes, "Change without asking for confirmation");
  return [options](Context& context) {
    AtapiDevice* dev = context.SelectedDevice();
    if (dev == nullptr) return 1;
    // Both paths first wait out a unit attention, so the first read of the region state is not met
    // by one.
    dev->WaitWhileUnitAttention();
    return options->set == 0 ? ShowRegion(*dev) : SetRegionTo(*dev, options->set, options->yes);
  };
}

const RegisterCommand kRegion{
    {"region", "Show the drive's DVD region state (RPC); --set N changes the region", SetUpRegion}};

}  // namespace
}  // namespace dorvex::cli
