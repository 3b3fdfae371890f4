#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvex::vdrive::preload {

// What a configured path stands for: the CD/DVD block device (srN, major 11) or the SCSI
// generic node (sgN, major 21).
enum class NodeKind { Block, Generic };

inline constexpr unsigned kBlockMajor = 11;
inline constexpr unsigned kGenericMajor = 21;

// One virtual drive: its SPEC and the paths it answers at.
struct DriveConfig {
  std::string spec;
  std::vector<std::string> blockPaths;    // /dev/sr0, /dev/cdrom, ...
  std::vector<std::string> genericPaths;  // /dev/sg0
  std::optional<unsigned> blockNumber;    // N of srN; set when there is a block path
  std::optional<unsigned> genericNumber;  // N of sgN; set when there is a generic path
  int host = 0;                           // SCSI host number; channel, target and LUN are 0
};

// How the vendor opcodes (and every other command outside the kernel's filter) fare on a
// node that filters: a block node, or a generic node opened read-only.
enum class RawIo {
  FromCapabilities,  // as the kernel does: allowed when the process has CAP_SYS_RAWIO
  Allow,
  Refuse,
};

struct PreloadConfig {
  std::vector<DriveConfig> drives;
  RawIo rawIo = RawIo::FromCapabilities;
  double pace = 0.0;
};

// Parses "PATH[+PATH...]=SPEC,..." (DORVEX_VDRIVE). Paths are absolute; "sgN" names a
// generic node, any other name a block node; a block path not named "srN" takes the first
// free sr number. `firstHost` numbers the drives' SCSI hosts in order. False with the reason
// in `error` on a malformed list.
bool ParseDriveList(std::string_view text, int firstHost, std::vector<DriveConfig>& drives,
                    std::string& error);

// "1"/"yes"/"allow" and "0"/"no"/"refuse"; anything else (or nothing) follows capabilities.
RawIo ParseRawIo(const char* text);

// The path with ".", ".." and repeated slashes taken out, without touching the file system.
// An absolute path stays absolute; "/.." is "/".
std::string LexicallyNormal(std::string_view path);

// The number after `prefix` in the last component of `path` ("/dev/sg3", "sg" gives 3).
std::optional<unsigned> NodeNumber(std::string_view path, std::string_view prefix);

}  // namespace dorvex::vdrive::preload
