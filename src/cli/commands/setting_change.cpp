/*
 * Gives the commands that change a drive setting a name for the drive in their messages, and one
 * confirmation step. ConfirmChange prints the plan to standard output before anything else, so the
 * plan shows even with --yes or when the change is refused.
 */
#include "cli/commands/setting_change.h"

#include <cctype>
#include <iostream>

#include "cli/row_output.h"
#include "system/console.h"

namespace dorvex::cli {

std::string DriveLabel(AtapiDevice& dev) {
  const DriveRecord* drive = dev.CurrentDrive();
  // A missing drive record, or a name that is empty once unpadded, both give "the drive".
  const std::string name = drive != nullptr ? Unpadded(drive->displayName) : std::string();
  return name.empty() ? std::string("the drive") : name;
}

bool ConfirmChange(const std::string& plan, const std::string& question, bool yes) {
  std::cout << plan << std::endl;
  if (yes) return true;
  // Without a terminal, refusing avoids reading an answer from piped input.
  if (!StdinIsTerminal()) {
    std::cerr << "Nothing changed: there is no terminal to confirm on. Add --yes to change "
                 "without being asked.\n";
    return false;
  }
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  // Case is folded, so "Y" and "YES" are accepted. At end of input a newline is printed so the
  // refusal line starts on its own line.
  if (std::getline(std::cin, answer)) {
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (answer == "y" || answer == "yes") return true;
  } else {
    std::cerr << "\n";
  }
  std::cerr << "Nothing changed.\n";
  return false;
}

}  // namespace dorvex::cli
