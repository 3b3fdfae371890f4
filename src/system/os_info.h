#pragma once

#include <string>

namespace dorvex {

// Facts about the system the program runs on.
class OSInfo {
 public:
  // Both pass-through transports (the SCSI generic driver and SG_IO on block devices)
  // exist on every Linux system.
  bool IsNT() const { return true; }
  // The system's temporary folder, ending in "/".
  static std::string TempPath();
  // "major.minor.release" of this build.
  static std::string FileVersion();
};

}  // namespace dorvex
