#pragma once

#include <string>

namespace dorvex {

// Facts about the system the program runs on.
class OSInfo {
 public:
  // Both kinds of transport exist on every system Dorvex runs on: on Linux the SCSI generic
  // driver and SG_IO on block devices, on (64-bit, so NT-family) Windows the ASPI manager
  // and SPTI.
  bool IsNT() const { return true; }
  // The system's temporary folder, ending in "/" ("\\" on Windows).
  static std::string TempPath();
  // The user's home folder: $HOME when it is an absolute path, else the one the user database
  // gives (%USERPROFILE% on Windows); empty when there is none.
  static std::string HomeFolder();
  // "major.minor.release" of this build (on Windows from the program file's version
  // resource).
  static std::string FileVersion();
};

}  // namespace dorvex
