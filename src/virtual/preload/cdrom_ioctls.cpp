// The ioctls of the CD-ROM layer on a block node. Each is answered, as the kernel does, with
// the MMC commands it stands for.
#include <linux/cdrom.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "drive/sense.h"
#include "virtual/preload/node_io_internal.h"
#include "virtual/preload/user_memory.h"

namespace dorvex::vdrive::preload {

namespace {

// In KernelCommand this caps the retries on unit attention and on "becoming ready", so at most 11
// attempts are made. DriveStatus sends TEST UNIT READY at most 11 times, with no wait between
// attempts.
constexpr int kMaxRetries = 10;
// Before each retry on 02/04/01 sense, KernelCommand passes this to slot.Wait, which moves the
// drive's virtual clock on by this much.
constexpr auto kBecomingReadyWait = std::chrono::seconds(2);
constexpr uint8_t kNotReady = 0x02;
constexpr uint8_t kUnitAttention = 0x06;
constexpr uint8_t kIllegalRequest = 0x05;

// The first bytes of a READ TOC answer: 4 header bytes and one 8-byte descriptor.
constexpr size_t kTocAnswer = 12;

// Counts from the 150-frame offset at which block 0 lies, at 75 frames a second. For example,
// block 16 is 166 frames, which gives 0:02:16; block 0 gives 0:02:00.
void MsfFromLba(int32_t lba, cdrom_msf0& msf) {
  const int32_t frames = lba + 150;
  msf.minute = static_cast<__u8>(frames / (60 * 75));
  msf.second = static_cast<__u8>(frames / 75 % 60);
  msf.frame = static_cast<__u8>(frames % 75);
}

// READ TOC/PMA/ATIP (43h). Byte 1: bit 1 MSF; byte 2: format; byte 6: track/session;
// bytes 7-8: allocation length.
int ReadToc(DriveSlot& slot, uint8_t format, bool msf, uint8_t track,
            std::array<uint8_t, kTocAnswer>& answer, uint32_t& got) {
  // The allocation length is fixed at 12 bytes, so the drive sends at most the header and one
  // descriptor, and got tells how much it actually sent.
  const uint8_t cdb[10] = {0x43, static_cast<uint8_t>(msf ? 0x02 : 0), format, 0, 0, 0, track,
                           0,    static_cast<uint8_t>(kTocAnswer),     0};
  // Zeroed first so that bytes the drive did not deliver read as 0 rather than as leftovers from a
  // previous command.
  answer.fill(0);
  return KernelCommand(slot, cdb, TransferDirection::In, answer, got);
}

// Format 0 from track 0. Header bytes 2 and 3 hold the first and last track numbers, so 4
// delivered bytes are enough.
int TocHeader(DriveSlot& slot, cdrom_tochdr& header) {
  std::array<uint8_t, kTocAnswer> answer;
  uint32_t got = 0;
  if (const int error = ReadToc(slot, 0, false, 0, answer, got)) return error;
  if (got < 4) return -EIO;
  header.cdth_trk0 = answer[2];
  header.cdth_trk1 = answer[3];
  return 0;
}

// Only the first descriptor of the answer is read. Byte 5 holds the ADR and control nibbles, and
// bytes 8-11 hold the address. Unlike the header, all 12 bytes must arrive.
int TocEntry(DriveSlot& slot, cdrom_tocentry& entry) {
  if (entry.cdte_format != CDROM_MSF && entry.cdte_format != CDROM_LBA) return -EINVAL;
  const bool msf = entry.cdte_format == CDROM_MSF;
  std::array<uint8_t, kTocAnswer> answer;
  uint32_t got = 0;
  if (const int error = ReadToc(slot, 0, msf, entry.cdte_track, answer, got)) return error;
  if (got < kTocAnswer) return -EIO;
  entry.cdte_ctrl = answer[5] & 0x0f;
  entry.cdte_adr = (answer[5] >> 4) & 0x0f;
  entry.cdte_datamode = (entry.cdte_ctrl & CDROM_DATA_TRACK) ? 1 : 0;
  // In MSF form, byte 8 is skipped and bytes 9-11 give minute, second and frame.
  if (msf) {
    entry.cdte_addr.msf.minute = answer[9];
    entry.cdte_addr.msf.second = answer[10];
    entry.cdte_addr.msf.frame = answer[11];
  } else {
    entry.cdte_addr.lba = static_cast<int>(Be32(&answer[8]));
  }
  return 0;
}

// The start of the last session from the session answer of READ TOC (format 1): byte 6
// the first track of the last session, bytes 8-11 its start. A disc of one session gives 0.
int MultiSession(DriveSlot& slot, cdrom_multisession& info) {
  // The format is checked before any command goes to the drive.
  if (info.addr_format != CDROM_MSF && info.addr_format != CDROM_LBA) return -EINVAL;
  std::array<uint8_t, kTocAnswer> answer;
  uint32_t got = 0;
  int32_t start = 0;
  // A failed or short READ TOC is not an error: start stays 0, so the caller gets xa_flag 0 and
  // block 0 (0:02:00 in MSF). For example, a last session starting at track 3, block 12000, gives
  // xa_flag 1 and MSF 2:42:00.
  if (ReadToc(slot, 1, false, 0, answer, got) == 0 && got >= kTocAnswer &&
      Be16(&answer[0]) >= 0x0a && answer[6] > 1) {
    start = static_cast<int32_t>(Be32(&answer[8]));
  }
  info.xa_flag = start > 0 ? 1 : 0;
  if (info.addr_format == CDROM_MSF) {
    MsfFromLba(start, info.addr.msf);
  } else {
    info.addr.lba = start;
  }
  return 0;
}

// TEST UNIT READY, then the media event class of GET EVENT STATUS NOTIFICATION (byte 1 bit 0
// polled; byte 4 class mask, bit 4 media; bytes 7-8 allocation) for the tray and disc.
int DriveStatus(DriveSlot& slot) {
  // The retry loop treats only unit attention as worth repeating. Success means a disc is present,
  // and a failure of the call itself becomes a negative errno.
  const uint8_t tur[6] = {0x00, 0, 0, 0, 0, 0};
  uint32_t got = 0;
  int sysError = 0;
  DriveSlot::Run run;
  for (int tries = 0; tries <= kMaxRetries; ++tries) {
    run = slot.Execute(tur, TransferDirection::None, {}, sysError);
    if (sysError) return -sysError;
    if (run.outcome.status == 0) return CDS_DISC_OK;
    const Sense s = DecodeSense(std::span(run.outcome.sense.data(), run.outcome.senseLength));
    if (s.key != kUnitAttention) break;
  }
  // This is the sense of the last attempt, whether the loop broke out early or ran out of tries
  // still seeing unit attention.
  const Sense s = DecodeSense(std::span(run.outcome.sense.data(), run.outcome.senseLength));
  if (s.key == kNotReady && s.asc == 0x04 && s.ascq == 0x01) return CDS_DRIVE_NOT_READY;

  // Polled (immediate) request for the media class only, with an 8-byte allocation.
  const uint8_t gesn[10] = {0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, 8, 0};
  std::array<uint8_t, 8> event{};
  // Byte 2's low three bits equal to 4 mean a media event. In byte 5, bit 1 (disc present) is
  // tested before bit 0 (tray open), so a present disc wins.
  if (KernelCommand(slot, gesn, TransferDirection::In, event, got) == 0 && got >= 6 &&
      (event[2] & 0x07) == 4) {
    if (event[5] & 0x02) return CDS_DISC_OK;
    return (event[5] & 0x01) ? CDS_TRAY_OPEN : CDS_NO_DISC;
  }
  // Used only when the event answer is unusable: 02/3A/02 means the tray is open, any other 3A
  // means no disc, and anything else counts as not ready.
  if (s.key == kNotReady && s.asc == 0x3A) return s.ascq == 0x02 ? CDS_TRAY_OPEN : CDS_NO_DISC;
  return CDS_DRIVE_NOT_READY;
}

// The kind of disc by its tracks, as the CD-ROM layer counts them: data tracks make a data
// disc, audio with data a mixed one.
int DiscStatus(DriveSlot& slot) {
  cdrom_tochdr header{};
  // ENOMEDIUM, which KernelCommand returns for not-ready or repeated unit attention, means no
  // disc. Any other error means no information.
  if (const int error = TocHeader(slot, header)) {
    return error == -ENOMEDIUM ? CDS_NO_DISC : CDS_NO_INFO;
  }
  int audio = 0;
  int data = 0;
  // The track != 0 check keeps the loop from running when the first track is 0. Because track is
  // unsigned, it can step past 255, so the loop always ends. Entries that fail are skipped rather
  // than counted. For example, one data track and two audio tracks give CDS_MIXED.
  for (unsigned track = header.cdth_trk0; track != 0 && track <= header.cdth_trk1; ++track) {
    cdrom_tocentry entry{};
    entry.cdte_track = static_cast<__u8>(track);
    entry.cdte_format = CDROM_MSF;
    if (TocEntry(slot, entry) != 0) continue;
    if (entry.cdte_ctrl & CDROM_DATA_TRACK) {
      ++data;
    } else {
      ++audio;
    }
  }
  if (audio > 0) return data > 0 ? CDS_MIXED : CDS_AUDIO;
  return data > 0 ? CDS_DATA_1 : CDS_NO_INFO;
}

// READ DVD STRUCTURE (ADh). Byte 6: layer; byte 7: format; bytes 8-9: allocation; byte 10
// bits 7-6: AGID.
int ReadDvdStructure(DriveSlot& slot, uint8_t format, uint8_t layer, uint8_t agid,
                     std::vector<uint8_t>& answer, uint32_t& got) {
  // The allocation length comes from the caller's vector size, so each case sizes its vector as
  // the 4-byte header plus its payload.
  const uint16_t length = static_cast<uint16_t>(answer.size());
  const uint8_t cdb[12] = {0xAD,
                           0,
                           0,
                           0,
                           0,
                           0,
                           layer,
                           format,
                           static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(length),
                           static_cast<uint8_t>(agid << 6),
                           0};
  return KernelCommand(slot, cdb, TransferDirection::In, answer, got);
}

int DvdReadStruct(DriveSlot& slot, dvd_struct& s) {
  uint32_t got = 0;
  switch (s.type) {
    case DVD_STRUCT_PHYSICAL: {
      const uint8_t layerNumber = s.physical.layer_num;
      // The layer number is checked before it indexes s.physical.layer. The descriptor must reach
      // byte 16 (the BCA flag), which needs 21 bytes.
      if (layerNumber >= DVD_LAYERS) return -EINVAL;
      std::vector<uint8_t> answer(4 + 4 * 20);
      if (const int error = ReadDvdStructure(slot, 0, layerNumber, 0, answer, got)) return error;
      if (got < 4 + 17) return -EIO;
      const uint8_t* base = answer.data() + 4;
      dvd_layer& layer = s.physical.layer[layerNumber];
      // The entry is reset first, so fields not set below stay zero.
      layer = dvd_layer{};
      // Every value is masked to its field's width; g++ still warns on bit-field stores.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
      layer.book_version = base[0] & 0x0f;
      layer.book_type = (base[0] >> 4) & 0x0f;
      layer.min_rate = base[1] & 0x0f;
      layer.disc_size = (base[1] >> 4) & 0x0f;
      layer.layer_type = base[2] & 0x0f;
      layer.track_path = (base[2] >> 4) & 1;
      layer.nlayers = (base[2] >> 5) & 3;
      layer.track_density = base[3] & 0x0f;
      layer.linear_density = (base[3] >> 4) & 0x0f;
      layer.start_sector = Be24(base + 5);
      layer.end_sector = Be24(base + 9);
      layer.end_sector_l0 = Be24(base + 13);
      layer.bca = (base[16] >> 7) & 1;
#pragma GCC diagnostic pop
      return 0;
    }
    case DVD_STRUCT_COPYRIGHT: {
      std::vector<uint8_t> answer(8);
      if (const int error = ReadDvdStructure(slot, 1, s.copyright.layer_num, 0, answer, got)) {
        return error;
      }
      if (got < 6) return -EIO;
      s.copyright.cpst = answer[4];
      s.copyright.rmi = answer[5];
      return 0;
    }
    case DVD_STRUCT_DISCKEY: {
      std::vector<uint8_t> answer(4 + sizeof s.disckey.value);
      if (const int error =
              ReadDvdStructure(slot, 2, 0, static_cast<uint8_t>(s.disckey.agid), answer, got)) {
        return error;
      }
      // A short or empty answer is not an error. Only the delivered bytes beyond the header are
      // copied, and the rest of value keeps what the caller had there.
      const size_t n = got > 4 ? std::min<size_t>(got - 4, sizeof s.disckey.value) : 0;
      std::memcpy(s.disckey.value, answer.data() + 4, n);
      return 0;
    }
    case DVD_STRUCT_BCA: {
      std::vector<uint8_t> answer(4 + sizeof s.bca.value);
      if (const int error = ReadDvdStructure(slot, 3, 0, 0, answer, got)) return error;
      if (got < 4) return -EIO;
      // The header length counts the two bytes after itself, so 2 is taken off. For example, 0042h
      // gives 64 bytes. It must lie between 12 and the size of value, and must have actually
      // arrived.
      const int length = Be16(answer.data()) - 2;
      if (length < 12 || length > static_cast<int>(sizeof s.bca.value) ||
          static_cast<uint32_t>(length) + 4 > got) {
        return -EIO;
      }
      s.bca.len = length;
      std::memcpy(s.bca.value, answer.data() + 4, static_cast<size_t>(length));
      return 0;
    }
    case DVD_STRUCT_MANUFACT: {
      std::vector<uint8_t> answer(4 + sizeof s.manufact.value);
      if (const int error = ReadDvdStructure(slot, 4, s.manufact.layer_num, 0, answer, got)) {
        return error;
      }
      if (got < 4) return -EIO;
      // Clamped to the header's length, the delivered bytes, the size of value and 0, so a bad
      // header cannot overrun either buffer.
      const int length = std::min<int>(Be16(answer.data()) - 2, static_cast<int>(got) - 4);
      s.manufact.len = std::max(0, std::min<int>(length, sizeof s.manufact.value));
      std::memcpy(s.manufact.value, answer.data() + 4, static_cast<size_t>(s.manufact.len));
      return 0;
    }
    default:
      return -EINVAL;
  }
}

}  // namespace

// Turns the drive's sense into a negative errno. transferred is rewritten on each attempt, so it
// reflects the last one. Unit attention is retried at once, and "becoming ready" after a wait,
// each up to kMaxRetries times. Other not-ready sense (no disc, for example) gives ENOMEDIUM, and
// 05/20/00 (invalid opcode) gives EOPNOTSUPP.
int KernelCommand(DriveSlot& slot, std::span<const uint8_t> cdb, TransferDirection direction,
                  std::span<uint8_t> data, uint32_t& transferred) {
  transferred = 0;
  for (int tries = 0;; ++tries) {
    int sysError = 0;
    const DriveSlot::Run run = slot.Execute(cdb, direction, data, sysError);
    if (sysError) return -sysError;
    transferred = run.outcome.transferred;
    if (run.outcome.status == 0) return 0;
    const Sense s = DecodeSense(std::span(run.outcome.sense.data(), run.outcome.senseLength));
    switch (s.key) {
      case kUnitAttention:
        if (tries < kMaxRetries) continue;
        return -ENOMEDIUM;
      case kNotReady:
        if (s.asc == 0x04 && s.ascq == 0x01 && tries < kMaxRetries) {
          slot.Wait(kBecomingReadyWait);
          continue;
        }
        return -ENOMEDIUM;
      case kIllegalRequest:
        return (s.asc == 0x20 && s.ascq == 0x00) ? -EOPNOTSUPP : -EIO;
      default:
        return -EIO;
    }
  }
}

// Disc, TOC and DVD ioctls are answered here. Every other request goes to ControlIoctl, which ends
// with ENOTTY for those it does not know.
int CdromIoctl(const NodeContext& context, unsigned long request, void* arg) {
  DriveSlot& slot = context.slot;
  switch (request) {
    case CDROM_DRIVE_STATUS:
      return DriveStatus(slot);
    case CDROM_DISC_STATUS:
      return DiscStatus(slot);
    case CDROMREADTOCHDR:
      return ChangeInUser<cdrom_tochdr>(
          arg, [&](cdrom_tochdr& value) { return TocHeader(slot, value); });
    case CDROMREADTOCENTRY:
      return ChangeInUser<cdrom_tocentry>(
          arg, [&](cdrom_tocentry& value) { return TocEntry(slot, value); });
    case CDROMMULTISESSION:
      return ChangeInUser<cdrom_multisession>(
          arg, [&](cdrom_multisession& value) { return MultiSession(slot, value); });
    case DVD_READ_STRUCT:
      return ChangeInUser<dvd_struct>(
          arg, [&](dvd_struct& value) { return DvdReadStruct(slot, value); });
    default:
      return ControlIoctl(slot, request, arg);
  }
}

}  // namespace dorvex::vdrive::preload
