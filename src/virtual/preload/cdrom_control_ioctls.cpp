// The CD-ROM layer's control ioctls of a block node (tray, door lock, speed, capabilities,
// media change, catalogue number and sub-channel, last written block) and the block layer's
// size ioctls, each answered with the MMC commands the kernel sends for it.
#include <linux/cdrom.h>
#include <linux/fs.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "virtual/preload/node_io_internal.h"
#include "virtual/preload/user_memory.h"

namespace dorvex::vdrive::preload {

namespace {

constexpr int64_t kBlock = 2048;
// What the sr driver claims before the capabilities page takes away what the drive lacks.
constexpr int kSrCapabilities = CDC_CLOSE_TRAY | CDC_OPEN_TRAY | CDC_LOCK | CDC_SELECT_SPEED |
                                CDC_SELECT_DISC | CDC_MULTI_SESSION | CDC_MCN | CDC_MEDIA_CHANGED |
                                CDC_PLAY_AUDIO | CDC_RESET | CDC_DRIVE_STATUS | CDC_CD_R |
                                CDC_CD_RW | CDC_DVD | CDC_DVD_R | CDC_DVD_RAM | CDC_GENERIC_PACKET |
                                CDC_MRW | CDC_MRW_W | CDC_RAM;

int Simple(DriveSlot& slot, std::span<const uint8_t> cdb) {
  uint32_t got = 0;
  return KernelCommand(slot, cdb, TransferDirection::None, {}, got);
}

// START STOP UNIT (1Bh): byte 4 bit 1 LoEj, bit 0 Start.
int Tray(DriveSlot& slot, bool close) {
  const uint8_t cdb[6] = {0x1B, 0, 0, 0, static_cast<uint8_t>(close ? 0x03 : 0x02), 0};
  const int error = Simple(slot, cdb);
  // A locked door is the drive's 05/53/02; the CD-ROM layer says busy.
  return error == -EIO ? -EBUSY : error;
}

// PREVENT ALLOW MEDIUM REMOVAL (1Eh): byte 4 bit 0 Prevent.
int LockDoor(DriveSlot& slot, unsigned long lock) {
  const uint8_t cdb[6] = {0x1E, 0, 0, 0, static_cast<uint8_t>(lock ? 1 : 0), 0};
  return Simple(slot, cdb);
}

// SET CD SPEED (BBh): bytes 2-3 read speed in kB/s (FFFFh the fastest), 4-5 write speed. The
// sr driver takes the speed in X of 177 kB/s, 0 for the fastest; a drive that refuses the
// command makes the call fail.
int SelectSpeed(DriveSlot& slot, unsigned long speed) {
  const unsigned kbps =
      speed == 0 ? 0xFFFF : static_cast<unsigned>(std::min(speed * 177, 0xFFFFUL));
  const uint8_t cdb[12] = {
      0xBB, 0, static_cast<uint8_t>(kbps >> 8), static_cast<uint8_t>(kbps), 0xFF, 0xFF, 0, 0, 0, 0,
      0,    0};
  return Simple(slot, cdb);
}

// MODE SENSE(10) page 2Ah, as the sr driver reads it once: what the drive lacks is masked.
int Capability(DriveSlot& slot) {
  const uint8_t cdb[10] = {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 64, 0};
  std::array<uint8_t, 64> answer{};
  uint32_t got = 0;
  int mask = CDC_SELECT_DISC | CDC_MRW | CDC_MRW_W;
  if (KernelCommand(slot, cdb, TransferDirection::In, answer, got) != 0 || got < 16) {
    // A drive without the page: a plain CD-ROM reader.
    return kSrCapabilities & ~(mask | CDC_CD_R | CDC_CD_RW | CDC_DVD | CDC_DVD_R | CDC_DVD_RAM |
                               CDC_RAM | CDC_SELECT_SPEED);
  }
  const uint8_t* p = answer.data() + 8 + Be16(answer.data() + 6);
  if ((p[2] & 0x08) == 0) mask |= CDC_DVD;
  if ((p[3] & 0x20) == 0) mask |= CDC_DVD_RAM | CDC_RAM;
  if ((p[3] & 0x10) == 0) mask |= CDC_DVD_R;
  if ((p[3] & 0x02) == 0) mask |= CDC_CD_RW;
  if ((p[3] & 0x01) == 0) mask |= CDC_CD_R;
  if ((p[4] & 0x01) == 0) mask |= CDC_PLAY_AUDIO;
  if ((p[5] & 0x40) == 0) mask |= CDC_MCN;  // no UPC (media catalogue number)
  if ((p[6] & 0x01) == 0) mask |= CDC_LOCK;
  if ((p[6] & 0x08) == 0) mask |= CDC_OPEN_TRAY;
  if ((p[6] >> 5) != 1) mask |= CDC_CLOSE_TRAY;  // only a tray closes by itself
  return kSrCapabilities & ~mask;
}

// TEST UNIT READY (00h), answered with the unit attention of a changed disc: 1 when the disc
// changed since the last look, else 0.
int MediaChanged(DriveSlot& slot) {
  const uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
  int sysError = 0;
  const DriveSlot::Run run = slot.Execute(cdb, TransferDirection::None, {}, sysError);
  if (sysError) return -sysError;
  const Outcome& o = run.outcome;
  return o.status != 0 && o.senseLength >= 13 && (o.sense[2] & 0x0F) == 0x06 && o.sense[12] == 0x28
             ? 1
             : 0;
}

// READ SUB-CHANNEL (42h): byte 1 bit 1 MSF; byte 2 bit 6 SubQ; byte 3 format (1 current
// position, 2 media catalogue number); bytes 7-8 allocation.
int ReadSubChannel(DriveSlot& slot, uint8_t format, bool msf, std::array<uint8_t, 24>& answer) {
  const uint8_t cdb[10] = {0x42, static_cast<uint8_t>(msf ? 0x02 : 0), 0x40, format, 0, 0, 0,
                           0,    static_cast<uint8_t>(answer.size()),  0};
  uint32_t got = 0;
  answer.fill(0);
  const int error = KernelCommand(slot, cdb, TransferDirection::In, answer, got);
  if (error) return error;
  return got < 16 ? -EIO : 0;
}

int Mcn(DriveSlot& slot, cdrom_mcn& mcn) {
  std::array<uint8_t, 24> answer;
  if (const int error = ReadSubChannel(slot, 2, false, answer)) return error;
  std::memset(&mcn, 0, sizeof mcn);
  // Bytes 9-21: the 13 digits, when byte 8 bit 7 (MCVal) says there is one.
  if (answer[8] & 0x80) std::memcpy(mcn.medium_catalog_number, answer.data() + 9, 13);
  return 0;
}

void Address(const uint8_t* p, bool msf, cdrom_addr& out) {
  if (msf) {
    out.msf.minute = p[1];
    out.msf.second = p[2];
    out.msf.frame = p[3];
  } else {
    out.lba = static_cast<int>(Be32(p));
  }
}

int SubChannel(DriveSlot& slot, cdrom_subchnl& sub) {
  if (sub.cdsc_format != CDROM_MSF && sub.cdsc_format != CDROM_LBA) return -EINVAL;
  const bool msf = sub.cdsc_format == CDROM_MSF;
  std::array<uint8_t, 24> answer;
  if (const int error = ReadSubChannel(slot, 1, msf, answer)) return error;
  sub.cdsc_audiostatus = answer[1];
  sub.cdsc_adr = static_cast<uint8_t>(answer[5] >> 4) & 0x0F;
  sub.cdsc_ctrl = static_cast<uint8_t>(answer[5] & 0x0F) & 0x0F;
  sub.cdsc_trk = answer[6];
  sub.cdsc_ind = answer[7];
  Address(answer.data() + 8, msf, sub.cdsc_absaddr);
  Address(answer.data() + 12, msf, sub.cdsc_reladdr);
  return 0;
}

// The last block written: READ CAPACITY's last block, as the CD-ROM layer finds it when the
// track information gives no better answer.
int LastWritten(DriveSlot& slot, long& out) {
  const int64_t size = BlockSize(slot);
  if (size <= 0) return -EIO;
  out = static_cast<long>(size / kBlock - 1);
  return 0;
}

}  // namespace

int ControlIoctl(DriveSlot& slot, unsigned long request, void* arg) {
  const auto value = reinterpret_cast<unsigned long>(arg);
  switch (request) {
    case CDROMEJECT:
      return Tray(slot, false);
    case CDROMCLOSETRAY:
      return Tray(slot, true);
    case CDROM_LOCKDOOR:
      return LockDoor(slot, value);
    case CDROM_SELECT_SPEED:
      return SelectSpeed(slot, value);
    case CDROM_GET_CAPABILITY:
      return Capability(slot);
    case CDROM_MEDIA_CHANGED:
      // Only the current slot of a drive without a changer.
      if (value != static_cast<unsigned long>(CDSL_CURRENT) && value != 0) return -EINVAL;
      return MediaChanged(slot);
    case CDROM_GET_MCN:
      return ChangeInUser<cdrom_mcn>(arg, [&](cdrom_mcn& mcn) { return Mcn(slot, mcn); });
    case CDROMSUBCHNL:
      return ChangeInUser<cdrom_subchnl>(arg,
                                         [&](cdrom_subchnl& sub) { return SubChannel(slot, sub); });
    case CDROM_LAST_WRITTEN:
      return ChangeInUser<long>(arg, [&](long& last) { return LastWritten(slot, last); });
    case BLKGETSIZE64:
      return PutInUser(arg, static_cast<uint64_t>(BlockSize(slot)));
    case BLKGETSIZE:
      return PutInUser(arg, static_cast<unsigned long>(BlockSize(slot) / 512));
    case BLKSSZGET:
    case BLKBSZGET:
      return PutInUser(arg, static_cast<int>(kBlock));
    case BLKFLSBUF:
      return 0;
    default:
      return -ENOTTY;
  }
}

}  // namespace dorvex::vdrive::preload
