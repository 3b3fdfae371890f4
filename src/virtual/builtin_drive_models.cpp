// The built-in drive models. Each is a plausible drive of its class; the identification of
// the program reads them as the drive kind noted beside each.
#include <string>

#include "virtual/builtin_profiles.h"

namespace dorvex::vdrive {

namespace {

using M = Media;
namespace mc = media_class;

// DVD writers write every recordable and rewritable CD and DVD kind in Media except DVD-RAM.
constexpr MediaSet kDvdWriterWrites = Bit(M::CdR) | Bit(M::CdRw) | Bit(M::DvdMinusR) |
                                      Bit(M::DvdMinusRw) | Bit(M::DvdPlusR) | Bit(M::DvdPlusRw) |
                                      Bit(M::DvdPlusRDl);
constexpr MediaSet kCdWriterWrites = Bit(M::CdR) | Bit(M::CdRw);

// Overwrites the speed table of one medium; leaving out the write list gives an empty list of
// write speeds.
void SetSpeeds(DriveModel& d, Media m, double readX, std::vector<double> writeX = {}) {
  d.speeds[Index(m)] = SpeedTable{readX, std::move(writeX)};
}

std::vector<MediaListEntry> CdMediaList() {
  // Three CD-R entries and the high speed RW entry carry the same lead-in and lead-out triples as
  // the ATIPs of the cd-r, cd-multisession, cd-r-blank and cd-rw disc profiles. The two RW entries
  // with five arguments give a lead-in only.
  return {
      CdMediaEntry(mc::kCdR, 48, 97, 24, 1, 79, 59, 74),   // Taiyo Yuden
      CdMediaEntry(mc::kCdR, 48, 97, 26, 66, 79, 59, 71),  // CMC Magnetics
      CdMediaEntry(mc::kCdR, 48, 97, 34, 23, 79, 59, 74),  // Mitsubishi Chemicals
      CdMediaEntry(mc::kCdR, 40, 97, 31, 0, 79, 59, 71),   // RiTEK
      CdMediaEntry(mc::kLowSpeedCdR, 16, 97, 27, 0, 79, 59, 74),
      CdMediaEntry(mc::kCdRw, 4, 97, 26, 65),
      CdMediaEntry(mc::kHighSpeedRw, 10, 97, 34, 24, 79, 59, 74),
      CdMediaEntry(mc::kUltraSpeedRw, 24, 97, 34, 21),
  };
}

std::vector<MediaListEntry> DvdWriterMediaList() {
  // Starts from the CD list, so a DVD writer knows the same CD media. Each DVD entry is an
  // 11-character identifier. For DVD+R and DVD+RW it is an 8-character id padded with spaces,
  // followed by a 3-character type; for DVD-R it is the media id padded to 11.
  std::vector<MediaListEntry> list = CdMediaList();
  list.push_back(DvdMediaEntry(mc::kDvdPlusR, 16, "MCC     004"));
  list.push_back(DvdMediaEntry(mc::kDvdPlusR, 16, "RICOHJPNR03"));
  list.push_back(DvdMediaEntry(mc::kDvdPlusR, 8, "YUDEN000T02"));
  list.push_back(DvdMediaEntry(mc::kDvdPlusRw, 8, "MKM     A02"));
  list.push_back(DvdMediaEntry(mc::kDvdPlusRw, 4, "RICOHJPNW11"));
  list.push_back(DvdMediaEntry(mc::kDvdMinusR, 16, "MCC 03RG20 "));
  list.push_back(DvdMediaEntry(mc::kDvdMinusR, 16, "TYG03      "));
  return list;
}

DriveModel Writer() {
  DriveModel d;
  d.name = "writer";
  d.description = "DVD writer of the vendor family (DVD DUAL); the default";
  d.vendor = "VIRTUAL";
  d.product = "DVDRW VW-1693S";
  d.revision = "VS0A";
  d.dateCode = "06/03/14";
  d.serial = "VW16930142";
  d.firmwareDate = "20060314120000";
  d.reads = kAllCds | kAllDvds;
  d.writes = kDvdWriterWrites;
  d.profiles = {0x2B, 0x1B, 0x1A, 0x14, 0x13, 0x12, 0x11, 0x10, 0x0A, 0x09, 0x08};
  SetSpeeds(d, M::CdRom, 48);
  // Write lists run from fastest to slowest. Media without a write list, such as DVD-ROM and
  // DVD-RAM here, get a read speed only.
  SetSpeeds(d, M::CdR, 48, {48, 40, 32, 24, 16, 8, 4});
  SetSpeeds(d, M::CdRw, 40, {32, 24, 16, 10, 4});
  SetSpeeds(d, M::DvdRom, 16);
  SetSpeeds(d, M::DvdMinusR, 16, {16, 12, 8, 6, 4, 2});
  SetSpeeds(d, M::DvdMinusRw, 12, {6, 4, 2});
  SetSpeeds(d, M::DvdPlusR, 16, {16, 12, 8, 6, 4, 2.4});
  SetSpeeds(d, M::DvdPlusRw, 12, {8, 6, 4, 2.4});
  SetSpeeds(d, M::DvdPlusRDl, 12, {8, 6, 4, 2.4});
  SetSpeeds(d, M::DvdRam, 5);
  d.booktype = BooktypeFirmware::Supported;
  d.flashId = {0xC2, 0x4F};  // MXIC MX29LV040
  d.laser = {1000, 930, 1000, 1070};
  d.mediaList = DvdWriterMediaList();
  return d;
}

DriveModel Foreign() {
  // Starts as a copy of Writer, so reads, writes, profiles and speeds stay the writer's. Only the
  // identity changes, and the vendor-specific parts are switched off or emptied.
  DriveModel d = Writer();
  d.name = "foreign";
  d.description = "DVD writer of another firmware family: every DFh/F3h command is unknown";
  d.vendor = "OTHERCO";
  d.product = "DVD-RW OR-4120";
  d.revision = "OR10";
  d.dateCode = "05/11/02";
  d.serial = "OR41200077";
  d.firmwareDate = "20051102090000";
  d.vendorCommands = false;
  d.booktype = BooktypeFirmware::Absent;
  d.flashId = {};
  d.laser = {};
  d.mediaList.clear();
  return d;
}

DriveModel DvdRomDrive() {
  DriveModel d;
  d.name = "dvd-rom";
  d.description = "DVD-ROM drive of the vendor family (DVD-ROM)";
  d.vendor = "VIRTUAL";
  d.product = "DVD-ROM VD-1650";
  d.revision = "VD03";
  d.dateCode = "05/09/20";
  d.serial = "VD16500311";
  d.firmwareDate = "20050920100000";
  // Writes is never set here, and none of the SetSpeeds calls has a write list.
  d.reads = kAllCds | kAllDvds;
  d.profiles = {0x2B, 0x1B, 0x1A, 0x14, 0x13, 0x12, 0x11, 0x10, 0x0A, 0x09, 0x08};
  SetSpeeds(d, M::CdRom, 48);
  SetSpeeds(d, M::CdR, 48);
  SetSpeeds(d, M::CdRw, 40);
  SetSpeeds(d, M::DvdRom, 16);
  SetSpeeds(d, M::DvdMinusR, 12);
  SetSpeeds(d, M::DvdMinusRw, 8);
  SetSpeeds(d, M::DvdPlusR, 12);
  SetSpeeds(d, M::DvdPlusRw, 8);
  SetSpeeds(d, M::DvdPlusRDl, 8);
  SetSpeeds(d, M::DvdRam, 5);
  // With the media list command off, no media list is filled in.
  d.mediaListCommand = false;
  d.bufferKB = 512;
  d.flashId = {0xBF, 0xD7};  // SST39LV/VF040
  d.laser = {880, 871, 912, 930};
  return d;
}

DriveModel Combo() {
  DriveModel d;
  d.name = "combo";
  d.description = "CD writer that reads DVDs, of the vendor family (COMBO)";
  d.vendor = "VIRTUAL";
  d.product = "COMBO VC-5232";
  d.revision = "VC02";
  d.dateCode = "05/02/11";
  d.serial = "VC52320058";
  d.firmwareDate = "20050211080000";
  // Reads every CD and every DVD except DVD-RAM, so DvdRam also gets no speed entry below.
  d.reads = kAllCds | (kAllDvds & ~Bit(M::DvdRam));
  d.writes = kCdWriterWrites;
  // An early combo: DVDs of every kind play through the DVD-ROM profile.
  d.profiles = {0x10, 0x0A, 0x09, 0x08};
  SetSpeeds(d, M::CdRom, 52);
  SetSpeeds(d, M::CdR, 52, {52, 48, 40, 32, 24, 16, 8, 4});
  SetSpeeds(d, M::CdRw, 40, {32, 24, 16, 10, 4});
  SetSpeeds(d, M::DvdRom, 16);
  SetSpeeds(d, M::DvdMinusR, 12);
  SetSpeeds(d, M::DvdMinusRw, 8);
  SetSpeeds(d, M::DvdPlusR, 12);
  SetSpeeds(d, M::DvdPlusRw, 8);
  SetSpeeds(d, M::DvdPlusRDl, 8);
  d.flashId = {0x37, 0x34};  // AMIC A29L004T
  d.laser = {1000, 985, 1000, 1012};
  d.mediaList = CdMediaList();
  return d;
}

DriveModel CdRwDrive() {
  DriveModel d;
  d.name = "cd-rw";
  d.description = "CD writer of the vendor family (CD-RW)";
  d.vendor = "VIRTUAL";
  d.product = "CD-RW VR-52327S";
  d.revision = "VR0G";
  d.dateCode = "04/08/30";
  d.serial = "VR52320921";
  d.firmwareDate = "20040830150000";
  d.reads = kAllCds;
  d.writes = kCdWriterWrites;
  d.profiles = {0x0A, 0x09, 0x08};
  // The CD-only drives turn region control off; the DVD drives above leave it at the DriveModel
  // default.
  d.regionControl = false;
  SetSpeeds(d, M::CdRom, 52);
  SetSpeeds(d, M::CdR, 52, {52, 48, 40, 32, 24, 16, 8, 4});
  SetSpeeds(d, M::CdRw, 40, {32, 24, 16, 10, 4});
  d.flashId = {0xDA, 0x46};  // WINBOND W29C040
  d.laser = {1000, 962, 0, 0};
  d.mediaList = CdMediaList();
  return d;
}

DriveModel CdRomDrive() {
  DriveModel d;
  d.name = "cd-rom";
  d.description = "CD-ROM drive of the vendor family, older firmware (CD-ROM)";
  d.vendor = "VIRTUAL";
  d.product = "CD-ROM VK-52X";
  d.revision = "VK01";
  d.dateCode = "03/05/07";
  d.serial = "VK52X00410";
  d.firmwareDate = "20030507110000";
  d.reads = kAllCds;
  // The only model with a single profile and with the getConfiguration, getPerformance and
  // readsAtip flags cleared. It is also the only one that sets interfaceMBps.
  d.profiles = {0x08};
  d.getConfiguration = false;
  d.getPerformance = false;
  d.readsAtip = false;
  d.regionControl = false;
  d.mediaListCommand = false;
  d.bufferKB = 128;
  d.interfaceMBps = 16.6;
  SetSpeeds(d, M::CdRom, 52);
  SetSpeeds(d, M::CdR, 52);
  SetSpeeds(d, M::CdRw, 40);
  d.flashId = {0xC2, 0xB0};  // MXIC MX29F002T
  d.laser = {700, 700, 0, 0};
  return d;
}

}  // namespace

const std::vector<DriveModel>& BuiltinDriveModelTable() {
  // Built once, in this order: Writer comes first and Foreign, derived from it, comes last.
  // Pointers from FindDriveModel stay valid for the rest of the program.
  static const std::vector<DriveModel> table = {Writer(),    DvdRomDrive(), Combo(),
                                                CdRwDrive(), CdRomDrive(),  Foreign()};
  return table;
}

// Finds an exact, case-sensitive match in table order; an unknown name gives nullptr.
const DriveModel* FindDriveModel(std::string_view name) {
  for (const DriveModel& d : BuiltinDriveModelTable()) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

std::string DriveModelNames() {
  std::string names;
  // Gives "writer, dvd-rom, combo, cd-rw, cd-rom, foreign".
  for (const DriveModel& d : BuiltinDriveModelTable()) {
    names += (names.empty() ? "" : ", ") + d.name;
  }
  return names;
}

}  // namespace dorvex::vdrive
