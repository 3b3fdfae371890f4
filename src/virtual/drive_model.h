#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "virtual/media.h"

namespace dorvex::vdrive {

// Read and write speeds of a drive for one kind of media, in X (1x CD = 176.4 kB/s,
// 1x DVD = 1385 kB/s). writeX is sorted fastest first; empty when the drive cannot write it.
struct SpeedTable {
  double readX = 0;
  std::vector<double> writeX;
};

// The laser power report of the vendor family: factory value and current value per laser.
struct LaserPower {
  uint16_t cdBase = 0;
  uint16_t cdValue = 0;
  uint16_t dvdBase = 0;
  uint16_t dvdValue = 0;
};

// One 16-byte record of the firmware's media table: byte 0 class, byte 1 speed (X), bytes
// 2-15 class-specific (BCD ATIP times for CDs, an 11-character identifier for DVDs).
struct MediaListEntry {
  std::array<uint8_t, 16> bytes{};
};

// The DVD region state (RPC phase II) a drive keeps in its own memory.
struct RegionState {
  uint8_t mask = 0xFF;       // bit i set: region i + 1 not playable; FFh: no region set
  uint8_t userChanges = 5;   // changes the user has left
  uint8_t vendorResets = 4;  // resets the vendor has left
  // Type code of REPORT KEY: 0 none set, 1 set, 3 set for good (no user changes left).
  uint8_t TypeCode() const { return mask == 0xFF ? 0 : (userChanges == 0 ? 3 : 1); }
};

// How the firmware treats the book type commands.
enum class BooktypeFirmware : uint8_t {
  Supported,  // rejects the probe with 05/24/00, reads and sets the book type
  Absent,     // no such commands (05/24/00 for all of them)
};

// The tray's mechanism.
enum class TrayMechanism : uint8_t {
  Working,
  StuckOpen,  // the tray stands open and will not close: a load answers 04/53/00
};

// A drive model: identity, what it reads and writes, the commands its firmware knows, and
// its mechanics. The built-in models are a table of these; JSON profiles override fields.
struct DriveModel {
  std::string name;
  std::string description;
  std::string vendor;  // INQUIRY texts, blank-padded when answered
  std::string product;
  std::string revision;
  std::string dateCode;      // INQUIRY bytes 36-45
  std::string serial;        // INQUIRY bytes 46-55 and the serial number feature
  std::string firmwareDate;  // "YYYYMMDDhhmmss" of the firmware information feature

  MediaSet reads = 0;
  MediaSet writes = 0;
  // GET CONFIGURATION profile list, in the order answered (highest number first).
  std::vector<uint16_t> profiles;
  std::array<SpeedTable, kMediaCount> speeds{};

  bool getConfiguration = true;  // false: an older firmware that rejects it (05/20/00)
  bool getPerformance = true;
  bool readsAtip = true;       // READ TOC format 4
  bool regionControl = true;   // REPORT KEY / SEND KEY (RPC phase II)
  bool vendorCommands = true;  // false: DFh/F3h rejected as unknown (05/20/00)
  bool mediaListCommand = true;
  bool eventStatus = true;  // false: GET EVENT STATUS NOTIFICATION unknown (05/20/00)
  BooktypeFirmware booktype = BooktypeFirmware::Absent;

  uint16_t bufferKB = 2048;
  double interfaceMBps = 33.3;  // burst rate of the bus (UDMA 2)
  double spinUpSeconds = 1.5;
  // Drive time the drive is still becoming ready when it is made with a disc in its closed
  // tray (a drive just powered on, or one slow to wake): 02/04/01 until then. 0: ready at once.
  double startUpSeconds = 0;
  double trayOpenSeconds = 1.0;
  double trayCloseSeconds = 1.2;
  TrayMechanism tray = TrayMechanism::Working;
  double fullStrokeMs = 130;  // seek across the whole disc
  double layerJumpMs = 40;    // refocusing on the other layer of a two-layer disc

  std::array<uint8_t, 2> flashId{};  // manufacturer, device
  LaserPower laser;
  std::vector<MediaListEntry> mediaList;
  RegionState region;

  bool Reads(Media m) const { return Has(reads, m); }
  bool Writes(Media m) const { return Has(writes, m); }
  bool ListsProfile(uint16_t profile) const;
  const SpeedTable& Speeds(Media m) const { return speeds[Index(m)]; }
};

// Media list records from their parts.
MediaListEntry CdMediaEntry(uint8_t mediaClass, uint8_t speed, uint8_t leadInM, uint8_t leadInS,
                            uint8_t leadInF, uint8_t leadOutM = 0, uint8_t leadOutS = 0,
                            uint8_t leadOutF = 0);
MediaListEntry DvdMediaEntry(uint8_t mediaClass, uint8_t speed, const std::string& id);

// Media list classes.
namespace media_class {
inline constexpr uint8_t kCdR = 1;
inline constexpr uint8_t kCdRw = 2;
inline constexpr uint8_t kLowSpeedCdR = 3;
inline constexpr uint8_t kUltraSpeedRw = 4;
inline constexpr uint8_t kHighSpeedRw = 5;
inline constexpr uint8_t kDvdPlusR = 10;
inline constexpr uint8_t kDvdPlusRw = 11;
inline constexpr uint8_t kDvdMinusR = 12;
inline constexpr uint8_t kDvdMinusR2 = 13;
}  // namespace media_class

}  // namespace dorvex::vdrive
